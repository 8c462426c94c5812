/*
 * Keeps a copy of the sheet's pixels and rebuilds the colour spans only when size, cell count or a
 * pixel differs.
 */
#include "display/SheetSpans.h"

#include <cstring>

#include "platform/Graphics.h"

void TSheetSpans::Follow(const TBitmap& sheet, int cells) {
    const int width = sheet.Width(), height = sheet.Height();
    const size_t rowBytes = 3 * size_t(width);
    // Sizes come first: the row comparison below would run past pixels_ if the sheet had grown.
    bool same = width == width_ && height == height_ && cells == cells_;
    for (int r = 0; same && r < height; ++r)
        same = std::memcmp(sheet.ScanLine(r), pixels_.data() + rowBytes * size_t(r), rowBytes) == 0;
    if (same)
        return;
    // Built aside and swapped in at the end, so a failed allocation leaves the old spans matching
    // the old pixels.
    std::vector<uint8_t> pixels(rowBytes * size_t(height));
    std::vector<TRowSpan> spans(size_t(cells) * size_t(height));
    const int cellBytes = cells > 0 ? 3 * (width / cells) : 0;
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = sheet.ScanLine(r);
        std::memcpy(pixels.data() + rowBytes * size_t(r), row, rowBytes);
        // Stored cell by cell, as Cell() expects: at height 70, cell 2's row 5 is entry 145.
        for (int c = 0; c < cells; ++c)
            spans[size_t(c) * size_t(height) + size_t(r)] =
                FindRowSpan(row + size_t(cellBytes) * size_t(c), cellBytes);
    }
    pixels_.swap(pixels);
    spans_.swap(spans);
    width_ = width;
    height_ = height;
    cells_ = cells;
}
