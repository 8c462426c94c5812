// Checks the committed segment sheet, segment map and window icon.
//
// The pictures are drawn by tools/gen_artwork.py. The display composes every
// digit from the sheet and the hit test reads the map, so a redrawn picture
// has to keep the properties checked here: the stored BMP layout, the cell
// order, exact black as the only empty value, the dim base cell matching the
// lit segments, and map regions that cover their segments without touching
// each other. The files are parsed here with plain C++ so that the checks do
// not depend on any image library.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifndef VORKAN_ASSETS_DIR
#error "VORKAN_ASSETS_DIR must name the folder holding the artwork"
#endif

namespace {

// Size of one digit cell in pixels. The sheet holds nine such cells side by side, 9 * 45 = 405
// pixels wide, and the map is a single cell.
constexpr int kCellW = 45;
constexpr int kCellH = 70;
constexpr int kSegments = 8;
// Cells 0 to 7 of the sheet each hold one segment, in the order of the Segment enum; cell 8 holds
// the whole digit in its dim state.
constexpr int kBaseCell = 8;
constexpr int kCells = 9;

// Segment numbers, the bits of a frame byte.
enum Segment { kA, kB, kC, kD, kE, kF, kG, kDp };

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they read from it.
std::vector<std::uint8_t> readFile(const std::string& name) {
    std::ifstream in(std::string(VORKAN_ASSETS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number of up to four bytes, starting with the highest byte. The bytes B6
// 4C 01 00 give 0x00014CB6, which is 85174. Reading past the end throws through at().
std::uint32_t le(const std::vector<std::uint8_t>& f, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | f.at(at + i);
    return v;
}

// The fields of the file header and the information header.
struct BmpInfo {
    // The members are grouped by type, not in file order, so the struct cannot be copied straight
    // from the bytes; parseHeaders fills it field by field.
    std::uint32_t fileSize, dataOffset, infoSize, compression, imageSize;
    std::int32_t width, height, xRes, yRes;
    std::uint16_t planes, bits;
    std::uint32_t coloursUsed, coloursImportant;
};

// Needs at least 54 bytes, the 14 of the file header and the 40 of the information header; with
// fewer, le throws. Width and height are signed in the format, hence the casts.
BmpInfo parseHeaders(const std::vector<std::uint8_t>& f) {
    BmpInfo h{};
    h.fileSize = le(f, 2, 4);
    h.dataOffset = le(f, 10, 4);
    h.infoSize = le(f, 14, 4);
    h.width = static_cast<std::int32_t>(le(f, 18, 4));
    h.height = static_cast<std::int32_t>(le(f, 22, 4));
    h.planes = static_cast<std::uint16_t>(le(f, 26, 2));
    h.bits = static_cast<std::uint16_t>(le(f, 28, 2));
    h.compression = le(f, 30, 4);
    h.imageSize = le(f, 34, 4);
    h.xRes = static_cast<std::int32_t>(le(f, 38, 4));
    h.yRes = static_cast<std::int32_t>(le(f, 42, 4));
    h.coloursUsed = le(f, 46, 4);
    h.coloursImportant = le(f, 50, 4);
    return h;
}

// The members stand in the order in which a 24-bit BMP stores them, so a literal such as {0, 0,
// 255} is pure red, not blue.
struct Pixel {
    int b = 0, g = 0, r = 0;
    bool black() const { return b == 0 && g == 0 && r == 0; }
    bool operator==(const Pixel&) const = default;
};

// A picture loaded from a bottom-up BMP, with row 0 at the top.
struct Picture {
    BmpInfo info{};
    std::vector<std::uint8_t> bytes;
    // Bytes from one stored row to the next, padding included.
    std::size_t stride = 0;

    // Returns false for a missing, short or unsuitable file and leaves the reason to the header
    // test. A negative height would mean rows stored top-down, which row() does not handle, so it
    // is refused.
    bool load(const std::string& name) {
        bytes = readFile(name);
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
            return false;
        info = parseHeaders(bytes);
        if (info.height <= 0 || info.width <= 0)
            return false;
        // Rounds the row up to a multiple of four bytes: 405 pixels of 24 bits take 1215 bytes and
        // become 1216, while 45 pixels of 8 bits become 48.
        stride = (static_cast<std::size_t>(info.width) * info.bits / 8 + 3) & ~std::size_t{3};
        // The last row must end inside the file, because the accessors below do no bounds checks
        // of their own.
        return info.dataOffset + stride * info.height <= bytes.size();
    }
    const std::uint8_t* storedRow(int i) const {
        return bytes.data() + info.dataOffset + stride * i;
    }
    // Turns the picture the right way up: in a picture 70 rows high, row 0 is stored row 69.
    const std::uint8_t* row(int r) const { return storedRow(info.height - 1 - r); }
    // For 24-bit pictures only, since it steps three bytes per pixel. The map is read through
    // Artwork::region instead.
    Pixel pixel(int x, int r) const {
        const std::uint8_t* p = row(r) + 3 * x;
        return {p[0], p[1], p[2]};
    }
};

// The three pictures together, with access by cell. The accessors expect ok to be true and the
// position to lie inside the cell.
struct Artwork {
    Picture sheet, map, icon;
    bool ok = false;

    Pixel cell(int k, int c, int r) const { return sheet.pixel(k * kCellW + c, r); }
    // The map's palette index is itself the answer: 0 for no segment, otherwise the segment number
    // plus one. The palette's colours play no part.
    int region(int c, int r) const { return map.row(r)[c]; }
    bool lit(int k, int c, int r) const { return !cell(k, c, r).black(); }
};

// Loads the pictures once, on first use, and shares them among the tests. The chain stops at the
// first failure, so ok is true only if all three files loaded and have the shape the accessors
// assume.
const Artwork& art() {
    static const Artwork a = [] {
        Artwork w;
        w.ok = w.sheet.load("segments.bmp") && w.map.load("segmap.bmp") &&
               w.icon.load("icon.bmp") && w.sheet.info.width == kCells * kCellW &&
               w.sheet.info.height == kCellH && w.sheet.info.bits == 24 &&
               w.map.info.width == kCellW && w.map.info.height == kCellH && w.map.info.bits == 8 &&
               w.icon.info.bits == 24;
        return w;
    }();
    return a;
}

// ASSERT_TRUE returns from the function it stands in, so this belongs at the top of a test body,
// before any pixel is read.
#define REQUIRE_ARTWORK()                                                                          \
    ASSERT_TRUE(art().ok) << "artwork missing or not of the expected shape in " VORKAN_ASSETS_DIR

// Bounding box and pixel count. The starting limits are inverted, so the first pixel sets all four
// edges: adding column 15, row 0 gives columns 15 to 15 and rows 0 to 0. A box with no pixels
// keeps count 0.
struct Box {
    int c0 = kCellW, c1 = -1, r0 = kCellH, r1 = -1, count = 0;
    void add(int c, int r) {
        c0 = std::min(c0, c);
        c1 = std::max(c1, c);
        r0 = std::min(r0, r);
        r1 = std::max(r1, r);
        ++count;
    }
};

// Also works for the base cell, where it gives the box of the whole digit.
Box segmentBox(int k) {
    Box b;
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c)
            if (art().lit(k, c, r))
                b.add(c, r);
    return b;
}

// Looks for k + 1 because the map keeps 0 for places outside every region.
Box regionBox(int k) {
    Box b;
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c)
            if (art().region(c, r) == k + 1)
                b.add(c, r);
    return b;
}

// Keeps neighbour searches inside one cell; without it a column of 45 would read the next cell of
// the sheet.
bool inCell(int c, int r) {
    return c >= 0 && c < kCellW && r >= 0 && r < kCellH;
}

// ---------------------------------------------------------------------------
// Stored format

struct HeaderCase {
    const char* file;
    int width, height, bits, imageSize, dataOffset, fileSize, coloursUsed;
};

// The sizes depend on each other: the sheet has 1216 * 70 = 85120 image bytes and 54 before them,
// 85174 in all. The map's data begins at 1078 because 256 palette entries of four bytes follow the
// 54 header bytes.
const HeaderCase kHeaderCases[] = {
    {"segments.bmp", 405, 70, 24, 85120, 54, 85174, 0},
    {"segmap.bmp", 45, 70, 8, 3360, 1078, 4438, 256},
    {"icon.bmp", 32, 32, 24, 3072, 54, 3126, 0},
};

// Reads each file directly and not through art(), so a wrong header is reported field by field
// even when the shared loading has failed.
TEST(SegmentArtwork, StoredHeadersMatchTheLoadedLayout) {
    for (const HeaderCase& t : kHeaderCases) {
        SCOPED_TRACE(t.file);
        const std::vector<std::uint8_t> f = readFile(t.file);
        // Stops here on a missing or cut file, since parseHeaders would throw on it.
        ASSERT_GE(f.size(), 54u);
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        const BmpInfo h = parseHeaders(f);
        EXPECT_EQ(f.size(), static_cast<std::size_t>(t.fileSize));
        EXPECT_EQ(h.fileSize, static_cast<std::uint32_t>(t.fileSize));
        EXPECT_EQ(le(f, 6, 4), 0u) << "reserved fields";
        EXPECT_EQ(h.dataOffset, static_cast<std::uint32_t>(t.dataOffset));
        EXPECT_EQ(h.infoSize, 40u);
        EXPECT_EQ(h.width, t.width);
        EXPECT_EQ(h.height, t.height) << "rows are stored bottom-up";
        EXPECT_EQ(h.planes, 1);
        EXPECT_EQ(h.bits, t.bits);
        EXPECT_EQ(h.compression, 0u);
        EXPECT_EQ(h.imageSize, static_cast<std::uint32_t>(t.imageSize));
        EXPECT_EQ(h.xRes, 0);
        EXPECT_EQ(h.yRes, 0);
        EXPECT_EQ(h.coloursUsed, static_cast<std::uint32_t>(t.coloursUsed));
        EXPECT_EQ(h.coloursImportant, 0u);
        // Rows padded to four bytes fill the image exactly up to the end.
        const std::size_t stride =
            (static_cast<std::size_t>(t.width) * t.bits / 8 + 3) & ~std::size_t{3};
        EXPECT_EQ(stride * t.height, static_cast<std::size_t>(t.imageSize));
        // Checks the table's own figures against the real file length, so nothing may follow the
        // last row.
        EXPECT_EQ(static_cast<std::size_t>(t.dataOffset) + t.imageSize, f.size());
    }
}

// The 405 pixels fill bytes 0 to 1214 of a row, which leaves byte 1215 as the only padding.
TEST(SegmentArtwork, SheetRowsEndInOneZeroPadByte) {
    REQUIRE_ARTWORK();
    const Picture& s = art().sheet;
    ASSERT_EQ(s.stride, 1216u);
    for (int i = 0; i < kCellH; ++i)
        EXPECT_EQ(s.storedRow(i)[1215], 0) << "stored row " << i;
}

// ---------------------------------------------------------------------------
// Segment map

TEST(SegmentArtwork, MapProbes) {
    // A few fixed points that show the map's numbering and orientation; a map stored upside down
    // or numbered from 0 would fail here.
    REQUIRE_ARTWORK();
    struct Probe {
        int c, r, value;
    };
    const Probe probes[] = {
        {40, 20, kB + 1},  // upper right bar
        {22, 20, 0},       // inside the upper loop
        {40, 65, kDp + 1}, // decimal point
        {44, 65, kDp + 1}, // the point's region reaches the cell's last column
    };
    for (const Probe& p : probes)
        EXPECT_EQ(art().region(p.c, p.r), p.value) << "column " << p.c << ", row " << p.r;
}

TEST(SegmentArtwork, MapHoldsOnlySegmentNumbers) {
    REQUIRE_ARTWORK();
    int zeros = 0;
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c) {
            // A region value comes from an unsigned byte, so only the upper limit needs a check.
            EXPECT_LE(art().region(c, r), kSegments) << "column " << c << ", row " << r;
            zeros += art().region(c, r) == 0;
        }
    // Most of the cell between and around the bars belongs to no segment.
    EXPECT_GT(zeros, kCellW * kCellH / 3);
    // A cell has 45 * 70 = 3150 pixels, so the count must lie above 1050 and below 1575.
    EXPECT_LT(zeros, kCellW * kCellH / 2);
}

// A click on a visible part of a segment has to find that segment. This checks only that
// direction; the next test limits how far a region may reach beyond its segment.
TEST(SegmentArtwork, RegionsCoverTheirSegments) {
    REQUIRE_ARTWORK();
    for (int k = 0; k < kSegments; ++k)
        for (int r = 0; r < kCellH; ++r)
            for (int c = 0; c < kCellW; ++c)
                if (art().lit(k, c, r)) {
                    EXPECT_EQ(art().region(c, r), k + 1)
                        << "segment " << k << " pixel at column " << c << ", row " << r;
                }
}

TEST(SegmentArtwork, RegionMarginIsAtMostThreePixels) {
    REQUIRE_ARTWORK();
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c) {
            const int v = art().region(c, r);
            // A value above 8 is left to MapHoldsOnlySegmentNumbers; used here, it would make v -
            // 1 point at the base cell or beyond the sheet.
            if (v == 0 || v > kSegments)
                continue;
            // Searches the square of 7 by 7 pixels around the point for a lit pixel of the same
            // segment, and stops at the first one found.
            bool near = false;
            for (int dr = -3; dr <= 3 && !near; ++dr)
                for (int dc = -3; dc <= 3 && !near; ++dc)
                    near = inCell(c + dc, r + dr) && art().lit(v - 1, c + dc, r + dr);
            EXPECT_TRUE(near) << "region " << v << " at column " << c << ", row " << r;
        }
}

