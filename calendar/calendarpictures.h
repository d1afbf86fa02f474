#pragma once

#include <QImage>

#include <map>

// PNG ids of the pictures the calendar draws.
inline constexpr int kPngMoveIcon = 132;       // drag handle
inline constexpr int kPngCollapseIcon = 133;   // collapse toggle while expanded
inline constexpr int kPngExpandIconA = 134;    // collapse toggle while collapsed, phase true
inline constexpr int kPngPrevMonthIcon = 135;
inline constexpr int kPngPrevYearIcon = 136;
inline constexpr int kPngNextYearIcon = 137;
inline constexpr int kPngNextMonthIcon = 138;
inline constexpr int kPngTitleBackground = 140;
inline constexpr int kPngFullViewIcon = 146;
inline constexpr int kPngRestoreIcon = 147;
inline constexpr int kPngExpandIconB = 151;    // collapse toggle while collapsed, phase false
inline constexpr int kPngResizeIcon = 154;
inline constexpr int kPngOverlay = 155;        // today button and each shown reminder line

// The pictures of the calendar. A null QImage, or an id without an entry, is an absent picture:
// it is not drawn and the rest of the image is composed as usual.
struct CalendarPictures
{
    // Pseudo ids of the two skin pictures for Get.
    static constexpr int kSkinA = -1;
    static constexpr int kSkinB = -2;

    QImage skinA;
    QImage skinB;
    std::map<int, QImage> png; // by PNG id

    const QImage &Get(int id) const;
};
