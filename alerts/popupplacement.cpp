#include "alerts/popupplacement.h"

#include <algorithm>

int GetOsGeneration()
{
    return 1;
}

namespace {

// The work area's right edge and the column's bottom, both in screen coordinates.
struct ColumnCorner
{
    int right = 0;
    int bottom = 0;
};

ColumnCorner CornerOf(const ScreenAreas &areas, const QRect &taskbar)
{
    const QRect &work = areas.workArea;
    const QRect &screen = areas.geometry;
    // QRect::right() and bottom() are the last pixel inside; the rules speak of the edge after it.
    const int workRight = work.x() + work.width();
    const int workBottom = work.y() + work.height();
    const bool bottomPanelOrNone = work.x() == screen.x() && work.y() == screen.y()
        && workRight == screen.x() + screen.width();
    // With a panel at the top or a side the taskbar rectangle is the fallback strip, which is
    // not where the free corner is.
    return {workRight, bottomPanelOrNone ? taskbar.y() : workBottom};
}

} // namespace

std::vector<PopupPosition> PlacePopupRects(const ScreenAreas &areas, const QRect &taskbar,
                                           int osGeneration, bool fullView,
                                           const std::vector<PopupSlot> &popups)
{
    const ColumnCorner corner = CornerOf(areas, taskbar);
    const int gap = osGeneration == 1 ? kPopupGap : 0;

    const int workTop = areas.workArea.y();
    const int workLeft = areas.workArea.x();

    std::vector<PopupPosition> positions;
    positions.reserve(popups.size());
    // The current column: its right edge, the bottom of its next popup (the top of the one below
    // less the gap, so popups of unequal heights stand apart all the same) and its widest popup
    // so far (0 while it is empty).
    int right = corner.right;
    int bottom = corner.bottom;
    int columnWidth = 0;
    for (const PopupSlot &popup : popups) {
        const int w = popup.width;
        const int h = popup.height;
        if (popup.bShow == 0) {
            positions.push_back({PopupPlace::Hidden, QRect()});
            continue;
        }
        if (fullView) {
            positions.push_back(
                {PopupPlace::Parked, QRect(-w - kParkMargin, -h - kParkMargin, w, h)});
            continue;
        }
        if (columnWidth > 0 && bottom - h < workTop) {
            right -= columnWidth + gap;
            if (right - w < workLeft)
                right = corner.right;
            bottom = corner.bottom;
            columnWidth = 0;
        }
        positions.push_back({PopupPlace::Placed, QRect(right - w, bottom - h, w, h)});
        bottom -= h + gap;
        columnWidth = std::max(columnWidth, w);
    }
    return positions;
}
