#pragma once

// The pictures, icons and cursor of the program, compiled in as Qt resources by the static
// library quandel_res. Linking quandel_res is enough: the resources register themselves when
// the program starts, no init call is needed.
//
// Pictures, ":/png/<id>.png", all 32-bit RGBA, drawn stretched to their regions:
//   130, 153  1024 x 767  skin "无": fully transparent; 153 is the same picture
//   156, 157   742 x 972  skin "美女"; 157 is the same picture
//   159       1023 x 692  skin "帅哥"
//   160        780 x 520  skin "古人"
//   158        960 x 600  skin "风景"
//   133        127 x 125  collapse icon: two stacked triangles pointing up
//   134, 151   127 x 125  expand icon, its two blink phases: pointing down, blue and red
//   132        829 x 604  move icon (drag handle): round badge with a four-pointed star
//   135, 138   247 x 255  previous-month and next-month arrows
//   136, 137   633 x 458  previous-year and next-year double chevrons
//   140        142 x 34   title background: alpha 2 everywhere, invisible but takes the mouse
//   146, 147   866 x 663  full-view and restore icons
//   154        484 x 356  resize icon: round badge with a diagonal double arrow
//   155         57 x 55   overlay of the today button and reminder lines: alpha 1 everywhere
// The skins are opaque everywhere.
//
// Icons 128 (the program) and 161 (its highlighted phase for the tray blink), square, at
// 16, 22, 24, 32, 48, 64, 128 and 256 pixels: ":/icons/<id>-<size>.png". The 16 pixel size is
// drawn on its own pixel grid, the others are scaled from one drawing.
//
// Cursor 131, the pointing hand: ":/cursors/131.png", 32 x 32, its hot spot (the fingertip) at
// (kHandHotSpotX, kHandHotSpotY).

#include <QString>
#include <QStringList>

inline constexpr int kHandHotSpotX = 6;
inline constexpr int kHandHotSpotY = 0;

// The resource path of PNG picture pngId; empty for an id that is not one of the above.
QString PicturePath(int pngId);

// The largest size (256 pixels) of icon 128 or 161; empty for any other id.
QString IconPath(int iconId);

// Every size of icon 128 or 161, smallest first; empty for any other id.
QStringList IconPaths(int iconId);

// The resource path of cursor 131; empty for any other id.
QString CursorPath(int cursorId);
