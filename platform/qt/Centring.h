// Centring a top-level window on its screen, frame included.
#pragma once

class QWidget;

// Places the window, frame included, in the middle of its screen. Before a
// window manager has framed the window its frame is the client area.
void CentreOnDesktop(QWidget* w);

// Centres the shown window once more when a window manager has framed it,
// on the X11 event that makes the frame known, however late it comes. With
// no window manager, or where the program cannot place its window
// (Wayland), nothing happens.
void CentreAgainWhenFramed(QWidget* w);
