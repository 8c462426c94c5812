// The one rule of the window's scale (platform/Scale.h).
#include "platform/Scale.h"

#include <cmath>

namespace {

// A scale told in dots per inch comes as a fraction of 96: 192 / 96 must
// count as 2 even where the division is a hair below.
constexpr double kSlack = 1e-6;

bool Sensible(TDesktopScale desktop) {
    return desktop && std::isfinite(*desktop) && *desktop > 0;
}

} // namespace

int WholeScale(TDesktopScale desktop) {
    if (!Sensible(desktop))
        return 1;
    if (*desktop >= kMostScale)
        return kMostScale;
    const int whole = static_cast<int>(std::floor(*desktop + kSlack));
    return whole < 1 ? 1 : whole;
}

bool DrawsOwnScale(TDesktopScale desktop) {
    if (!Sensible(desktop))
        return false;
    const int whole = WholeScale(desktop);
    return whole > 1 && std::fabs(*desktop - whole) < kSlack;
}
