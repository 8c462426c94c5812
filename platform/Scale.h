// How a design pixel meets the screen. Every position and size the program
// gives is in design pixels, as laid out at 96 pixels per inch. On a desktop
// set to a larger scale the window is drawn at a whole factor of that: each
// design pixel becomes a square block of native pixels, never a fraction of
// one, so the display's segments stay sharp and a click maps back to the
// design pixel it fell in.
#pragma once

#include <optional>

// The scale a desktop asks for, over 96 pixels per inch (2.0 at 200 %, a
// resolution setting of 192); nothing where the desktop sets none.
using TDesktopScale = std::optional<double>;

// The most a window is enlarged: no screen needs more, and a wild setting
// must not make a window no memory can hold.
constexpr int kMostScale = 8;

// The factor the window is drawn at: the largest whole number not above the
// desktop's scale (150 % stays 1, 250 % is 2), at least 1 and at most
// kMostScale; 1 where the desktop sets nothing or nothing sensible.
int WholeScale(TDesktopScale desktop);

// Whether a program enlarges itself, at WholeScale, on a system that would
// otherwise enlarge it as a picture (Windows, for a program unaware of the
// screen's resolution): only where the desktop's scale is whole and above 1.
// Elsewhere the system's enlargement is kept, as a whole factor below the
// desktop's would leave the window smaller than the user asked for.
bool DrawsOwnScale(TDesktopScale desktop);

// Design pixels to native ones and back, at a whole factor.
struct TScale {
    int Factor = 1;
    int Native(int design) const { return design * Factor; }
    // The design pixel a native one lies in, also left of or above the
    // origin (a drag that leaves the control).
    int Design(int native) const {
        return native >= 0 ? native / Factor : -((-native + Factor - 1) / Factor);
    }
};
