#pragma once

// Chooses the window system the program talks to; call it before the QApplication is made. In
// a Wayland session that also offers X11 (XWayland), X11: only there can a window place itself
// where the settings say. A platform the user chose (QT_QPA_PLATFORM) stands. Does nothing on
// systems with a single window system.
void ChooseDisplayPlatform();
