#include "desk/deskplacement.h"

DeskPlacement CorrectPlacement(DeskPlacement p, int w, int h)
{
    if (p.left <= 0 || p.left > w)
        p.left = w / 2;
    if (p.top <= 0 || p.top > h)
        p.top = h / 2;
    if (p.width > w || p.width < kMinWindowSize)
        p.width = w / 2;
    if (p.height > h || p.height < kMinWindowSize)
        p.height = h / 2;
    return p;
}

QSize FullViewSize(const QRect &workArea, const QRect &taskbar)
{
    return QSize(taskbar.width(), workArea.height() - taskbar.height());
}
