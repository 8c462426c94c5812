/*
 * Keeps a bitmap's pixels in a native picture and fills, resizes and loads them. Changes of size
 * or format go through Make, which renews row pointer, stride and size together; ScanLine then
 * gives FillRect and the BMP loader the rows they write.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/BmpFormat.h"
#include "platform/Widgetset.h"

void TCanvas::FillRect(const TRect& rect) {
    // Clipped to the picture, so ScanLine has a row for each y: Left -5 and Right 10 on a width of
    // 8 fill columns 0 to 7.
    const int left = std::max(rect.Left, 0), right = std::min(rect.Right, bitmap_.Width());
    const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, bitmap_.Height());
    const unsigned char blue = (BrushColor >> 16) & 0xFF, green = (BrushColor >> 8) & 0xFF,
                        red = BrushColor & 0xFF;
    if (bitmap_.PixelFormat() != TPixelFormat::pf24bit)
        return; // colours are filled into 24-bit pictures only
    for (int y = top; y < bottom; ++y) {
        unsigned char* row = bitmap_.ScanLine(y);
        for (int x = left; x < right; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
    }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format != format_)
        Make(width_, height_, format);
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() : native_(MakeNativeBitmap()), canvas_(*this) {}
TBitmap::~TBitmap() = default;

void TBitmap::Make(int width, int height, TPixelFormat format, const uint32_t* palette) {
    const TPixelRows rows = native_->Make(width, height, format, palette);
    bits_ = rows.bits;
    stride_ = rows.stride;
    // Without rows the size reads 0 by 0, so ScanLine gives nullptr and FillRect's loops do
    // nothing.
    width_ = bits_ ? width : 0;
    height_ = bits_ ? height : 0;
    format_ = format;
}

void TBitmap::SetSize(int width, int height) {
    Make(width, height, format_);
}

void TBitmap::LoadFromBmpData(const unsigned char* data, size_t size) {
    // Read before Make, so invalid data leaves the current picture untouched.
    const auto picture = ReadBmp(data, size);
    if (!picture)
        throw Exception("Bitmap image is not valid");
    const TPixelFormat format =
        picture->BitsPerPixel == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    uint32_t palette[256] = {};
    std::copy_n(picture->Palette.begin(), std::min<size_t>(picture->Palette.size(), 256), palette);
    Make(picture->Width, picture->Height, format, palette);
    // Rows are copied singly, as the stride may differ from rowBytes: 5 pixels of 24 bits take 15
    // bytes.
    const size_t rowBytes = size_t(picture->Width) * size_t(picture->BitsPerPixel / 8);
    for (int r = 0; r < picture->Height; ++r)
        std::memcpy(ScanLine(r), picture->Pixels.data() + rowBytes * size_t(r), rowBytes);
}
