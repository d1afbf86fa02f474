#pragma once

#include "calendar/almanac.h"
#include "calendar/calendarviewstate.h"

#include <QRectF>
#include <QRgb>
#include <QString>
#include <QtGlobal>

class QFont;
class QPainter;
struct CalendarScene;

// The Chinese calendar over the calendar image, drawn while the scene carries the displayed
// month's almanac (CalendarScene::almanac): each cell's lunar label and its 休 or 班 badge, and
// the lunar year beside the title. Without an almanac, or with one of another month, these draw
// nothing and the image is what it always was. Where things go in a cell is NormalAlmanacCell
// and FullAlmanacCell (calendarlayout.h). Text is antialiased, except beside the normal view's
// title, whose text is not.

// Colours of the layer.
inline constexpr QRgb kLunarLabelColour = 0xFF858585;  // lunar days and month names
inline constexpr QRgb kLunarAccentColour = 0xFF1791E4; // festivals and solar terms
inline constexpr QRgb kLunarOtherMonthColour = 0xFFB4B4B4; // labels of leading and trailing days
inline constexpr QRgb kLunarSelectedColour = 0xFFFFFFFF;   // labels on the selected day
inline constexpr QRgb kHolidayMarkColour = 0xFFFF0000;     // the 休 badge
inline constexpr QRgb kWorkdayMarkColour = 0xFF1791E4;     // the 班 badge
inline constexpr QRgb kMarkGlyphColour = 0xFFFFFFFF;
inline constexpr QRgb kLunarYearColour = 0xC8FF0000; // beside the title
// Badges of leading and trailing days are drawn at this opacity.
inline constexpr qreal kOtherMonthMarkOpacity = 0.5;

// The almanac the scene shows for the state's displayed month, or none.
const MonthAlmanac *AlmanacOf(const CalendarViewState &state, const CalendarScene &scene);

// The colour of a cell's label: white on the selected day, grey outside the displayed month,
// the accent for festivals and solar terms, the label grey otherwise.
QRgb LunarLabelColour(const AlmanacDay &day, bool inMonth, bool selected);

// Labels under the day numbers (which DrawNormalGrid has moved up) and badges in the cells'
// top-left corners.
void DrawNormalAlmanac(QPainter &painter, const CalendarViewState &state,
                       const CalendarScene &scene);
// Labels under the day numbers in the cells' left eighth, badges in its bottom-left corner.
void DrawFullAlmanac(QPainter &painter, const CalendarViewState &state,
                     const CalendarScene &scene);

// The title and the lunar year side by side, centred as one line in box (vertically: at its
// top when topAligned, else centred), on the title's baseline, and kept inside the box so that
// the arrows around it stay clear. The year's font is 7/9 of the title's, smaller while the two
// do not fit, but not below kMinLabelPixels: when they do not fit then, nothing is drawn and
// false is returned, for the caller to draw the title alone.
bool DrawTitleWithLunarYear(QPainter &painter, const QRectF &box, bool topAligned,
                            const QString &title, const QFont &titleFont, QRgb titleColour,
                            const QString &year);
