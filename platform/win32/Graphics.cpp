// Bitmaps are DIB sections: the program draws into their bits, and a window
// shows them with one blit.
#include "platform/win32/Win32Native.h"

#include <cstring>

#include "platform/Resources.h"
#include "platform/win32/WideText.h"

namespace {

int BitsOf(TPixelFormat format) {
    return format == TPixelFormat::pf8bit ? 8 : 24;
}

} // namespace

Win32Bitmap::~Win32Bitmap() {
    if (dib_)
        DeleteObject(dib_);
}

// A zeroed top-down DIB section; 8-bit ones get the colour table given, or a
// grey ramp.
TPixelRows Win32Bitmap::Make(int width, int height, TPixelFormat format,
                             const uint32_t* palette) {
    HBITMAP dib = nullptr;
    void* pixels = nullptr;
    const int bits = BitsOf(format);
    if (width > 0 && height > 0) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[256];
        } info{};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = -height; // row 0 is the top row
        info.header.biPlanes = 1;
        info.header.biBitCount = WORD(bits);
        info.header.biCompression = BI_RGB;
        if (bits == 8) {
            info.header.biClrUsed = 256;
            for (int i = 0; i < 256; ++i) {
                const uint32_t rgb = palette ? palette[i] : uint32_t(i * 0x010101);
                info.colours[i] = {BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
            }
        }
        dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                               &pixels, nullptr, 0);
        // The old picture stays when there is no room for the new one.
        if (!dib || !pixels) {
            if (dib)
                DeleteObject(dib);
            throw EOutOfResources("Out of system resources");
        }
    }
    if (dib_)
        DeleteObject(dib_);
    dib_ = dib;
    TPixelRows rows;
    rows.bits = static_cast<unsigned char*>(pixels);
    rows.stride = dib ? ((width * bits + 31) / 32) * 4 : 0;
    if (pixels)
        std::memset(pixels, 0, size_t(rows.stride) * size_t(height));
    return rows;
}

std::unique_ptr<TNativeBitmap> MakeNativeBitmap() {
    return std::make_unique<Win32Bitmap>();
}

// Reading the file is the system's part; the picture is read by the layer's
// BMP reader.
