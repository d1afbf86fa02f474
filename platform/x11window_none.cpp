#include "platform/x11window.h"

// Platforms without X11: windows have no taskbar and pager states to set, and their frames are
// known through Qt alone.
void PrepareDeskWindow(QWidget *) {}

bool HasSkipTaskbarState(QWidget *)
{
    return false;
}

void PreparePopupWindow(QWidget *) {}

std::optional<QMargins> AnnouncedFrameMargins(const QWidget *)
{
    return std::nullopt;
}

void WatchFrameMargins(QWidget *, std::function<void()>) {}
