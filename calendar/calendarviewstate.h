#pragma once

#include <QPoint>
#include <QtGlobal>

// A rectangle of the calendar image in client pixels. It contains a point when
// left <= x < right and top <= y < bottom.
struct RegionRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool Contains(int x, int y) const { return left <= x && x < right && top <= y && y < bottom; }
    bool Contains(QPoint p) const { return Contains(p.x(), p.y()); }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const RegionRect &, const RegionRect &) = default;
};

// The marker of "no day selected".
inline constexpr quint16 NoDay = 0xFFFF;

// The floor of the normal view's window width and height, in pixels. A stored size below it is
// corrected at start-up, 150 itself is kept (CorrectPlacement); a resize step that would bring
// either size down to it is dropped, so a resize stops at 151 (ResizeStep).
inline constexpr int kMinWindowSize = 150;

// The calendar's view state, part of the desk window and living as long as it.
struct CalendarViewState
{
    quint16 year = 1970;  // displayed year (today's, set by the desk window)
    quint16 month = 1;    // displayed month 1..12
    quint16 day = 1;      // selected day of the displayed month, or NoDay
    bool fullView = false;
    bool expanded = true;
    bool resizing = false;
    int unitWidth = 60;   // W: one column unit, pixels
    int unitHeight = 50;  // H: one row unit, pixels
    int fontSize = 20;    // S: every calendar font takes S or a size derived from it, in points
    int windowLeft = 0;   // placement of the normal view, screen pixels
    int windowTop = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    int fullWidth = 0;    // size of the full view
    int fullHeight = 0;
    quint32 lineRotation = 1; // start offset of the bottom lines beyond three reminders
    QPoint resizeAnchor;      // last cursor position of a resize drag, screen pixels

    // Region rectangles; a layout that does not recompute a region leaves it as it was.
    RegionRect dragHandle;
    RegionRect collapseToggle;
    RegionRect prevYear;
    RegionRect prevMonth;
    RegionRect titleBox;
    RegionRect nextMonth;
    RegionRect nextYear;
    RegionRect todayButton;
    RegionRect fullViewButton;
    RegionRect restoreButton;
    RegionRect reminderLines[3];
    RegionRect resizeGrip;
};
