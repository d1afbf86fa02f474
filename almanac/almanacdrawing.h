#pragma once

#include "almanac/almanac.h"
#include "calendar/calendarviewstate.h"

#include <QRectF>
#include <QRgb>
#include <QString>
#include <QtGlobal>

class QFont;
class QPainter;
struct CalendarScene;

// The Chinese calendar over the calendar image, drawn while the scene carries the displayed
// month's almanac (CalendarScene::almanac, calendar/calendarscene.h): each cell's lunar label
// and its 休 or 班 badge, and the lunar year beside the title. Without an almanac, or with one
// of another month, these draw nothing and the image is what it always was. Where things go in
// a cell is NormalAlmanacCell and FullAlmanacCell (calendar/calendarlayout.h). Text is
// antialiased, except beside the normal view's title, whose text is not.

// Colours of the layer. The labels keep a contrast of at least 4.5 to 1 (WCAG 2) with what is
// under them, whatever the desktop behind the translucent discs: the white disc over black
// (200, 200, 200), today's orange over it, the selected day's blue disc, and the full view's
// white, blue and light orange; and they keep it at the smallest label size, whose strokes are
// thinner than a pixel and so never show their full colour. The badges' squares are dark
// enough for 4.5 to 1 with the white of their glyphs.
inline constexpr QRgb kLunarLabelColour = 0xFF222222;       // lunar days and month names
inline constexpr QRgb kLunarAccentColour = 0xFF072C63;      // festivals and solar terms
inline constexpr QRgb kLunarOtherMonthColour = 0xFF333333;  // labels of leading and trailing days
inline constexpr QRgb kLunarSelectedColour = 0xFF00101F;    // labels on the selected day's blue
inline constexpr QRgb kHolidayMarkColour = 0xFFD32F2F;      // the 休 badge
inline constexpr QRgb kWorkdayMarkColour = 0xFF1565C0;      // the 班 badge
inline constexpr QRgb kMarkGlyphColour = 0xFFFFFFFF;
inline constexpr QRgb kLunarYearColour = 0xC8FF0000; // beside the title
// Badges of leading and trailing days are drawn at this opacity.
inline constexpr qreal kOtherMonthMarkOpacity = 0.5;

// The almanac the scene shows for the state's displayed month, or none.
const MonthAlmanac *AlmanacOf(const CalendarViewState &state, const CalendarScene &scene);

// The colour of a cell's label: dark blue on the selected day, lighter outside the displayed
// month, the accent for festivals, public holidays and solar terms, the label grey otherwise.
QRgb LunarLabelColour(const AlmanacDay &day, bool inMonth, bool selected);

// Labels on the cells' discs under the day numbers (which DrawNormalGrid has moved up), in the
// one size of the view, and badges in the cells' top-left corners. Without room for a label
// (NormalAlmanacCell's labelPixels 0) only the badges.
void DrawNormalAlmanac(QPainter &painter, const CalendarViewState &state,
                       const CalendarScene &scene);
// Labels in the cells' bottom right, badges in their bottom-left corner.
void DrawFullAlmanac(QPainter &painter, const CalendarViewState &state,
                     const CalendarScene &scene);

// The title and the lunar year side by side, centred as one line in box (vertically: at its
// top when topAligned, else centred), on one baseline, and kept inside the box so that the
// arrows around it stay clear. The year's font is 7/9 of the title's. Where the two do not fit
// at the title's size, both get smaller together until they do, the line keeping its height in
// the box; but the year not below kMinLabelPixels: when they do not fit then, nothing is drawn
// and false is returned, for the caller to draw the title alone as always.
bool DrawTitleWithLunarYear(QPainter &painter, const QRectF &box, bool topAligned,
                            const QString &title, const QFont &titleFont, QRgb titleColour,
                            const QString &year);
