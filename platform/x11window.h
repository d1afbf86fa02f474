#pragma once

#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRgb>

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

// Asks the window manager to offer nothing that puts a dialog away or enlarges it, for a dialog
// created but not yet mapped, with all its window flags set (changing them afterwards makes the
// window anew, without these): Motif hints that allow moving and closing only (no minimise,
// maximise or resize; border, title bar and window menu kept), and the window type "toolbar"
// ahead of "dialog", for the window managers that go by the type alone for the minimise button.
// Does nothing on other platforms.
void PrepareDialogWindow(QWidget *dialog);

// Hands the move of a top-level window to the window manager, as a move by the left button
// pressed at pressPos (screen coordinates) and held since: the window follows the pointer by how
// far it gets from there, and the window manager ends the move when the button goes up
// (_NET_WM_MOVERESIZE on X11). False, and nothing asked, where the button is up already (even if
// its release has not reached the program yet: the window manager would go on moving with no
// button to end it) and where the window manager offers no such move. On other platforms Qt's
// own system move.
bool StartWindowManagerMove(QWidget *window, QPoint pressPos);

// Where a top-level window's top left corner stands on the screen now, as the X server has it:
// ahead of what the window manager told the program, which may be only when its move ends. One
// round trip. Nothing on other platforms.
std::optional<QPoint> WindowPositionNow(QWidget *window);

// What the desktop shows where no window covers it, for a window that draws it under its own
// half-transparent pixels where no compositing manager blends them with what lies beneath.
struct DesktopBackdrop
{
    // The root window's background picture (_XROOTPMAP_ID, or ESETROOT_PMAP_ID as some
    // wallpaper setters leave it), in device pixels from the root window's origin, covering the
    // whole root window: a smaller picture is tiled over it, as the X server shows it. Null
    // where the root window has no picture.
    QImage picture;
    // Without a picture: the root window's colour, opaque.
    QRgb colour = qRgb(0, 0, 0);
};

// The desktop under the windows, where no compositing manager runs (no owner of the
// _NET_WM_CM_S<screen> selection); nothing while one runs, and on other platforms, where the
// window system blends itself. Asked of the X server once and kept; asked again only after the
// compositing manager started or stopped or the root window announced a new picture (the
// properties above, or _XSETROOT_ID), so a call costs nothing between changes. A colour set
// without such an announcement shows only after the next one. The picture kept takes four bytes
// a pixel of the root window (8 MB at 1920 x 1080); none is kept while a compositing manager
// runs.
std::optional<DesktopBackdrop> CurrentDesktopBackdrop();

// Calls changed whenever what CurrentDesktopBackdrop gives may have changed (a compositing
// manager started or stopped, a new wallpaper), queued to the window's thread, until window is
// destroyed. Does nothing on other platforms.
void WatchDesktopBackdrop(QWidget *window, std::function<void()> changed);

// The widths of the window manager's frame around a top-level window (title bar included), as
// the window manager announced them (_NET_FRAME_EXTENTS on X11). Nothing until it has, and on
// other platforms. The announcement may come only after the window is mapped.
std::optional<QMargins> AnnouncedFrameMargins(const QWidget *window);

// Calls changed whenever the window manager announces a new frame for window, queued to the
// window's thread, until window is destroyed. Does nothing on other platforms.
void WatchFrameMargins(QWidget *window, std::function<void()> changed);
