// The window's scale: the whole factor a desktop's setting gives, whether a
// program enlarges itself where the system would, and design pixels mapped
// to native ones and back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Scale.h"

namespace {

struct ScaleCase {
    const char* what;
    TDesktopScale desktop;
    int whole;          // the factor the window is drawn at
    bool drawsOwnScale; // where the system would enlarge the program itself
};

constexpr double kInf = std::numeric_limits<double>::infinity();

const ScaleCase kScaleCases[] = {
    {"nothing set", std::nullopt, 1, false},
    {"100 %", 1.0, 1, false},
    {"125 %", 1.25, 1, false},
    {"150 %", 1.5, 1, false},
    {"175 %", 1.75, 1, false},
    {"200 %", 2.0, 2, true},
    {"250 %", 2.5, 2, false},
    {"300 %", 3.0, 3, true},
    {"192 dpi", 192 / 96.0, 2, true},
    {"288 dpi", 288 / 96.0, 3, true},
    {"a hair below 200 %", 191.9999999 / 96.0, 2, true},
    {"just below 200 %", 191.0 / 96.0, 1, false},
    {"below 100 %", 0.75, 1, false},
    {"zero", 0.0, 1, false},
    {"negative", -2.0, 1, false},
    {"not a number", std::nan(""), 1, false},
    {"infinite", kInf, 1, false},
    {"the most", double(kMostScale), kMostScale, true},
    {"beyond the most", 100.0, kMostScale, false},
};

TEST(Scale, TheDesktopsSettingGivesTheLargestWholeFactorNotAboveIt) {
    for (const ScaleCase& t : kScaleCases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(WholeScale(t.desktop), t.whole);
        EXPECT_EQ(DrawsOwnScale(t.desktop), t.drawsOwnScale);
    }
}

TEST(Scale, ANativePixelMapsBackToTheDesignPixelItLiesIn) {
    struct Case {
        int factor, native, design;
    };
    const Case cases[] = {
        {1, 0, 0},   {1, 5, 5},   {1, -5, -5}, {2, 0, 0},   {2, 1, 0},  {2, 2, 1},
        {2, 3, 1},   {2, -1, -1}, {2, -2, -1}, {2, -3, -2}, {3, 5, 1},  {3, 6, 2},
        {3, -1, -1}, {3, -3, -1}, {3, -4, -2}, {2, 1341, 670},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", native " << c.native);
        const TScale scale{c.factor};
        EXPECT_EQ(scale.Design(c.native), c.design);
        // Every native pixel of a design pixel's block maps back to it.
        EXPECT_LE(scale.Native(c.design), c.native);
        EXPECT_GT(scale.Native(c.design + 1), c.native);
    }
}

} // namespace