// Compares areas in whole numbers by scaling both sides by 100. With the counts listed for the
// decimal point in kPlacements, 73 lit and 129 in the region, 12900 lies between 9563 and 12921.
TEST(SegmentArtwork, RegionsAreALittleLargerThanTheirSegments) {
    REQUIRE_ARTWORK();
    for (int k = 0; k < kSegments; ++k) {
        const int seg = segmentBox(k).count;
        const int reg = regionBox(k).count;
        ASSERT_GT(seg, 0) << "segment " << k;
        EXPECT_GE(reg * 100, seg * 131) << "segment " << k << ": " << reg << " vs " << seg;
        EXPECT_LE(reg * 100, seg * 177) << "segment " << k << ": " << reg << " vs " << seg;
    }
}

TEST(SegmentArtwork, RegionsNeverTouchAlongARowOrColumn) {
    REQUIRE_ARTWORK();
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c) {
            const int v = art().region(c, r);
            if (v == 0)
                continue;
            // Looking right and down is enough, since each adjacent pair is met once from its left
            // or upper pixel. Beyond the cell's edge counts as empty, and diagonal contact is not
            // tested.
            const int right = c + 1 < kCellW ? art().region(c + 1, r) : 0;
            const int below = r + 1 < kCellH ? art().region(c, r + 1) : 0;
            EXPECT_TRUE(right == 0 || right == v)
                << "columns " << c << "/" << c + 1 << ", row " << r;
            EXPECT_TRUE(below == 0 || below == v)
                << "column " << c << ", rows " << r << "/" << r + 1;
        }
}

