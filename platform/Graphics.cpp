#include "platform/Graphics.h"

#include <algorithm>

void TCanvas::FillRect(const TRect& rect) {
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
    if (format == format_)
        return;
    format_ = format;
    Reformat();
}
