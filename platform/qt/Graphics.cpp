/*
 * Keeps a bitmap's pixels in a QImage and publishes their address, stride and size for direct
 * access. Whatever replaces the image must end in Refresh(), or those fields still describe the
 * old one. Resizing and reformatting start from a cleared picture and carry nothing over.
 */
#include "platform/Graphics.h"

#include <QImage>
#include <algorithm>
#include <cstring>

#include "platform/BmpFormat.h"
#include "platform/qt/QtNative.h"

namespace {

QImage::Format QtFormat(TPixelFormat format) {
    // BGR888 stores blue, green, red, the byte order of BMP rows, so loading can copy rows
    // unchanged.
    return format == TPixelFormat::pf8bit ? QImage::Format_Indexed8 : QImage::Format_BGR888;
}

QImage MakeImage(int width, int height, TPixelFormat format) {
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QtFormat(format));
    if (format == TPixelFormat::pf8bit) {
        QList<QRgb> grey(256);
        // Index i shows as grey level i, so the zero fill is black in both formats.
        for (int i = 0; i < 256; ++i)
            grey[i] = qRgb(i, i, i);
        image.setColorTable(grey);
    }
    image.fill(0);
    return image;
}

} // namespace

TBitmap::TBitmap() : native_(std::make_unique<Native>()), canvas_(*this) {}
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
    native_->image = MakeImage(width, height, format_);
    Refresh();
}

void TBitmap::Reformat() {
    native_->image = MakeImage(Width(), Height(), format_);
    Refresh();
}

void TBitmap::Refresh() {
    QImage& image = native_->image;
    // The picture is never shared, so its rows stay where they are until the
    // next change of the picture.
    bits_ = image.isNull() ? nullptr : image.bits();
    stride_ = image.bytesPerLine();
    width_ = image.width();
    height_ = image.height();
}

void TBitmap::LoadFromBmpData(const unsigned char* data, size_t size) {
    const auto picture = ReadBmp(data, size);
    // Thrown before any member changes, so a failed load leaves the old picture intact.
    if (!picture)
        throw Exception("Bitmap image is not valid");
    format_ = picture->BitsPerPixel == 8 ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
    QImage image(picture->Width, picture->Height, QtFormat(format_));
    if (format_ == TPixelFormat::pf8bit) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = 0xFF000000u | picture->Palette[size_t(i)];
        image.setColorTable(table);
    }
    const size_t rowBytes = size_t(picture->Width) * size_t(picture->BitsPerPixel / 8);
    // QImage pads rows to four bytes and the source does not: five 24-bit pixels are 15 bytes in a
    // row of 16.
    for (int r = 0; r < picture->Height; ++r)
        std::memcpy(image.scanLine(r), picture->Pixels.data() + rowBytes * size_t(r), rowBytes);
    native_->image = std::move(image);
    Refresh();
}
