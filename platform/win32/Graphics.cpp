// Bitmaps are DIB sections: the program draws into their bits, and a window
// shows them with one blit.
#include "platform/win32/Win32Native.h"

#include <algorithm>
#include <cstring>

#include "platform/BmpFormat.h"

namespace {

int BitsOf(TPixelFormat format) {
    return format == TPixelFormat::pf8bit ? 8 : 24;
}

// A zeroed top-down DIB section; 8-bit ones get the colour table given, or a
// grey ramp.
void MakeDib(TBitmap::Native& native, int width, int height, TPixelFormat format,
             const uint32_t* palette = nullptr) {
    HBITMAP dib = nullptr;
    void* pixels = nullptr;
    const int bits = BitsOf(format);
    if (width > 0 && height > 0) {
        // BITMAPINFO itself has room for one colour only; an 8-bit DIB needs all 256 directly
        // after the header.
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
                // Colours are 0xRRGGBB, and RGBQUAD takes blue first, hence the low byte first.
                // The grey ramp repeats the index in each channel: 128 gives 0x808080.
                const uint32_t rgb = palette ? palette[i] : uint32_t(i * 0x010101);
                info.colours[i] = {BYTE(rgb), BYTE(rgb >> 8), BYTE(rgb >> 16), 0};
            }
        }
        dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                               &pixels, nullptr, 0);
        // The old picture stays when there is no room for the new one.
        if (!dib || !pixels)
            throw EOutOfResources("Out of system resources");
    }
    if (native.dib)
        DeleteObject(native.dib);
    native.dib = dib;
    native.bits = pixels;
    // DIB rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 * 4 =
    // 16 bytes.
    native.stride = dib ? ((width * bits + 31) / 32) * 4 : 0;
    if (pixels)
        std::memset(pixels, 0, size_t(native.stride) * size_t(height));
}

} // namespace

TBitmap::Native::~Native() {
    if (dib)
        DeleteObject(dib);
}

TBitmap::TBitmap() : native_(std::make_unique<Native>()), canvas_(*this) {}
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
    // Made before the size fields change: if it throws, they still describe the old picture.
    MakeDib(*native_, width, height, format_);
    width_ = width;
    height_ = height;
    Refresh();
}

void TBitmap::Reformat() {
    // The pixels are not converted: the picture comes out zeroed, in the format that format_ holds
    // by now.
    MakeDib(*native_, width_, height_, format_);
    Refresh();
}

void TBitmap::Refresh() {
    bits_ = static_cast<unsigned char*>(native_->bits);
    stride_ = native_->stride;
    // MakeDib makes no DIB when either side is 0 or less, so such a bitmap ends up as 0 by 0.
    if (!bits_)
        width_ = height_ = 0;
}

void TBitmap::LoadFromBmpData(const unsigned char* data, size_t size) {
    const auto picture = ReadBmp(data, size);
    if (!picture)
        throw Exception("Bitmap image is not valid");
    const TPixelFormat format =
        picture->BitsPerPixel == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    // Entries the file's palette lacks stay black.
    uint32_t palette[256] = {};
    std::copy_n(picture->Palette.begin(), std::min<size_t>(picture->Palette.size(), 256), palette);
    MakeDib(*native_, picture->Width, picture->Height, format, palette);
    format_ = format;
    width_ = picture->Width;
    height_ = picture->Height;
    Refresh();
    // The rows read are packed, those of the DIB padded, so they are copied one by one: at 5
    // pixels of 24 bits, 15 bytes into a row of 16.
    const size_t rowBytes = size_t(picture->Width) * size_t(picture->BitsPerPixel / 8);
    for (int r = 0; r < picture->Height; ++r)
        std::memcpy(ScanLine(r), picture->Pixels.data() + rowBytes * size_t(r), rowBytes);
}
