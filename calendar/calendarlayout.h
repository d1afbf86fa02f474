#pragma once

#include "calendar/calendarviewstate.h"

#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <functional>

// The calendar's layout arithmetic. W and H are the unit sizes; integer divisions truncate, and
// a product with a fraction (4.5W) is computed in floating point and truncated toward zero.
//
// Normal view: 8 column units by 9.5 row units; column 0 is the side strip (drag handle,
// collapse toggle, resize grip in row 7), row 0 the title band, row 1 the weekday names, rows
// 2..7 the six weeks, and three half-unit lines from 8H to 9.5H list today's reminders.
// Full view: 7 by 8 units, title band, weekday names and six weeks, no side strip.

// The box FitDayFontSize fits the text "12" into.
struct FontBox
{
    int width = 0;
    int height = 0;
    friend bool operator==(const FontBox &, const FontBox &) = default;
};

// W = windowWidth / 8, H = trunc(windowHeight / 9.5); sets unitWidth, unitHeight and every
// normal-view region. Returns the font box (W / 2, H / 2).
FontBox LayoutNormalRegions(CalendarViewState &state);

// W = trunc(fullWidth / 7.0), H = trunc(fullHeight * 0.125); sets unitWidth, unitHeight and the
// full-view regions (year and month buttons, title box, today button, restore button); the
// drag handle, collapse toggle, full-view button, reminder lines and resize grip keep the values
// of the last normal layout. Returns the font box.
FontBox LayoutFullRegions(CalendarViewState &state);

// The largest trial size s in 0..99 such that s and every smaller trial fit the box, where
// measure(s) is the size of "12" in bold Arial of s pixels (trial 0 measures 0 by 0). A trial
// fits when the box is at least as wide and as high as the measured text. -1 when not even
// trial 0 fits (the caller tells the user "空间太小").
int FitDayFontSize(FontBox box, const std::function<QSizeF(int pixelSize)> &measure);

// Where the composed image goes on the screen: in the normal view 8W by trunc(9.5H) at
// (windowLeft, windowTop), so up to 7 pixels narrower and 9 shorter than the stored window
// size; in the full view fullWidth by fullHeight at (0, 0).
QRect CompositionTarget(const CalendarViewState &state);

// Day cell index (0..41) of the current view's grid that contains p, or -1.
int DayCellAt(const CalendarViewState &state, QPoint p);
// The day cell's rectangle in the current view.
RegionRect DayCellRect(const CalendarViewState &state, int index);
// The weekday header cell j (0..6) of the current view.
RegionRect HeaderCellRect(const CalendarViewState &state, int j);

// Where a day cell puts its number, its lunar label and its holiday mark while the Chinese
// calendar is shown, in logical pixels from the cell's top-left corner. The same for every cell
// of a view: one label size in a view.
struct AlmanacCellLayout
{
    QRectF number;        // the day number is centred in it (normal view) or drawn at its top left
    int numberPoints = 0; // the day number's font size in points
    QRectF label;         // the lunar label is aligned in it and clipped to it
    Qt::Alignment labelAlignment = Qt::AlignCenter;
    // The label's font size in pixels; 0 where the cell has no room for a readable label, which
    // then draws none (and the number keeps its place and size).
    int labelPixels = 0;
    // Room for two characters only: the labels' short forms (DayLabel::shortText) are drawn.
    bool shortLabels = false;
    QRectF mark;          // the square badge of 休 or 班
    int markPixels = 0;   // the badge glyph's font size in pixels
    // The cell is too small for a badge beside the number: a flag in the kind's colour, the
    // top-left half of the mark square, stands for it.
    bool markIsFlag = false;
};

// The smallest sizes of the label and badge glyphs: below these a Chinese character stops being
// readable.
inline constexpr int kMinLabelPixels = 9;
inline constexpr int kMinMarkPixels = 8;
// The widest label: 劳动节, 国庆节, 闰六月.
inline constexpr int kLongestLabel = 3;

// Normal view: the number and the label under it, stacked on the cell's disc (the ellipse
// inscribed in the cell's middle three quarters) with a pixel of the disc to spare around
// each: the label's ink, kLongestLabel characters wide (two with shortLabels) and one em high,
// and the number's, two digits of the bold font. The number gets a sixth smaller (bold 5S/6),
// down to two thirds (2S/3) where the label needs the room. The label is about a quarter of the
// cell high and smaller than the number, as large as the disc allows up to that; room for
// three characters is kept unless that leaves them below 12 pixels where two could be two
// pixels larger or more (a squarish window's narrow discs); not below kMinLabelPixels, and
// where that does not fit at all (the smallest windows) there is no label. The badge sits in the
// top-left corner, which the cell's disc leaves free, a third of the cell high; where that
// would cover the number, a corner flag takes its place.
AlmanacCellLayout NormalAlmanacCell(const CalendarViewState &state);
// Full view: the number stays at the top left as it is; the label goes in the cell's bottom
// quarter, right-aligned a little in from the cell's right edge, clear of the "..." of the
// listed reminders at that quarter's left, as large as the listings' text (up to three fifths
// of the quarter); the badge in the bottom-left corner of the cell's left eighth, below the
// number and left of the listings.
AlmanacCellLayout FullAlmanacCell(const CalendarViewState &state);
