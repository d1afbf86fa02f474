#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QWidget;

// Marks a top-level window, created but not yet mapped, as one that the taskbar and the pager
// leave out (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER on X11). Does nothing on other
// platforms.
void PrepareDeskWindow(QWidget *window);

// Whether the window manager has the given _NET_WM_STATE atoms on the window (for tests;
// false off X11).
bool HasSkipTaskbarState(QWidget *window);

// Asks the window manager to offer nothing that puts a top-level window away, for a window
// created but not yet mapped: Motif hints that allow moving only (no minimise, maximise, resize
// or close; border, title bar and window menu kept), and the window type "toolbar" ahead of
// "utility", because some window managers go by the type alone for the minimise button. A
// window manager may still grant more; the window's owner restores what it finds minimised.
// Does nothing on other platforms.
void PreparePopupWindow(QWidget *window);

// The widths of the window manager's frame around a top-level window (title bar included), as
// the window manager announced them (_NET_FRAME_EXTENTS on X11). Nothing until it has, and on
// other platforms. The announcement may come only after the window is mapped.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget *window);

// Calls changed whenever the window manager announces a new frame for window, queued to the
// window's thread, until window is destroyed. Does nothing on other platforms.
void WatchFrameMargins(QWidget *window, std::function<void()> changed);
