#pragma once

#include "platform/screenareas.h"

#include <QRect>
#include <QSize>

#include <vector>

// Where the reminder popups stand. All sizes and rectangles are of the windows' outer frames,
// the window manager's borders and title bar included. The shown popups form a column whose
// right edge is the work area's right edge and whose bottom is the taskbar's top edge T: the
// first shown popup stands lowest, later ones stack upwards, snoozed ones are hidden and leave no
// gap.
//
// A popup that would rise above the work area's top starts a new column left of the previous
// one, the width of that column's widest popup plus the gap further left, again from T upwards.
// A popup for which no column is left on the work area (it would reach past the left edge) is
// Listed, and so is every shown popup after it: no popup ever stands on another one. A single
// popup higher than the work area stands alone in its column, from T upwards.
//
// LayOutAlerts puts the summary (the one window that lists the shown popups) in place of the
// popups when they do not all fit the first column.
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

inline constexpr int kPopupGap = 10;    // pixels between two popups of a column and between two
                                        // columns, generation 1
inline constexpr int kParkMargin = 15;  // a parked popup's lower right corner lies this far up
                                        // and left of the screen origin

struct PopupSlot
{
    int bShow = 1; // m_bShow: 1 shown, 0 snoozed
    int width = 0; // the popup's outer size, window manager's frame included
    int height = 0;
};

enum class PopupPlace {
    Hidden, // snoozed: hide the window
    Parked, // full view: move out of sight, neither show nor focus
    Placed, // move to rect, refresh its texts, focus and show it
    Listed, // shown in the summary's list instead of a window of its own: hide the window; it
            // still counts as showing
};

struct PopupPosition
{
    PopupPlace place = PopupPlace::Hidden;
    QRect rect; // the outer frame's rectangle for Parked and Placed; empty for Hidden
};

// One position per popup, in the popups' order.
std::vector<PopupPosition> PlacePopupRects(const ScreenAreas &areas, const QRect &taskbar,
                                           int osGeneration, bool fullView,
                                           const std::vector<PopupSlot> &popups);

// The popups and the summary together. The summary shows, and every shown popup is Listed in
// it, when the shown popups do not all stand in the first column (PlacePopupRects would open a
// second one), or when the summary is open already and any popup shows: once the user answers
// from the list, the list stays until nothing shows, rather than turn back into windows under
// the pointer. Snoozed popups are Hidden either way. With no popup shown, or as many as fit one
// column and the summary not open, the popups stand exactly as PlacePopupRects places them and
// the summary is Hidden.
//
// The summary stands where the column's first popup would: its lower right corner at the
// column's bottom right, its height summary.height() but no higher than from T up to the work
// area's top; in the full view it is Parked as the popups are.
struct AlertLayout
{
    std::vector<PopupPosition> popups; // one per popup, in the popups' order
    PopupPosition summary;             // Hidden, Parked or Placed
};

AlertLayout LayOutAlerts(const ScreenAreas &areas, const QRect &taskbar, int osGeneration,
                         bool fullView, const std::vector<PopupSlot> &popups,
                         const QSize &summary, bool summaryOpen);
