#include "platform/Graphics.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>

#include "platform/BmpFormat.h"

namespace {

QImage::Format QtFormat(TPixelFormat format) {
    return format == TPixelFormat::pf8bit ? QImage::Format_Indexed8 : QImage::Format_BGR888;
}

QImage MakeImage(int width, int height, TPixelFormat format) {
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QtFormat(format));
    if (format == TPixelFormat::pf8bit) {
        QList<QRgb> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = qRgb(i, i, i);
        image.setColorTable(grey);
    }
    image.fill(0);
    return image;
}

} // namespace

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

TBitmap::TBitmap() : image_(std::make_unique<QImage>()), canvas_(*this) {}
TBitmap::~TBitmap() = default;

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_)
        return;
    format_ = format;
    Reformat();
}

void TBitmap::SetSize(int width, int height) {
    TakeImage(MakeImage(width, height, format_));
}

void TBitmap::Reformat() {
    TakeImage(MakeImage(Width(), Height(), format_));
}

void TBitmap::TakeImage(QImage&& image) {
    *image_ = std::move(image);
    // The picture is never shared, so its rows stay where they are until the
    // next change of the picture.
    bits_ = image_->isNull() ? nullptr : image_->bits();
    stride_ = image_->bytesPerLine();
    width_ = image_->width();
    height_ = image_->height();
}

void TBitmap::LoadFromBmpData(const unsigned char* data, size_t size) {
    const auto picture = ReadBmp(data, size);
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
    for (int r = 0; r < picture->Height; ++r)
        std::memcpy(image.scanLine(r), picture->Pixels.data() + rowBytes * size_t(r), rowBytes);
    TakeImage(std::move(image));
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
    QFile file(QString::fromLocal8Bit(fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(FormatFileMessage(SFOpenError, fileName,
                                            file.errorString().toLocal8Bit().toStdString()));
    const QByteArray bytes = file.readAll();
    LoadFromBmpData(reinterpret_cast<const unsigned char*>(bytes.constData()),
                    size_t(bytes.size()));
}
