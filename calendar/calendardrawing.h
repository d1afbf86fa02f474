#pragma once

#include "almanac/almanac.h"
#include "calendar/calendarscene.h"
#include "calendar/calendarviewstate.h"
#include "calendar/dategrid.h"

#include <QPoint>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The drawing of the calendar image: the seven content operations and the pictures they place,
// each on a painter whose device is the calendar image (transparent or with whatever was drawn
// before), in the order the composer calls them.
//
// Coordinates are logical pixels of the layout (CalendarViewState's regions and unit sizes);
// the image carries the device pixel ratio, so on a screen with ratio 2 the same layout is drawn
// at twice the resolution. Fonts are "Arial" (Liberation Sans through fontconfig, CJK glyphs
// from the fallback font) with sizes in points at 96 logical dots per inch, so a size of S
// points is 4S/3 logical pixels high, whatever the screen. Text that would have a size of 0
// points or less is not drawn.

// The size of "12" in bold "Arial" of pixelSize pixels (0 by 0 for 0 or less): the measure
// FitDayFontSize fits into the day font box.
QSizeF MeasureDayDigits(int pixelSize);

// Picture id stretched to fill rect exactly (aspect ratio not kept), through the scene's cache
// when it has one. Absent pictures, a scene without pictures and empty rectangles draw nothing.
void DrawPicture(QPainter &painter, const CalendarScene &scene, int id, const QRectF &rect);
void DrawPicture(QPainter &painter, const CalendarScene &scene, int id, const RegionRect &rect);

// The seven weekday names on white discs, bold S, antialiased.
void DrawNormalHeader(QPainter &painter, const CalendarViewState &state,
                      const CalendarScene &scene);
// The 42 day cells: white disc, today's orange disc, the selection disc, the day number (grey
// outside the month, red on weekends, black otherwise) and up to three reminder dots, each with
// a white ring on the selected and today's discs. With the scene's almanac the number moves up
// to leave room for the label under it (NormalAlmanacCell), and a holiday's day off (休) is red,
// a weekend day worked (班) black.
void DrawNormalGrid(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
// Year and month buttons, the title " %d年%d月" (with the scene's almanac, the lunar year
// beside it where it fits), the today button with "今天" (underlined while the cursor is on
// it), the full-view button. Text without antialiasing.
void DrawNormalTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
// Up to three of the scene's today's reminders in the bottom lines (ReminderLineItem, rotating
// by state.lineRotation beyond three), each line underlined while the cursor is on it and
// covered by the overlay picture; an occurrence of a repeating reminder with the repeat mark, a
// small circle arrow, before its title (kRepeatMark). Text and mark without antialiasing.
void DrawReminderLines(QPainter &painter, const CalendarViewState &state,
                       const CalendarScene &scene);
// The seven weekday names in outlined cells, bold S, red.
void DrawFullHeader(QPainter &painter, const CalendarViewState &state);
// The 42 cells: white fill and outline, the selection rectangle, today's light orange disc, the
// day number at the top left (coloured as in DrawNormalGrid) and up to three reminders by
// title (an occurrence with the repeat mark before it), then "..." when there are more.
void DrawFullGrid(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
// Year and month buttons, the title in 3S (with the scene's almanac, the lunar year beside it),
// "今天" in 3S (underlined under the cursor), the restore button.
void DrawFullTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