// ---------------------------------------------------------------------------
// Segment sheet

TEST(SegmentArtwork, SegmentCellsNeverShareAPixel) {
    // Because no pixel has two owners, counts taken over all segments, such as bodies in the base
    // cell test, count no pixel twice.
    REQUIRE_ARTWORK();
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c) {
            int owners = 0;
            for (int k = 0; k < kSegments; ++k)
                owners += art().lit(k, c, r);
            EXPECT_LE(owners, 1) << "column " << c << ", row " << r;
        }
}

TEST(SegmentArtwork, BaseCellIsTheUnionOfTheSegments) {
    REQUIRE_ARTWORK();
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c) {
            bool any = false;
            for (int k = 0; k < kSegments; ++k)
                any = any || art().lit(k, c, r);
            // Compares both ways: the base may neither lack a segment's pixel nor have one that
            // belongs to no segment.
            EXPECT_EQ(art().lit(kBaseCell, c, r), any) << "column " << c << ", row " << r;
        }
}

// Blank parts are exact black: no stray dark pixels of green or blue, and
// each segment is one blob with no specks around it.
TEST(SegmentArtwork, SegmentsAreSingleShapesOnExactBlack) {
    REQUIRE_ARTWORK();
    for (int k = 0; k < kCells; ++k) {
        SCOPED_TRACE("cell " + std::to_string(k));
        for (int r = 0; r < kCellH; ++r)
            for (int c = 0; c < kCellW; ++c) {
                const Pixel p = art().cell(k, c, r);
                if (!p.black()) {
                    // A pixel that is not black must contain some red, which catches leftovers of
                    // pure green or blue.
                    EXPECT_GE(p.r, 1) << "column " << c << ", row " << r;
                }
            }
        // The base cell holds all the segments at once, so the rule of one connected shape applies
        // only to cells 0 to 7.
        if (k == kBaseCell)
            continue;
        const Box box = segmentBox(k);
        ASSERT_GT(box.count, 0);
        std::vector<char> seen(kCellW * kCellH, 0);
        std::vector<std::array<int, 2>> todo;
        for (int r = 0; r < kCellH && todo.empty(); ++r)
            for (int c = 0; c < kCellW && todo.empty(); ++c)
                if (art().lit(k, c, r)) {
                    todo.push_back({c, r});
                    seen[r * kCellW + c] = 1;
                }
        int reached = 0;
        while (!todo.empty()) {
            // The position is copied out before pop_back removes the element it came from.
            const auto [c, r] = todo.back();
            todo.pop_back();
            ++reached;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int x = c + dc, y = r + dr;
                    // Neighbours include the diagonals. A pixel is marked as seen when it is
                    // queued, not when it is visited, so it is never queued or counted twice.
                    if (inCell(x, y) && !seen[y * kCellW + x] && art().lit(k, x, y)) {
                        seen[y * kCellW + x] = 1;
                        todo.push_back({x, y});
                    }
                }
        }
        // The fill reaches only what is connected to the first pixel, so a separate speck leaves
        // reached below the total.
        EXPECT_EQ(reached, box.count);
    }
}

