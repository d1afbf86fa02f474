#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

// The one table of the program's pictures, icons and cursor: their ids, what each is drawn as, and
// the skins: which pictures make each, and the "Select" value and menu entry each has. Plain
// constants, no Qt: every layer that draws, or offers the skins, may read it.
// res/CMakeLists.txt compiles in the file of every id defined below (it reads the lines of the
// form "inline constexpr int <kPng...|IDR_...|IDI_...|IDC_...> = <id>;" and kIconSizes), so
// an id added here is a file that must exist in res/.

// ---- PNG pictures, ":/png/<id>.png", all 32-bit RGBA, drawn stretched to their regions.

// The skins, opaque everywhere but, in the themed ones, the calendar's top-left unit, where the
// move icon drawn before the skin shows through.
inline constexpr int kPngSkinNoneA = 130;    // 1024 x 767, skin "无": fully transparent
inline constexpr int kPngSkinNoneB = 153;    //   the same picture
inline constexpr int kPngSkinBeautyA = 156;  // 742 x 972, skin "美女"
inline constexpr int kPngSkinBeautyB = 157;  //   the same picture
inline constexpr int kPngSkinHandsome = 159; // 1023 x 692, skin "帅哥"
inline constexpr int kPngSkinAncient = 160;  // 780 x 520, skin "古人"
inline constexpr int kPngSkinScenery = 158;  // 960 x 600, skin "风景"

// The calendar's pictures, named for what they are drawn as.
inline constexpr int kPngCollapseIcon = 133;    // 127 x 125, the collapse toggle while expanded:
                                                //   two stacked triangles pointing up
inline constexpr int kPngExpandIconA = 134;     // 127 x 125, the toggle while collapsed, expand
                                                //   icon phase true: pointing down, blue
inline constexpr int kPngExpandIconB = 151;     // 127 x 125, the same, phase false: red
inline constexpr int kPngMoveIcon = 132;        // 829 x 604, the drag handle: round badge with a
                                                //   four-pointed star
inline constexpr int kPngPrevMonthIcon = 135;   // 247 x 255 arrow
inline constexpr int kPngNextMonthIcon = 138;   // 247 x 255 arrow
inline constexpr int kPngPrevYearIcon = 136;    // 633 x 458 double chevron
inline constexpr int kPngNextYearIcon = 137;    // 633 x 458 double chevron
inline constexpr int kPngTitleBackground = 140; // 142 x 34, alpha 2 everywhere: invisible, but
                                                //   takes the mouse
inline constexpr int kPngFullViewIcon = 146;    // 866 x 663
inline constexpr int kPngRestoreIcon = 147;     // 866 x 663
inline constexpr int kPngResizeIcon = 154;      // 484 x 356, round badge with a diagonal double
                                                //   arrow
inline constexpr int kPngOverlay = 155;         // 57 x 55, alpha 1 everywhere: over the today
                                                //   button and each shown reminder line

// The calendar's pictures other than the skins, in the order the desk window decodes them.
inline constexpr int kCalendarPictures[] = {
    kPngCollapseIcon, kPngExpandIconA,  kPngExpandIconB,   kPngMoveIcon,
    kPngPrevMonthIcon, kPngNextMonthIcon, kPngPrevYearIcon, kPngNextYearIcon,
    kPngTitleBackground, kPngFullViewIcon, kPngRestoreIcon, kPngResizeIcon,
    kPngOverlay,
};

// The skins, one row each, the one list of them: the value of "Select" in section "BackGrond" of
// the settings file that stands for the skin, its entry in the desk menu's 换肤 sub-menu (command
// id and text; the rows are in the menu's order) and its pictures A and B, which the calendar's
// background phase takes by turns.
struct Skin
{
    int select;
    int command;
    const char16_t *name;
    int pictureA;
    int pictureB;
};
inline constexpr Skin kSkins[] = {
    {0, 32791, u"无", kPngSkinNoneA, kPngSkinNoneB},
    {1, 32796, u"美女", kPngSkinBeautyA, kPngSkinBeautyB},
    {2, 32797, u"帅哥", kPngSkinHandsome, kPngSkinHandsome},
    {3, 32798, u"古人", kPngSkinAncient, kPngSkinAncient},
    {4, 32801, u"风景", kPngSkinScenery, kPngSkinScenery},
};

// No two skins share a "Select" value or a command: each finds its one skin.
constexpr bool SkinsAreDistinct()
{
    for (std::size_t i = 0; i < std::size(kSkins); ++i) {
        for (std::size_t j = i + 1; j < std::size(kSkins); ++j) {
            if (kSkins[i].select == kSkins[j].select || kSkins[i].command == kSkins[j].command)
                return false;
        }
    }
    return true;
}
static_assert(SkinsAreDistinct(), "two skins of kSkins share a Select value or a command");

// Pictures A and B of the skin of a "Select" value; nothing for an unknown value.
constexpr std::optional<std::pair<int, int>> SkinPictures(int select)
{
    for (const Skin &skin : kSkins) {
        if (skin.select == select)
            return std::pair{skin.pictureA, skin.pictureB};
    }
    return std::nullopt;
}

// Whether id is one of the PNG pictures above.
constexpr bool IsPicture(int id)
{
    for (const int picture : kCalendarPictures) {
        if (picture == id)
            return true;
    }
    for (const Skin &skin : kSkins) {
        if (skin.pictureA == id || skin.pictureB == id)
            return true;
    }
    return false;
}

// ---- Icons, square, ":/icons/<id>-<size>.png" at every size of kIconSizes. The 16 pixel size
// is drawn on its own pixel grid, the others are scaled from one drawing.

inline constexpr int IDR_MAINFRAME = 128; // the program icon
inline constexpr int IDI_BLINK = 161;     // its highlighted phase, for the tray icon's blink
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256}; // smallest first

constexpr bool IsIcon(int id)
{
    return id == IDR_MAINFRAME || id == IDI_BLINK;
}

// ---- The cursor, ":/cursors/<id>.png", 32 x 32.

inline constexpr int IDC_HAND = 131; // the pointing hand
inline constexpr int kHandHotSpotX = 6; // its hot spot, the fingertip
inline constexpr int kHandHotSpotY = 0;
