#pragma once

#include "calendar/calendarviewstate.h"
#include "calendar/dategrid.h"

#include <QPoint>

class MonthReminders;

// The calendar's mouse rules: what a press, a move, a release or a hover at a client point does
// to the view state, and what the desk window must do afterwards. The desk window owns the
// window-system side (moving, capturing, menus, cursors, the editor, the settings file); these
// functions only decide.
//
// Points are client pixels of the desk window unless named screen points. The regions are the
// rectangles of the state as they stand: the full layout leaves the drag handle, the collapse
// toggle, the full-view button, the reminder lines and the resize grip where the last normal
// layout put them, and the rules below still consult them in the full view where they say so.
//
// While the normal view is collapsed only the drag handle and the collapse toggle are drawn; the
// rest of the window is fully transparent and takes no input, so every rule here treats a point
// elsewhere as hitting nothing.

enum class LeftDownAction {
    None,          // nothing was hit; the state is unchanged
    StartMove,     // drag handle: run the interactive move, then store the window's left and top
                   // in windowLeft and windowTop and write "Left" and "Top"; no recomposition
    Redraw,        // the state changed: recompose
    EnterFullView, // fullView is now true: lay out the full view, recompose, place the popups
    LeaveFullView, // fullView is now false: lay out the normal view, recompose, place the popups
    StartResize,   // resizing is set and resizeAnchor holds the screen point: capture the
                   // mouse; no recomposition
    OpenReminder,  // open the editor in modify mode on a copy of month.Today()[reminderIndex]
                   // .plan, the reminder itself (a repeating one's row, whichever occurrence)
};

struct LeftDownResult
{
    LeftDownAction action = LeftDownAction::None;
    int reminderIndex = -1; // into month.Today(); only for OpenReminder
};

// Left button down at clientPt (screenPt: the same point on the screen). The first matching
// rule applies, in both views unless said otherwise:
//   drag handle; collapse toggle (flips expanded); previous month; previous year; next month;
//   next year; full-view button; restore button; today button (selects today); in the full view
//   the day cell under the point; in the normal view the resize grip, then reminder lines 1..3
//   (the reminder of month.Today() the line shows, ReminderLineItem; an empty line does
//   nothing), then the day cell under the point.
// The month and year buttons keep the displayed month within January 1900 .. December 2099 and
// clear the selection (NoDay). A day click displays and selects the cell's date, so a grey day of
// the previous or next month switches the month, without the button clamps.
LeftDownResult HandleLeftDown(CalendarViewState &state, const MonthReminders &month,
                              QPoint clientPt, QPoint screenPt, CalendarDate today);

// One mouse move of a resize drag, for the desk window to call while it holds the mouse capture.
// Returns false and changes nothing when no resize is in progress. Otherwise the anchor moves on
// to screenPt in every case, and the step (dx, dy) from the old anchor applies only when the new
// height windowHeight + dy exceeds kMinWindowSize (150) and the new width windowWidth - dx
// exceeds it too:
// windowLeft += dx, windowWidth -= dx, windowHeight += dy. The right and top edges stay put. A
// dropped step changes neither size. Returns true: lay out the normal view and recompose, whether
// or not the step applied.
bool ResizeStep(CalendarViewState &state, QPoint screenPt);

// Left button up. Ends a resize and returns true: release the capture and write "Left", "Top",
// "Width" and "Height" from the placement. False, with nothing changed, when none was running.
bool HandleLeftUp(CalendarViewState &state);

// The desk window menu a right click opens (deskmenus.h builds each).
enum class MenuVariant {
    None,            // no menu, nothing changed
    Full,            // a day was selected: recompose, then show the whole menu
    WithoutAddQuery, // drag handle: the menu without "增加提醒" and "查询"; no recomposition
    Day,             // a day was selected: recompose, then show only "增加提醒" and "查询"
};

// Right button down at clientPt. In the full view a day of the displayed month is selected and
// gets the whole menu. In the normal view the drag handle gets the menu without the two commands,
// and a day of the displayed month is selected and gets only them. Grey days of the neighbouring
// months and every other place give None, so the commands that open on the selected day never
// meet NoDay.
MenuVariant HandleRightDown(CalendarViewState &state, QPoint clientPt);

enum class CursorShape {
    Default,    // the window's standard arrow (the desk lets Qt choose)
    ResizeNeSw, // diagonal resize, north-east to south-west
    Move,       // four-way move
    Hand,       // the program's pointing hand
};

// The first matching rule: the title box, Default; the resize grip, ResizeNeSw; the drag handle,
// Move; a weekday header cell of the current view, Default; anywhere else, Hand.
CursorShape CursorAt(const CalendarViewState &state, QPoint clientPt);

// Whether a mouse move at clientPt recomposes, so that the underlining follows the cursor: inside
// the resize grip, a reminder line or the today button. Leaving them recomposes nothing.
bool HoverNeedsRedraw(const CalendarViewState &state, QPoint clientPt);

// For the one-second tick: it does nothing while the cursor rests on the drag handle, and the
// bottom lines stop rotating while it rests on one of them. Plain rectangle tests in either view.
bool InDragHandle(const CalendarViewState &state, QPoint clientPt);
bool InReminderLine(const CalendarViewState &state, QPoint clientPt);
