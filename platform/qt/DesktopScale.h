#pragma once

// The scale the desktop asks for, as the X server tells programs: the
// resource Xft.dpi (192 at 200 %), which desktops set for every program.

#include <string_view>

#include "platform/Scale.h"

// Xft.dpi of the X server's resources (its root window's RESOURCE_MANAGER)
// over 96; nothing when it sets none or no X server answers.
TDesktopScale X11DesktopScale();

// Xft.dpi over 96 in the resources' text ("Xft.dpi:\t192\n..."), nothing
// when they hold no such line or no positive number in it.
TDesktopScale ScaleOfResources(std::string_view resources);