TEST(SegmentArtwork, LitSegmentsArePureRedWithSoftEdges) {
    REQUIRE_ARTWORK();
    for (int k = 0; k < kSegments; ++k) {
        SCOPED_TRACE("segment " + std::to_string(k));
        int total = 0, bright = 0, full = 0, minRed = 255;
        for (int r = 0; r < kCellH; ++r)
            for (int c = 0; c < kCellW; ++c) {
                const Pixel p = art().cell(k, c, r);
                if (p.black())
                    continue;
                // From here on only lit pixels are counted, so the shares below are shares of the
                // shape and not of the cell.
                ++total;
                minRed = std::min(minRed, p.r);
                bright += p.r >= 240;
                full += p == Pixel{0, 0, 255};
                EXPECT_LE(p.g, 1);
                EXPECT_LE(p.b, 1);
                if (p.r >= 241) {
                    EXPECT_TRUE(p.g == 0 && p.b == 0) << "body pixel at " << c << ", " << r;
                }
            }
        ASSERT_GT(total, 0);
        EXPECT_GT(full, 0);
        // The body is most of the shape; the rest is an anti-aliased rim
        // fading out to a dim red.
        EXPECT_GE(bright * 100, total * 55) << bright << " of " << total;
        // For a segment of 155 pixels the two limits allow 86 to 139 bright ones: enough for a
        // solid body, yet at least a tenth is left for the rim.
        EXPECT_LE(bright * 100, total * 90) << bright << " of " << total;
        EXPECT_LE(minRed, 40);
    }
}

