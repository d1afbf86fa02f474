#include "platform/x11window.h"

#include <QWidget>
#include <QWindow>

// Platforms without X11: windows have no taskbar and pager states to set, their frames are known
// through Qt alone, and the window system blends see-through windows itself.
void PrepareDeskWindow(QWidget *) {}

bool HasSkipTaskbarState(QWidget *)
{
    return false;
}

void PreparePopupWindow(QWidget *) {}

void PrepareDialogWindow(QWidget *) {}

bool StartWindowManagerMove(QWidget *window, QPoint)
{
    QWindow *handle = window ? window->windowHandle() : nullptr;
    return handle && handle->startSystemMove();
}

std::optional<QPoint> WindowPositionNow(QWidget *)
{
    return std::nullopt;
}

std::optional<DesktopBackdrop> CurrentDesktopBackdrop()
{
    return std::nullopt;
}

void WatchDesktopBackdrop(QWidget *, std::function<void()>) {}

std::optional<QMargins> AnnouncedFrameMargins(const QWidget *)
{
    return std::nullopt;
}

void WatchFrameMargins(QWidget *, std::function<void()>) {}
