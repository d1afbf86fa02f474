#include "platform/x11window.h"

// Platforms without X11: windows have no taskbar and pager states to set.
void PrepareDeskWindow(QWidget *) {}

bool HasSkipTaskbarState(QWidget *)
{
    return false;
}
