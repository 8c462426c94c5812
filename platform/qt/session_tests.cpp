// Which display platform the program asks the toolkit for, by session.
#include <gtest/gtest.h>

#include <string>

#include "platform/qt/Session.h"

namespace {

// A nullptr is a variable that is not set, "" one that is set to nothing. The rows hold both, as
// the choice has to come out the same for them.
struct SessionCase {
    const char* what;
    const char* platform; // QT_QPA_PLATFORM
    const char* wayland;  // WAYLAND_DISPLAY
    const char* x11;      // DISPLAY
    const char* chosen;   // "" leaves the toolkit's own choice
};

constexpr SessionCase kSessionCases[] = {
    {"X11 desktop", nullptr, nullptr, ":0", ""},
    {"Wayland with XWayland", nullptr, "wayland-0", ":0", "xcb;wayland"},
    {"Wayland alone", nullptr, "wayland-0", nullptr, "wayland"},
    {"Wayland, DISPLAY empty", nullptr, "wayland-0", "", "wayland"},
    {"WAYLAND_DISPLAY empty", nullptr, "", ":0", ""},
    {"no display at all", nullptr, nullptr, nullptr, ""},
    {"user's platform on Wayland", "wayland", "wayland-0", ":0", ""},
    {"user's platform offscreen", "offscreen", "wayland-0", nullptr, ""},
    {"empty QT_QPA_PLATFORM is no choice", "", "wayland-0", ":1", "xcb;wayland"},
};

TEST(Session, PlatformFollowsTheDisplaysOfTheSession) {
    for (const SessionCase& t : kSessionCases) {
        SCOPED_TRACE(t.what);
        // Wrapped in std::string so that the characters are compared; two plain pointers would be
        // compared by address, and equal texts could then count as different.
        EXPECT_EQ(std::string(ChooseDisplayPlatform(t.platform, t.wayland, t.x11)), t.chosen);
    }
}

} // namespace
