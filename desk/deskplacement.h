#pragma once

#include "calendar/calendarviewstate.h"

#include <QRect>

// The desk window's placement as the settings file keeps it, in screen pixels.
struct DeskPlacement
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DeskPlacement &, const DeskPlacement &) = default;
};

// Corrects a stored placement against the primary screen's work area of width workWidth and
// height workHeight (integral halves truncate):
//   left <= 0 or left > W          -> W / 2
//   top <= 0 or top > H            -> H / 2
//   width > W or width < 150       -> W / 2   (150: kMinWindowSize)
//   height > H or height < 150     -> H / 2
// So a first start without settings puts the calendar at the work area's centre with half its
// size, and a window left on a monitor to the left of the primary one comes back.
DeskPlacement CorrectPlacement(DeskPlacement stored, int workWidth, int workHeight);

// The full view's size: the taskbar rectangle's width, and the work area's height minus the
// taskbar rectangle's height.
QSize FullViewSize(const QRect &workArea, const QRect &taskbar);
