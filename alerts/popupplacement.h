#pragma once

#include "platform/screenareas.h"

#include <QRect>

#include <vector>

// Where the reminder popups stand. The shown popups form a column whose right edge is the work
// area's right edge and whose bottom is the taskbar's top edge T: the first shown popup stands
// lowest, later ones stack upwards, snoozed ones are hidden and leave no gap. Popups higher up
// than the screen's top are not wrapped or clipped.
//
// Which screen layout gives which bottom:
// - a panel along the bottom, or no panel at all: T is the top of taskbar (TaskbarRect), whose
//   fallback without a panel lies 30 pixels above the bottom of the work area;
// - a panel at the top, the left or the right (the work area does not start at the screen's
//   top-left corner or does not reach its right edge): the bottom of the work area, so that
//   the column stands in the visible bottom-right corner.
// In the full view the shown popups are parked out of sight instead, their lower right corner
// kParkMargin pixels up and left of the screen origin, and the column is empty.

// The generation of the window system, which decides the spacing of the column:
// 1 current (10 pixels between popups), -1 older (popups touch), 0 unknown (popups touch).
int GetOsGeneration();

inline constexpr int kPopupGap = 10;    // pixels between two popups of the column, generation 1
inline constexpr int kParkMargin = 15;  // a parked popup's lower right corner lies this far up
                                        // and left of the screen origin

struct PopupSlot
{
    int bShow = 1; // m_bShow: 1 shown, 0 snoozed
    int width = 0; // the popup's window size, frame included
    int height = 0;
};

enum class PopupPlace {
    Hidden, // snoozed: hide the window
    Parked, // full view: move out of sight, neither show nor focus
    Placed, // move to rect, refresh its texts, focus and show it
};

struct PopupPosition
{
    PopupPlace place = PopupPlace::Hidden;
    QRect rect; // the window rectangle for Parked and Placed; empty for Hidden
};

// One position per popup, in the popups' order.
std::vector<PopupPosition> PlacePopupRects(const ScreenAreas &areas, const QRect &taskbar,
                                           int osGeneration, bool fullView,
                                           const std::vector<PopupSlot> &popups);