TEST(SegmentArtwork, BaseCellIsDimRedUnderEveryLitBody) {
    REQUIRE_ARTWORK();
    // Counts how many pixels have each red value, to find the body colour as the most frequent
    // one.
    std::map<int, int> reds;
    int total = 0, minRed = 255;
    for (int r = 0; r < kCellH; ++r)
        for (int c = 0; c < kCellW; ++c) {
            const Pixel p = art().cell(kBaseCell, c, r);
            if (p.black())
                continue;
            ++total;
            ++reds[p.r];
            minRed = std::min(minRed, p.r);
            EXPECT_LE(p.r, 70) << "column " << c << ", row " << r;
            EXPECT_LE(p.g, 1) << "column " << c << ", row " << r;
            EXPECT_LE(p.b, 2) << "column " << c << ", row " << r;
        }
    // Must come before the search below: with no lit pixels the map would be empty and commonest
    // could not be dereferenced.
    ASSERT_GT(total, 0);
    // Compares the counts, not the red values that are the map's keys.
    const auto commonest = std::max_element(
        reds.begin(), reds.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
    EXPECT_EQ(commonest->first, 64);
    EXPECT_GE(commonest->second * 2, total) << "the body is most of the digit";
    EXPECT_LE(minRed, 3) << "edges fade out toward a red of 1";

    // Wherever a segment's body is full red, the base below it is the plain
    // body colour, so a dimmed segment reads 2, 0, 128 there.
    int bodies = 0;
    for (int k = 0; k < kSegments; ++k)
        for (int r = 0; r < kCellH; ++r)
            for (int c = 0; c < kCellW; ++c)
                if (art().cell(k, c, r) == Pixel{0, 0, 255}) {
                    ++bodies;
                    // The inner parentheses are needed because the preprocessor would otherwise
                    // split the macro's arguments at the commas inside the braces. The expected
                    // colour is blue 2, green 0, red 64.
                    EXPECT_EQ(art().cell(kBaseCell, c, r), (Pixel{2, 0, 64}))
                        << "segment " << k << " at column " << c << ", row " << r;
                }
    // Makes sure the loop above really compared something: full red pixels must make up at least
    // half of the digit.
    EXPECT_GE(bodies * 2, total);
}

// Centre of the lit bar along one row (or column), weighted by brightness,
// and how much of the bar the row crosses, in pixels.
struct Cut {
    // A line that meets no lit pixel gives 0 for both, so a centre of 0 means something only when
    // the thickness is above 0.
    double centre = 0, thickness = 0;
};

// Each pixel counts by its share of full red, which places the edges more finely than whole
// pixels. Reds of 51, 255 and 204 in columns 10 to 12 weigh 0.2, 1 and 0.8, so the thickness is 2
// and the centre 22.6 / 2 = 11.3.
Cut cutAcross(int k, int fixed, bool alongRow) {
    double sum = 0, moment = 0;
    const int n = alongRow ? kCellW : kCellH;
    for (int i = 0; i < n; ++i) {
        const Pixel p = alongRow ? art().cell(k, i, fixed) : art().cell(k, fixed, i);
        sum += p.r / 255.0;
        moment += i * p.r / 255.0;
    }
    return {sum > 0 ? moment / sum : 0, sum};
}

TEST(SegmentArtwork, VerticalBarsLeanTenDegreesToTheRight) {
    REQUIRE_ARTWORK();
    for (int k : {kB, kC, kE, kF}) {
        SCOPED_TRACE("segment " + std::to_string(k));
        const Box box = segmentBox(k);
        // Fit the bar's centre line over its straight middle part.
        std::vector<std::array<double, 2>> pts;
        // Leaves out five rows at each end, where the shape of the bar's tip would shift the
        // centre. Rows 6 to 30 leave rows 11 to 25, which is 15 points.
        for (int r = box.r0 + 5; r <= box.r1 - 5; ++r)
            pts.push_back({double(r), cutAcross(k, r, true).centre});
        // Also stops an empty segment before the divisions by the number of points.
        ASSERT_GE(pts.size(), 10u);
        double mr = 0, mc = 0;
        for (const auto& p : pts)
            mr += p[0], mc += p[1];
        mr /= pts.size();
        mc /= pts.size();
        // A least squares line with the row as the independent variable, because a nearly upright
        // bar has one centre for each row.
        double num = 0, den = 0;
        for (const auto& p : pts)
            num += (p[0] - mr) * (p[1] - mc), den += (p[0] - mr) * (p[0] - mr);
        const double slope = num / den; // columns per row downward
        // The tangent of ten degrees is about 0.176. The sign is negative because rows count
        // downward: a bar leaning right moves to lower columns as the row grows. Slopes from about
        // -0.206 to -0.146 pass.
        EXPECT_NEAR(slope, -std::tan(10.0 * std::acos(-1.0) / 180.0), 0.03);
    }
}

TEST(SegmentArtwork, BarsAreSevenPixelsThickAndHorizontalBarsEndInPoints) {
    REQUIRE_ARTWORK();
    // The decimal point is left out, as it is not a bar.
    for (int k : {kA, kB, kC, kD, kE, kF, kG}) {
        SCOPED_TRACE("segment " + std::to_string(k));
        const Box box = segmentBox(k);
        const bool vertical = k == kB || k == kC || k == kE || k == kF;
        // Across the middle of a vertical bar runs a row, across a horizontal
        // bar a column.
        const Cut mid = vertical ? cutAcross(k, (box.r0 + box.r1) / 2, true)
                                 : cutAcross(k, (box.c0 + box.c1) / 2, false);
        // The thickness is measured along the pixel grid, not at right angles to a leaning bar.
        EXPECT_NEAR(mid.thickness, 7.0, 0.75);
        if (!vertical) {
            // A pointed end covers less than half the thickness in its outermost column and is
            // still below full thickness two columns further in; a square end would fail this.
            EXPECT_LT(cutAcross(k, box.c0, false).thickness, mid.thickness / 2);
            EXPECT_LT(cutAcross(k, box.c1, false).thickness, mid.thickness / 2);
            EXPECT_LT(cutAcross(k, box.c0 + 2, false).thickness, mid.thickness);
            EXPECT_LT(cutAcross(k, box.c1 - 2, false).thickness, mid.thickness);
        }
    }
}

// ---------------------------------------------------------------------------
// Placement within the cell

struct Placement {
    int segment;
    Box cell, region; // columns c0-c1, rows r0-r1, pixel count
};

// Each box reads first column, last column, first row, last row, pixel count. For segment kA the
// lit shape spans columns 15 to 39 and rows 0 to 6 with 155 pixels, and its region in the map is a
// little wider.
const Placement kPlacements[] = {
    {kA, {15, 39, 0, 6, 155}, {12, 41, 0, 7, 210}},
    {kB, {34, 44, 6, 30, 170}, {33, 44, 6, 30, 243}},
    {kC, {29, 39, 35, 59, 170}, {28, 41, 36, 61, 254}},
    {kD, {4, 28, 58, 65, 172}, {3, 30, 57, 66, 239}},
    {kE, {0, 9, 35, 59, 168}, {0, 11, 35, 59, 221}},
    {kF, {5, 14, 6, 29, 162}, {3, 16, 4, 30, 267}},
    {kG, {10, 34, 29, 36, 174}, {9, 34, 28, 37, 235}},
    {kDp, {36, 43, 58, 69, 73}, {34, 44, 57, 69, 129}},
};

// Allows small changes in a redrawn picture: two pixels for each edge and a tenth of the count.
// The tenth is a whole-number division, so 155 pixels allow 15 either way, 140 to 170.
void expectNear(const Box& got, const Box& want) {
    EXPECT_NEAR(got.c0, want.c0, 2) << "first column";
    EXPECT_NEAR(got.c1, want.c1, 2) << "last column";
    EXPECT_NEAR(got.r0, want.r0, 2) << "first row";
    EXPECT_NEAR(got.r1, want.r1, 2) << "last row";
    EXPECT_NEAR(got.count, want.count, want.count / 10) << "pixels";
}

// Compares both pictures with the same table, so the sheet and the map cannot drift apart together
// without a failure.
TEST(SegmentArtwork, SegmentsAndRegionsLieWhereTheDigitPutsThem) {
    REQUIRE_ARTWORK();
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE("segment " + std::to_string(p.segment));
        {
            SCOPED_TRACE("sheet cell");
            expectNear(segmentBox(p.segment), p.cell);
        }
        {
            SCOPED_TRACE("map region");
            expectNear(regionBox(p.segment), p.region);
        }
    }
    // The digit uses the whole width of its cell.
    EXPECT_EQ(segmentBox(kE).c0, 0);
    // These edges are checked exactly, since the tolerance of two in expectNear would accept a
    // digit that stops short of the cell's border.
    EXPECT_EQ(segmentBox(kB).c1, kCellW - 1);
    EXPECT_EQ(regionBox(kDp).c1, kCellW - 1);
    const Box whole = segmentBox(kBaseCell);
    EXPECT_EQ(whole.c0, 0);
    EXPECT_EQ(whole.c1, kCellW - 1);
    EXPECT_EQ(whole.r0, 0);
    EXPECT_EQ(whole.r1, kCellH - 1);
}

// ---------------------------------------------------------------------------
// Window icon

TEST(SegmentArtwork, IconShowsARedShapeOnAPlainBackground) {
    REQUIRE_ARTWORK();
    const Picture& icon = art().icon;
    // Loading checks only the icon's colour depth, so its size has to be settled before the fixed
    // loops over 32 by 32 pixels.
    ASSERT_EQ(icon.info.width, 32);
    ASSERT_EQ(icon.info.height, 32);
    // The top left corner stands for the background; the other three must have exactly its colour.
    const Pixel corner = icon.pixel(0, 0);
    for (auto [x, y] : {std::array<int, 2>{31, 0}, {0, 31}, {31, 31}})
        EXPECT_EQ(icon.pixel(x, y), corner) << "corner " << x << ", " << y;
    int red = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            const Pixel p = icon.pixel(c, r);
            // Red has to be strong and also clearly ahead of the other two colours. Red 200 with
            // green and blue 40 counts, whereas white does not, as its three values are equal.
            red += p.r >= 150 && p.r > p.g + 80 && p.r > p.b + 80;
        }
    // A quarter of the icon's 1024 pixels, so at least 256 must be red.
    EXPECT_GE(red, 32 * 32 / 4) << "the telephone is red";
}

} // namespace
