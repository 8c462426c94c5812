// Bitmaps and their canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Classes.h"

// 0x00BBGGRR.
using TColor = unsigned;
inline constexpr TColor clBlack = 0x000000;

struct TRect {
    int Left, Top, Right, Bottom;
};

enum class TPixelFormat { pfDevice, pf8bit, pf24bit };

class TBitmap;
class TNativeBitmap;

class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}
    TColor BrushColor = 0xFFFFFF;
    // Fills the rectangle [Left, Right) x [Top, Bottom) with the brush colour.
    void FillRect(const TRect& rect);
    // The program draws into the bitmap's rows between Lock and Unlock. Only
    // the thread that owns the window draws, so there is nothing to hold.
    void Lock() {}
    void Unlock() {}

private:
    TBitmap& bitmap_;
};

// A picture in memory: 24-bit rows of blue-green-red bytes, or 8-bit rows of
// index bytes. Row 0 is the top row.
class TBitmap : public TObject {
public:
    TBitmap();
    ~TBitmap() override;

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetSize(int width, int height);

    // The bytes of one row; nullptr outside 0..Height()-1.
    unsigned char* ScanLine(int row) {
        return static_cast<unsigned>(row) < static_cast<unsigned>(height_) ? bits_ + row * stride_
                                                                           : nullptr;
    }
    const unsigned char* ScanLine(int row) const {
        return const_cast<TBitmap*>(this)->ScanLine(row);
    }

    TCanvas* Canvas() { return &canvas_; }

    // Reads a stored BMP picture (24-bit, or 8-bit with a colour table,
    // uncompressed). Fails with Exception when the data is no such picture.
    void LoadFromBmpData(const unsigned char* data, size_t size);
    // Reads a BMP picture from a file or a built-in resource path (":/...").
    void LoadFromFile(const AnsiString& fileName);

    // The picture as the system keeps it (platform/Widgetset.h); the rows
    // above are its pixels, not a copy.
    const TNativeBitmap& Native() const { return *native_; }

private:
    // A new zeroed picture of that size and format, and an 8-bit one's
    // colours (0x00RRGGBB; a grey ramp without); the old one stays when there
    // is no room for it.
    void Make(int width, int height, TPixelFormat format, const uint32_t* palette = nullptr);
    TPixelFormat format_ = TPixelFormat::pfDevice;
    std::unique_ptr<TNativeBitmap> native_;
    unsigned char* bits_ = nullptr;
    std::ptrdiff_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    TCanvas canvas_;
};
