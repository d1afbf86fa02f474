#include "platform/screenareas.h"

std::optional<QRect> BottomPanel(const ScreenAreas &areas)
{
    // QRect::bottom() is the last row inside; the panel starts on the row after the work area.
    const int workEnd = areas.workArea.y() + areas.workArea.height();
    const int screenEnd = areas.geometry.y() + areas.geometry.height();
    if (workEnd >= screenEnd)
        return std::nullopt;
    return QRect(areas.geometry.x(), workEnd, areas.geometry.width(), screenEnd - workEnd);
}

QRect TaskbarRect(const ScreenAreas &areas)
{
    if (const auto panel = BottomPanel(areas))
        return *panel;
    const int w = areas.workArea.width();
    const int h = areas.workArea.height();
    return QRect(0, h - 30, w, 30);
}
