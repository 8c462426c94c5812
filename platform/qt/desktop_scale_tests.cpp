// The desktop's scale as an X server's resources tell it (Xft.dpi).
#include <gtest/gtest.h>

#include "platform/qt/DesktopScale.h"

namespace {

struct ResourcesCase {
    const char* what;
    const char* resources;
    // std::nullopt means that the text gives no usable setting, which is not the same as a scale
    // of 1.0.
    TDesktopScale scale;
};

// The expected scale is the number divided by 96: 144 gives 1.5 and 288 gives 3.0. When the name
// stands twice, 96 and then 192, the later one wins and gives 2.0.
const ResourcesCase kResourcesCases[] = {
    {"200 %", "Xft.dpi:\t192\n", 2.0},
    {"150 % among other resources",
     "Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5},
    {"no line end", "Xft.dpi:\t96", 1.0},
    {"spaces and a carriage return", "  Xft.dpi :  288 \r\n", 3.0},
    {"a fraction", "Xft.dpi:\t120.5\n", 120.5 / 96},
    {"the last setting counts", "Xft.dpi:\t96\nXft.dpi:\t192\n", 2.0},
    {"nothing set", "", std::nullopt},
    {"other resources only", "Xcursor.size:\t24\n", std::nullopt},
    {"another resource ending in dpi", "Xfoo.dpi:\t192\n", std::nullopt},
    {"a name that only begins alike", "Xft.dpiX:\t192\n", std::nullopt},
    {"no number", "Xft.dpi:\thigh\n", std::nullopt},
    {"a number with words after it", "Xft.dpi:\t192 dpi\n", std::nullopt},
    {"zero", "Xft.dpi:\t0\n", std::nullopt},
    {"negative", "Xft.dpi:\t-192\n", std::nullopt},
    {"empty value", "Xft.dpi:\n", std::nullopt},
};

TEST(DesktopScale, XftDpiOfTheResourcesOver96) {
    for (const ResourcesCase& t : kResourcesCases) {
        SCOPED_TRACE(t.what);
        // The comparison has no tolerance, so the fraction's row holds the quotient 120.5 / 96
        // itself and no rounded decimal.
        EXPECT_EQ(ScaleOfResources(t.resources), t.scale);
    }
}

} // namespace
