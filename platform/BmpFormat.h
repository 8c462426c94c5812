// Reading of stored BMP pictures, without any toolkit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct BmpPicture {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0; // 24 or 8
    // Rows top to bottom, each Width * BitsPerPixel / 8 bytes, no padding.
    std::vector<uint8_t> Pixels;
    // For 8-bit pictures: the colour table as 0x00RRGGBB.
    std::vector<uint32_t> Palette;
};

// Accepts uncompressed 24-bit and 8-bit pictures with a 40-byte (or longer)
// information header, stored bottom-up or top-down; anything else is refused.
std::optional<BmpPicture> ReadBmp(const uint8_t* data, size_t size);
