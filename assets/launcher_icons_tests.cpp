// Checks the committed launcher icons, assets/launcher/N.png, and the
// Windows icon, assets/vorkan.ico, that holds some of them.
//
// tools/gen_artwork.py draws the telephone of the window icon at each launcher
// size on a transparent background: sampled from the shapes, or at 16 and 24
// pixels placed by hand on the pixel grid. A redrawn icon has to keep what is
// checked here: the stored PNG layout (8-bit RGBA, every row unfiltered), a
// transparent surround, the same picture at every size, and edges as sharp
// as the size allows, which a picture scaled up from a smaller one lacks.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#ifndef VORKAN_ASSETS_DIR
#error "VORKAN_ASSETS_DIR must name the folder holding the artwork"
#endif

namespace {

constexpr std::array<int, 7> kSizes{16, 24, 32, 48, 64, 128, 256};

// How each size is drawn: sampled from the shapes, with soft outlines, or
// placed on its pixel grid, where a sampled outline would only blur.
struct Drawing {
    int size;
    bool onPixelGrid;
};
constexpr std::array<Drawing, kSizes.size()> kDrawings{
    {{16, true}, {24, true}, {32, false}, {48, false}, {64, false}, {128, false}, {256, false}}};

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return std::uint32_t(f.at(at)) | std::uint32_t(f.at(at + 1)) << 8 |
           std::uint32_t(f.at(at + 2)) << 16 | std::uint32_t(f.at(at + 3)) << 24;
}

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
    const std::vector<std::uint8_t> f = ReadFile(path);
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

// Share of each pixel of a size x size grid that the 256 pixel icon covers;
// each of its pixels counts in the grid pixel that holds its top left corner.
std::vector<double> CoverageOnGrid(const Icon& big, int size) {
    std::vector<double> alpha(std::size_t(size) * size), count(alpha.size());
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) {
            const std::size_t at = std::size_t(y * size / big.height) * size + x * size / big.width;
            alpha[at] += big.at(x, y).a / 255.0;
            count[at] += 1;
        }
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] /= count[i];
    return alpha;
}

TEST(LauncherIcons, EverySizeShowsTheSamePicture) {
    const std::array<double, 64> reference = Coverage(IconOf(256));
    for (auto [size, onPixelGrid] : kDrawings) {
        SCOPED_TRACE(size);
        if (onPixelGrid)
            continue; // held to the outline pixel by pixel below
        ASSERT_EQ(IconOf(size).error, "");
        const std::array<double, 64> cells = Coverage(IconOf(size));
        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR(cells[i], reference[i], 8.0) << "square " << i % 8 << ", " << i / 8;
    }
}

// Placed on its pixel grid, an icon keeps the drawing's outline to the
// nearest pixel: it paints every pixel the large drawing covers nearly whole
// and leaves clear every one the drawing barely touches. A row or column out
// of place, or a picture of another size, breaks this along a whole edge.
TEST(LauncherIcons, PixelGridSizesFollowTheOutlineOfTheDrawing) {
    const Icon& big = IconOf(256);
    ASSERT_EQ(big.error, "");
    for (auto [size, onPixelGrid] : kDrawings) {
        if (!onPixelGrid)
            continue;
        SCOPED_TRACE(size);
        const Icon& icon = IconOf(size);
        ASSERT_EQ(icon.error, "");
        const std::vector<double> cover = CoverageOnGrid(big, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double c = cover[std::size_t(y) * size + x];
                const int a = icon.at(x, y).a;
                if (c > 0.875) {
                    EXPECT_EQ(a, 255) << x << ", " << y << " is inside the telephone";
                } else if (c < 0.125) {
                    EXPECT_EQ(a, 0) << x << ", " << y << " is outside the telephone";
                }
            }
    }
}

// Sampled at its size, an icon has a soft pixel only where an outline crosses
// it: a few per row; scaled up from 32 x 32 it would have about size / 32
// times as many. Placed on its pixel grid, it has none: every pixel is
// opaque or clear and in one of the drawing's few colours, with no blend of
// two colours along an inner edge either.
TEST(LauncherIcons, EdgesAreAsSharpAsTheSizeAllows) {
    for (auto [size, onPixelGrid] : kDrawings) {
        SCOPED_TRACE(size);
        const Icon& icon = IconOf(size);
        ASSERT_EQ(icon.error, "");
        int soft = 0;
        std::set<std::tuple<int, int, int>> colours;
        for (const Rgba& p : icon.pixels) {
            soft += p.a > 0 && p.a < 255;
            if (p.a > 0)
                colours.insert({p.r, p.g, p.b});
        }
        if (onPixelGrid) {
            EXPECT_EQ(soft, 0) << "every pixel is opaque or clear";
            EXPECT_LE(colours.size(), 8u) << "no pixel mixes two colours";
        } else {
            EXPECT_GT(soft, 0) << "outlines are smoothed";
            EXPECT_LT(soft, 6 * size);
        }
    }
}

// The Windows icon holds the launcher pictures at 16, 32 and 48 pixels as
// 32-bit bitmaps (bottom row first, BGRA, then a 1-bit mask that is set
// where the picture is clear); they must be the same pictures, so that the
// 16 pixel one in the title bar and taskbar is as sharp as the launcher's.
TEST(LauncherIcons, WindowsIconHoldsTheSamePictures) {
    const std::vector<std::uint8_t> f = ReadFile(std::string(VORKAN_ASSETS_DIR) + "/vorkan.ico");
    ASSERT_GE(f.size(), 6u);
    ASSERT_EQ(f[2] | f[3] << 8, 1) << "an icon file";
    const int count = f[4] | f[5] << 8;
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        const Icon& icon = IconOf(size);
        ASSERT_EQ(icon.error, "");
        std::size_t image = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t entry = 6 + 16 * std::size_t(i);
            if (f.at(entry) == size && f.at(entry + 1) == size &&
                (f.at(entry + 6) | f.at(entry + 7) << 8) == 32)
                image = le32(f, entry + 12);
        }
        ASSERT_NE(image, 0u) << "no 32-bit image of this size";
        ASSERT_EQ(le32(f, image + 4), std::uint32_t(size));
        ASSERT_EQ(le32(f, image + 8), std::uint32_t(2 * size)) << "colour rows and mask rows";
        const std::size_t colour = image + le32(f, image);
        const std::size_t maskStride = (std::size_t(size) + 31) / 32 * 4;
        const std::size_t mask = colour + 4 * std::size_t(size) * size;
        ASSERT_LE(mask + maskStride * size, f.size());
        int differing = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const std::size_t row = std::size_t(size - 1 - y);
                const std::uint8_t* p = f.data() + colour + 4 * (row * size + x);
                const bool masked = f[mask + row * maskStride + x / 8] & (0x80 >> (x % 8));
                const Rgba& want = icon.at(x, y);
                differing += p[2] != want.r || p[1] != want.g || p[0] != want.b || p[3] != want.a ||
                             masked != (want.a == 0);
            }
        EXPECT_EQ(differing, 0) << "pixels unlike launcher/" << size << ".png";
    }
}

} // namespace
