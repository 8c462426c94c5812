// The desktop's scale on X11: the Xft.dpi resource, read before the toolkit
// starts, so that the toolkit starts at the window's scale.
#include "platform/qt/DesktopScale.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>

#include <xcb/xcb.h>

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

// A resource line is "name:value"; the last line that names Xft.dpi wins,
// as it does when the server's resources are loaded.
TDesktopScale ScaleOfResources(std::string_view resources) {
    TDesktopScale found;
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || Trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        const std::string_view value = Trimmed(line.substr(colon + 1));
        double dpi = 0;
        const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        found = error == std::errc() && rest == value.data() + value.size() && dpi > 0
                    ? TDesktopScale(dpi / 96)
                    : std::nullopt;
    }
    return found;
}

TDesktopScale X11DesktopScale() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> closing(connection,
                                                                                 xcb_disconnect);
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem; ++i)
        xcb_screen_next(&screen);
    if (!screen.rem)
        return std::nullopt;
    // The resources are text of a few kilobytes; 1 MiB is more than any holds.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, screen.data->root, XCB_ATOM_RESOURCE_MANAGER,
                         XCB_ATOM_STRING, 0, (1u << 20) / 4);
    const std::unique_ptr<xcb_get_property_reply_t, void (*)(void*)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), std::free);
    if (!reply || reply->format != 8)
        return std::nullopt;
    return ScaleOfResources(
        std::string_view(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         size_t(xcb_get_property_value_length(reply.get()))));
}
