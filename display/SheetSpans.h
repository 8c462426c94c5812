// Where the colour lies in each row of each cell of the segment sheet, found
// once for the sheet's pixels: drawing a segment then works only those bytes,
// instead of looking through a mostly black cell at every frame.
#pragma once

#include <cstdint>
#include <vector>

#include "display/Render.h"

class TBitmap;

class TSheetSpans {
public:
    // Brings the spans up to date with the sheet's pixels: a comparison with
    // the pixels they were found in when those are unchanged.
    void Follow(const TBitmap& sheet, int cells);
    // The spans of cell c's rows, Height() of them.
    const TRowSpan* Cell(int c) const { return spans_.data() + size_t(c) * size_t(height_); }

private:
    std::vector<uint8_t> pixels_;
    int width_ = -1, height_ = -1, cells_ = -1;
    std::vector<TRowSpan> spans_;
};
