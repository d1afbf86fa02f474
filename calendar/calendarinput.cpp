#include "calendar/calendarinput.h"

#include "calendar/calendarlayout.h"
#include "calendar/monthreminders.h"
#include "calendar/remindertext.h"

namespace {

constexpr int kFirstShownYear = 1900;
constexpr int kLastShownYear = 2099;

// Collapsed, the normal view draws only the drag handle and the collapse toggle.
bool Hidden(const CalendarViewState &s, QPoint p)
{
    return !s.fullView && !s.expanded && !s.dragHandle.Contains(p) && !s.collapseToggle.Contains(p);
}

// Year arithmetic runs in int so that stepping below year 0 or past 65535 cannot wrap before the
// clamp sees it.
void ShowMonth(CalendarViewState &s, int year, int month)
{
    if (year < kFirstShownYear) {
        year = kFirstShownYear;
        month = 1;
    } else if (year > kLastShownYear) {
        year = kLastShownYear;
        month = 12;
    }
    s.year = quint16(year);
    s.month = quint16(month);
    s.day = NoDay;
}

void Select(CalendarViewState &s, CalendarDate date)
{
    s.year = date.year;
    s.month = date.month;
    s.day = date.day;
}

int ReminderLineAt(const CalendarViewState &s, QPoint p)
{
    for (int k = 0; k < 3; ++k) {
        if (s.reminderLines[k].Contains(p))
            return k;
    }
    return -1;
}

// Selects the day cell under p; false when p lies in no cell.
bool SelectCellAt(CalendarViewState &s, QPoint p)
{
    const int cell = DayCellAt(s, p);
    if (cell < 0)
        return false;
    Select(s, CellDate(s.year, s.month, cell));
    return true;
}

} // namespace

LeftDownResult HandleLeftDown(CalendarViewState &s, const MonthReminders &month, QPoint pt,
                              QPoint screenPt, CalendarDate today)
{
    using A = LeftDownAction;
    if (Hidden(s, pt))
        return {A::None};
    if (s.dragHandle.Contains(pt))
        return {A::StartMove};
    if (s.collapseToggle.Contains(pt)) {
        s.expanded = !s.expanded;
        return {A::Redraw};
    }
    if (s.prevMonth.Contains(pt)) {
        if (s.month <= 1)
            ShowMonth(s, s.year - 1, 12);
        else
            ShowMonth(s, s.year, s.month - 1);
        return {A::Redraw};
    }
    if (s.prevYear.Contains(pt)) {
        ShowMonth(s, s.year - 1, s.month);
        return {A::Redraw};
    }
    if (s.nextMonth.Contains(pt)) {
        if (s.month >= 12)
            ShowMonth(s, s.year + 1, 1);
        else
            ShowMonth(s, s.year, s.month + 1);
        return {A::Redraw};
    }
    if (s.nextYear.Contains(pt)) {
        ShowMonth(s, s.year + 1, s.month);
        return {A::Redraw};
    }
    if (s.fullViewButton.Contains(pt)) {
        s.fullView = true;
        return {A::EnterFullView};
    }
    if (s.restoreButton.Contains(pt)) {
        s.fullView = false;
        return {A::LeaveFullView};
    }
    if (s.todayButton.Contains(pt)) {
        Select(s, today);
        return {A::Redraw};
    }
    if (s.fullView)
        return {SelectCellAt(s, pt) ? A::Redraw : A::None};

    if (s.resizeGrip.Contains(pt)) {
        s.resizing = true;
        s.resizeAnchor = screenPt;
        return {A::StartResize};
    }
    if (const int line = ReminderLineAt(s, pt); line >= 0) {
        const auto index = ReminderLineItem(line, month.Today().size(), s.lineRotation);
        if (!index)
            return {A::None};
        return {A::OpenReminder, int(*index)};
    }
    return {SelectCellAt(s, pt) ? A::Redraw : A::None};
}

bool ResizeStep(CalendarViewState &s, QPoint screenPt)
{
    if (!s.resizing)
        return false;
    const int dx = screenPt.x() - s.resizeAnchor.x();
    const int dy = screenPt.y() - s.resizeAnchor.y();
    s.resizeAnchor = screenPt;
    const int newHeight = s.windowHeight + dy;
    if (newHeight > kMinWindowSize) {
        const int newWidth = s.windowWidth - dx;
        if (newWidth > kMinWindowSize) {
            s.windowLeft += dx;
            s.windowWidth = newWidth;
            s.windowHeight = newHeight;
        }
    }
    return true;
}

bool HandleLeftUp(CalendarViewState &s)
{
    if (!s.resizing)
        return false;
    s.resizing = false;
    return true;
}

MenuVariant HandleRightDown(CalendarViewState &s, QPoint pt)
{
    if (Hidden(s, pt))
        return MenuVariant::None;
    if (!s.fullView && s.dragHandle.Contains(pt))
        return MenuVariant::WithoutAddQuery;
    const int cell = DayCellAt(s, pt);
    if (cell < 0)
        return MenuVariant::None;
    const CalendarDate date = CellDate(s.year, s.month, cell);
    if (date.month != s.month)
        return MenuVariant::None;
    Select(s, date);
    return s.fullView ? MenuVariant::Full : MenuVariant::Day;
}

CursorShape CursorAt(const CalendarViewState &s, QPoint pt)
{
    if (Hidden(s, pt))
        return CursorShape::Default;
    if (s.titleBox.Contains(pt))
        return CursorShape::Default;
    if (s.resizeGrip.Contains(pt))
        return CursorShape::ResizeNeSw;
    if (s.dragHandle.Contains(pt))
        return CursorShape::Move;
    for (int j = 0; j < 7; ++j) {
        if (HeaderCellRect(s, j).Contains(pt))
            return CursorShape::Default;
    }
    return CursorShape::Hand;
}

bool HoverNeedsRedraw(const CalendarViewState &s, QPoint pt)
{
    if (Hidden(s, pt))
        return false;
    return s.resizeGrip.Contains(pt) || ReminderLineAt(s, pt) >= 0 || s.todayButton.Contains(pt);
}

bool InDragHandle(const CalendarViewState &s, QPoint pt)
{
    return s.dragHandle.Contains(pt);
}

bool InReminderLine(const CalendarViewState &s, QPoint pt)
{
    return ReminderLineAt(s, pt) >= 0;
}
