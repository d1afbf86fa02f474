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
    bool roomLeft = true;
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
        if (roomLeft && columnWidth > 0 && bottom - h < workTop) {
            right -= columnWidth + gap;
            bottom = corner.bottom;
            columnWidth = 0;
        }
        // Starting over at the first column would lay this one exactly over the popups there.
        if (right != corner.right && right - w < workLeft)
            roomLeft = false;
        if (!roomLeft) {
            positions.push_back({PopupPlace::Listed, QRect()});
            continue;
        }
        positions.push_back({PopupPlace::Placed, QRect(right - w, bottom - h, w, h)});
        bottom -= h + gap;
        columnWidth = std::max(columnWidth, w);
    }
    return positions;
}

AlertLayout LayOutAlerts(const ScreenAreas &areas, const QRect &taskbar, int osGeneration,
                         bool fullView, const std::vector<PopupSlot> &popups,
                         const QSize &summary, bool summaryOpen)
{
    AlertLayout layout;
    layout.popups = PlacePopupRects(areas, taskbar, osGeneration, false, popups);
    const ColumnCorner corner = CornerOf(areas, taskbar);

    bool anyShown = false;
    bool oneColumn = true;
    for (const PopupPosition &position : layout.popups) {
        if (position.place == PopupPlace::Hidden)
            continue;
        anyShown = true;
        if (position.place == PopupPlace::Listed
            || position.rect.x() + position.rect.width() != corner.right)
            oneColumn = false;
    }
    // A popup of the first column that is narrower than the widest still ends at its right
    // edge, and a second column always ends left of it: the right edges tell the columns apart.

    if (!anyShown || (oneColumn && !summaryOpen)) {
        if (fullView)
            layout.popups = PlacePopupRects(areas, taskbar, osGeneration, true, popups);
        return layout;
    }

    for (PopupPosition &position : layout.popups)
        if (position.place != PopupPlace::Hidden)
            position = {PopupPlace::Listed, QRect()};
    const int w = summary.width();
    if (fullView) {
        const int h = summary.height();
        layout.summary = {PopupPlace::Parked, QRect(-w - kParkMargin, -h - kParkMargin, w, h)};
        return layout;
    }
    const int h = std::max(1, std::min(summary.height(), corner.bottom - areas.workArea.y()));
    layout.summary = {PopupPlace::Placed, QRect(corner.right - w, corner.bottom - h, w, h)};
    return layout;
}
