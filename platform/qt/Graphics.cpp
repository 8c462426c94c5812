// Pictures are QImages: the program draws into their rows, a view shows them.
#include "platform/qt/QtNative.h"

TPixelRows QtBitmap::Make(int width, int height, TPixelFormat format, const uint32_t* palette) {
    if (width <= 0 || height <= 0) {
        image = QImage();
        return {};
    }
    const bool indexed = format == TPixelFormat::pf8bit;
    QImage made(width, height, indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (made.isNull())
        throw EOutOfResources("Out of system resources");
    if (indexed) {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = palette ? 0xFF000000u | palette[i] : qRgb(i, i, i);
        made.setColorTable(table);
    }
    made.fill(0);
    image = std::move(made);
    // The picture is never shared, so its rows stay where they are until the
    // next change of the picture.
    return {image.bits(), image.bytesPerLine()};
}

std::unique_ptr<TNativeBitmap> MakeNativeBitmap() {
    return std::make_unique<QtBitmap>();
}
