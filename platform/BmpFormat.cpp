/*
 * Reads an uncompressed 8-bit or 24-bit BMP from memory into rows stored top to bottom without
 * padding. The header fields are checked first, then the palette and pixel ranges against the
 * buffer size, and only then is anything copied from them; a failed check gives nullopt.
 */
#include "platform/BmpFormat.h"

#include <cstring>

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

std::optional<BmpPicture> ReadBmp(const uint8_t* data, size_t size) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return std::nullopt;
    const uint32_t pixelOffset = U32(data + 10);
    const uint32_t headerSize = U32(data + 14);
    const int32_t width = static_cast<int32_t>(U32(data + 18));
    const int32_t rawHeight = static_cast<int32_t>(U32(data + 22));
    const uint16_t planes = U16(data + 26);
    const uint16_t bits = U16(data + 28);
    const uint32_t compression = U32(data + 30);
    uint32_t colours = U32(data + 46);
    if (headerSize < 40 || planes != 1 || compression != 0 || (bits != 24 && bits != 8))
        return std::nullopt;
    // Bounding the height here also keeps the negation below from overflowing.
    if (width <= 0 || width > 1 << 15 || rawHeight == 0 || rawHeight < -(1 << 15) ||
        rawHeight > 1 << 15)
        return std::nullopt;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;

    BmpPicture picture;
    picture.Width = width;
    picture.Height = height;
    picture.BitsPerPixel = bits;
    if (bits == 8) {
        if (colours == 0 || colours > 256)
            colours = 256;
        const size_t tableAt = 14 + size_t(headerSize);
        if (tableAt + 4 * size_t(colours) > size)
            return std::nullopt;
        // The table is filled up to 256 entries with black, so every 8-bit pixel value has one.
        picture.Palette.resize(256, 0);
        for (uint32_t i = 0; i < colours; ++i) {
            const uint8_t* e = data + tableAt + 4 * i;
            picture.Palette[i] = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
        }
    }
    const size_t rowBytes = size_t(width) * bits / 8;
    // Stored rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes,
    // stored as 16.
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    // Dividing the remaining bytes by the stride avoids a product that could overflow.
    if (pixelOffset > size || (size - pixelOffset) / stride < size_t(height))
        return std::nullopt;
    picture.Pixels.resize(rowBytes * size_t(height));
    for (int r = 0; r < height; ++r) {
        const int stored = bottomUp ? height - 1 - r : r;
        std::memcpy(picture.Pixels.data() + rowBytes * size_t(r),
                    data + pixelOffset + stride * size_t(stored), rowBytes);
    }
    return picture;
}
