#include "calendar/calendarlayout.h"

#include "calendar/dategrid.h"

#include <cmath>

namespace {

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

// The title band of both views: year and month buttons around the title box.
void LayoutTitleBand(CalendarViewState &s, int w, int h)
{
    const int top = h / 4;
    const int buttonBottom = h / 4 + h / 2;
    s.prevYear = {w, top, (3 * w) / 2, buttonBottom};
    s.prevMonth = {(3 * w) / 2, top, 2 * w, buttonBottom};
    s.titleBox = {2 * w, top, Trunc(2.5 * w + 2 * w), h / 4 + (4 * h) / 7};
    s.nextMonth = {Trunc(4.5 * w), top, 5 * w, buttonBottom};
    s.nextYear = {5 * w, top, Trunc(5.5 * w), buttonBottom};
}

} // namespace

FontBox LayoutNormalRegions(CalendarViewState &s)
{
    const int w = s.windowWidth / 8;
    const int h = Trunc(s.windowHeight / 9.5);
    s.unitWidth = w;
    s.unitHeight = h;
    s.dragHandle = {0, 0, w, h};
    s.collapseToggle = {0, h, w, 2 * h};
    LayoutTitleBand(s, w, h);
    // Reaches a quarter unit into the weekday row.
    s.todayButton = {Trunc(5.5 * w), Trunc(0.25 * h), 7 * w, h + h / 4};
    s.fullViewButton = {7 * w, 0, 8 * w, h};
    s.reminderLines[0] = {w, 8 * h, 8 * w, Trunc(8.5 * h)};
    s.reminderLines[1] = {w, Trunc(8.5 * h), 8 * w, 9 * h};
    s.reminderLines[2] = {w, 9 * h, 8 * w, Trunc(9.5 * h)};
    s.resizeGrip = {0, 7 * h, w, 8 * h};
    return {w / 2, h / 2};
}

FontBox LayoutFullRegions(CalendarViewState &s)
{
    const int w = Trunc(s.fullWidth / 7.0);
    const int h = Trunc(s.fullHeight * 0.125);
    s.unitWidth = w;
    s.unitHeight = h;
    LayoutTitleBand(s, w, h);
    s.todayButton = {Trunc(5.5 * w), h / 4, Trunc(6.5 * w), h / 4 + h / 2};
    s.restoreButton = {Trunc(6.5 * w), 0, 7 * w, h / 2};
    return {Trunc(s.fullWidth * 0.125 * 0.25) / 2, Trunc(s.fullHeight / 9.0 / 3.0) / 2};
}

int FitDayFontSize(FontBox box, const std::function<QSizeF(int pixelSize)> &measure)
{
    for (int s = 0; s <= 99; ++s) {
        const QSizeF size = s == 0 ? QSizeF(0, 0) : measure(s);
        const bool fits = box.width >= size.width() && box.height >= size.height();
        if (!fits)
            return s - 1; // -1 when even trial 0 does not fit
    }
    return 99;
}

QRect CompositionTarget(const CalendarViewState &s)
{
    if (s.fullView)
        return QRect(0, 0, s.fullWidth, s.fullHeight);
    return QRect(s.windowLeft, s.windowTop, 8 * s.unitWidth, Trunc(9.5 * s.unitHeight));
}

RegionRect DayCellRect(const CalendarViewState &s, int index)
{
    const int w = s.unitWidth, h = s.unitHeight;
    const int col = index % 7, row = index / 7;
    const int x = (s.fullView ? col : col + 1) * w;
    const int y = (row + 2) * h;
    return {x, y, x + w, y + h};
}

RegionRect HeaderCellRect(const CalendarViewState &s, int j)
{
    const int w = s.unitWidth, h = s.unitHeight;
    const int x = (s.fullView ? j : j + 1) * w;
    return {x, h, x + w, 2 * h};
}

int DayCellAt(const CalendarViewState &s, QPoint p)
{
    const int w = s.unitWidth, h = s.unitHeight;
    if (w <= 0 || h <= 0)
        return -1;
    const int col = p.x() / w - (s.fullView ? 0 : 1);
    const int row = p.y() / h - 2;
    if (p.x() < 0 || p.y() < 0 || col < 0 || col > 6 || row < 0 || row > 5)
        return -1;
    return row * 7 + col;
}
