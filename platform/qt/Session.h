#pragma once

// The desktop session the program joins, settled before the toolkit starts.

// Gives the toolkit the desktop file name `applicationId` (which the menu
// entry, the AppStream metadata and the launcher icons share) and picks its display platform:
// on a Wayland session with an X server beside it (XWayland: DISPLAY and
// WAYLAND_DISPLAY both set) the X11 platform first, as only there does the
// program place its window centred and keep the compositor from offering to
// maximise it, and Wayland itself as the fallback; on Wayland alone Wayland.
// A platform the user names in QT_QPA_PLATFORM is left as it is. Must run
// before the application object of the toolkit exists.
void PrepareDesktopSession(const char* applicationId);

// The platform list PrepareDesktopSession chooses for these values of
// QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY (nullptr: not set); an empty
// result leaves the toolkit's own choice.
const char* ChooseDisplayPlatform(const char* platform, const char* waylandDisplay,
                                  const char* x11Display);
