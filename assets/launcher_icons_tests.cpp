// Checks the committed launcher icons, assets/launcher/N.png.
//
// tools/gen_artwork.py draws the telephone of the window icon at each launcher
// size on a transparent background. A redrawn icon has to keep what is
// checked here: the stored PNG layout (8-bit RGBA, every row unfiltered), a
// transparent surround, the same picture at every size, and edges as sharp
// as the size allows, which a picture scaled up from a smaller one lacks.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef VORKAN_ASSETS_DIR
#error "VORKAN_ASSETS_DIR must name the folder holding the artwork"
#endif

namespace {

constexpr std::array<int, 7> kSizes{16, 24, 32, 48, 64, 128, 256};

std::uint32_t be32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return std::uint32_t(f.at(at)) << 24 | std::uint32_t(f.at(at + 1)) << 16 |
           std::uint32_t(f.at(at + 2)) << 8 | f.at(at + 3);
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// An icon read back from its file; `error` says what was not as stored.
struct Icon {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;
    std::string error;

    const Rgba& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

Icon ReadIcon(int size) {
    Icon icon;
    const std::string path = std::string(VORKAN_ASSETS_DIR) + "/launcher/" +
                             std::to_string(size) + ".png";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> f{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() < 8 || !std::equal(kSignature, kSignature + 8, f.begin())) {
        icon.error = path + " is no PNG file";
        return icon;
    }
    std::vector<std::uint8_t> compressed;
    int depth = 0, colour = 0, interlace = 0;
    for (std::size_t pos = 8; pos + 12 <= f.size();) {
        const std::uint32_t length = be32(f, pos);
        const std::string kind(f.begin() + pos + 4, f.begin() + pos + 8);
        const std::size_t body = pos + 8;
        if (body + length + 4 > f.size())
            break;
        if (kind == "IHDR") {
            icon.width = int(be32(f, body));
            icon.height = int(be32(f, body + 4));
            depth = f[body + 8];
            colour = f[body + 9];
            interlace = f[body + 12];
        } else if (kind == "IDAT") {
            compressed.insert(compressed.end(), f.begin() + body, f.begin() + body + length);
        }
        pos = body + length + 4;
    }
    if (depth != 8 || colour != 6 || interlace != 0) {
        icon.error = "not an 8-bit, non-interlaced RGBA picture";
        return icon;
    }
    const std::size_t stride = 1 + 4 * std::size_t(icon.width);
    std::vector<std::uint8_t> raw(stride * icon.height + 1);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()) != Z_OK ||
        rawSize != stride * icon.height) {
        icon.error = "the image data is not width x height RGBA rows";
        return icon;
    }
    for (int y = 0; y < icon.height; ++y) {
        const std::uint8_t* row = raw.data() + stride * y;
        if (row[0] != 0) {
            icon.error = "row " + std::to_string(y) + " is filtered";
            return icon;
        }
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* p = row + 1 + 4 * x;
            icon.pixels.push_back({p[0], p[1], p[2], p[3]});
        }
    }
    return icon;
}

const Icon& IconOf(int size) {
    static const auto icons = [] {
        std::array<Icon, kSizes.size()> all;
        for (std::size_t i = 0; i < kSizes.size(); ++i)
            all[i] = ReadIcon(kSizes[i]);
        return all;
    }();
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        if (kSizes[i] == size)
            return icons[i];
    std::abort();
}

// Mean alpha of each of the 8 x 8 equal squares of an icon.
std::array<double, 64> Coverage(const Icon& icon) {
    std::array<double, 64> cells{};
    const int k = icon.width / 8;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            cells[(y / k) * 8 + x / k] += icon.at(x, y).a;
    for (double& c : cells)
        c /= double(k) * k;
    return cells;
}

TEST(LauncherIcons, StoredAsSquareRgbaOfTheirSize) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const Icon& icon = IconOf(size);
        ASSERT_EQ(icon.error, "");
        EXPECT_EQ(icon.width, size);
        EXPECT_EQ(icon.height, size);
    }
}

TEST(LauncherIcons, ARedTelephoneOnATransparentSurround) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const Icon& icon = IconOf(size);
        ASSERT_EQ(icon.error, "");
        const int last = size - 1;
        for (auto [x, y] : {std::array<int, 2>{0, 0}, {last, 0}, {0, last}, {last, last}})
            EXPECT_EQ(icon.at(x, y).a, 0) << "corner " << x << ", " << y;
        int red = 0, clear = 0;
        for (const Rgba& p : icon.pixels) {
            red += p.a == 255 && p.r >= 150 && p.r > p.g + 80 && p.r > p.b + 80;
            clear += p.a == 0;
        }
        EXPECT_GE(red, size * size / 4) << "the telephone is red";
        EXPECT_GE(clear, size * size / 8) << "a launcher shows its panel around the telephone";
    }
}

TEST(LauncherIcons, EverySizeShowsTheSamePicture) {
    const std::array<double, 64> reference = Coverage(IconOf(256));
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        ASSERT_EQ(IconOf(size).error, "");
        const std::array<double, 64> cells = Coverage(IconOf(size));
        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR(cells[i], reference[i], 8.0) << "square " << i % 8 << ", " << i / 8;
    }
}

// Drawn at its size, an icon has a soft pixel only where an outline crosses
// it: a few per row. Scaled up from 32 x 32 it would have about size / 32
// times as many.
TEST(LauncherIcons, EdgesAreAsSharpAsTheSizeAllows) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const Icon& icon = IconOf(size);
        ASSERT_EQ(icon.error, "");
        int soft = 0;
        for (const Rgba& p : icon.pixels)
            soft += p.a > 0 && p.a < 255;
        EXPECT_GT(soft, 0) << "outlines are smoothed";
        EXPECT_LT(soft, 6 * size);
    }
}

} // namespace
