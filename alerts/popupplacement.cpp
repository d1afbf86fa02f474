#include "alerts/popupplacement.h"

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

    std::vector<PopupPosition> positions;
    positions.reserve(popups.size());
    // The bottom of the next popup: the top of the one below less the gap. With popups of one
    // height that is T - k*h - k*gap for the k-th; it also keeps a popup that its window manager
    // has framed already clear of one that is not framed yet.
    int bottom = corner.bottom;
    for (const PopupSlot &popup : popups) {
        const int w = popup.width;
        const int h = popup.height;
        if (popup.bShow == 0) {
            positions.push_back({PopupPlace::Hidden, QRect()});
        } else if (fullView) {
            positions.push_back(
                {PopupPlace::Parked, QRect(-w - kParkMargin, -h - kParkMargin, w, h)});
        } else {
            positions.push_back({PopupPlace::Placed, QRect(corner.right - w, bottom - h, w, h)});
            bottom -= h + gap;
        }
    }
    return positions;
}
