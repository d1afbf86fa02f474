#pragma once

class QWidget;

// Marks a top-level window, created but not yet mapped, as one that the taskbar and the pager
// leave out (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER on X11). Does nothing on other
// platforms.
void PrepareDeskWindow(QWidget *window);

// Whether the window manager has the given _NET_WM_STATE atoms on the window (for tests;
// false off X11).
bool HasSkipTaskbarState(QWidget *window);
