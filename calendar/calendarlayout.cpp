#include "calendar/calendarlayout.h"

#include "calendar/dategrid.h"

#include <algorithm>
#include <cmath>

namespace {

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

// The title band of both views: year and month buttons around the title box.
void LayoutTitleBand(CalendarViewState &s, int w, int h)
{
    const int top = h / 4;
    const int buttonBottom = h / 4 + h / 2;
    s.prevYear = {w, top, (3 * w) / 2, buttonBottom};
    s.prevMonth = {(3 * w) / 2, top, 2 * w, buttonBottom};
    s.titleBox = {2 * w, top, Trunc(2.5 * w + 2 * w), h / 4 + (4 * h) / 7};
    s.nextMonth = {Trunc(4.5 * w), top, 5 * w, buttonBottom};
    s.nextYear = {5 * w, top, Trunc(5.5 * w), buttonBottom};
}

} // namespace

FontBox LayoutNormalRegions(CalendarViewState &s)
{
    const int w = s.windowWidth / 8;
    const int h = Trunc(s.windowHeight / 9.5);
    s.unitWidth = w;
    s.unitHeight = h;
    s.dragHandle = {0, 0, w, h};
    s.collapseToggle = {0, h, w, 2 * h};
    LayoutTitleBand(s, w, h);
    // Reaches a quarter unit into the weekday row.
    s.todayButton = {Trunc(5.5 * w), Trunc(0.25 * h), 7 * w, h + h / 4};
    s.fullViewButton = {7 * w, 0, 8 * w, h};
    s.reminderLines[0] = {w, 8 * h, 8 * w, Trunc(8.5 * h)};
    s.reminderLines[1] = {w, Trunc(8.5 * h), 8 * w, 9 * h};
    s.reminderLines[2] = {w, 9 * h, 8 * w, Trunc(9.5 * h)};
    s.resizeGrip = {0, 7 * h, w, 8 * h};
    return {w / 2, h / 2};
}

FontBox LayoutFullRegions(CalendarViewState &s)
{
    const int w = Trunc(s.fullWidth / 7.0);
    const int h = Trunc(s.fullHeight * 0.125);
    s.unitWidth = w;
    s.unitHeight = h;
    LayoutTitleBand(s, w, h);
    s.todayButton = {Trunc(5.5 * w), h / 4, Trunc(6.5 * w), h / 4 + h / 2};
    s.restoreButton = {Trunc(6.5 * w), 0, 7 * w, h / 2};
    return {Trunc(s.fullWidth * 0.125 * 0.25) / 2, Trunc(s.fullHeight / 9.0 / 3.0) / 2};
}

int FitDayFontSize(FontBox box, const std::function<QSizeF(int pixelSize)> &measure)
{
    for (int s = 0; s <= 99; ++s) {
        const QSizeF size = s == 0 ? QSizeF(0, 0) : measure(s);
        const bool fits = box.width >= size.width() && box.height >= size.height();
        if (!fits)
            return s - 1; // -1 when even trial 0 does not fit
    }
    return 99;
}

QRect CompositionTarget(const CalendarViewState &s)
{
    if (s.fullView)
        return QRect(0, 0, s.fullWidth, s.fullHeight);
    return QRect(s.windowLeft, s.windowTop, 8 * s.unitWidth, Trunc(9.5 * s.unitHeight));
}

RegionRect DayCellRect(const CalendarViewState &s, int index)
{
    const int w = s.unitWidth, h = s.unitHeight;
    const int col = index % 7, row = index / 7;
    const int x = (s.fullView ? col : col + 1) * w;
    const int y = (row + 2) * h;
    return {x, y, x + w, y + h};
}

RegionRect HeaderCellRect(const CalendarViewState &s, int j)
{
    const int w = s.unitWidth, h = s.unitHeight;
    const int x = (s.fullView ? j : j + 1) * w;
    return {x, h, x + w, 2 * h};
}

int DayCellAt(const CalendarViewState &s, QPoint p)
{
    const int w = s.unitWidth, h = s.unitHeight;
    if (w <= 0 || h <= 0)
        return -1;
    const int col = p.x() / w - (s.fullView ? 0 : 1);
    const int row = p.y() / h - 2;
    if (p.x() < 0 || p.y() < 0 || col < 0 || col > 6 || row < 0 || row > 5)
        return -1;
    return row * 7 + col;
}

namespace {

// The share of a font's em that digits and Chinese characters cover from top to bottom (cap
// height of Liberation Sans; the ink of a CJK glyph).
constexpr double kDigitInk = 0.72;
constexpr double kHanInk = 0.88;

// The em of a font of S points on the calendar's 96 dots per inch.
double PointsToPixels(int points)
{
    return points * 4.0 / 3.0;
}

} // namespace

AlmanacCellLayout NormalAlmanacCell(const CalendarViewState &s)
{
    const double w = s.unitWidth, h = s.unitHeight;
    AlmanacCellLayout layout;
    // A quarter of the cell high and two characters within the disc's width, but not below the
    // floor; and two characters always fit the cell with a pixel to spare on each side, so that
    // the labels of neighbouring cells never run together.
    const int preferred = std::min(int(std::lround(0.27 * h)), int(std::floor(0.4 * w)));
    const int fitting = int(std::floor((w - 2) / 2));
    layout.labelPixels = std::max(1, std::min(std::max(kMinLabelPixels, preferred), fitting));

    // A sixth smaller than without the label, which leaves the two room on the disc.
    layout.numberPoints = (5 * s.fontSize) / 6;
    const double em = PointsToPixels(std::max(layout.numberPoints, 0));
    const double digits = kDigitInk * em;
    const double label = kHanInk * layout.labelPixels;
    const double gap = std::max(1.0, std::round(0.04 * h));
    // The block of number and label, centred on the cell's disc; a cell too low for both
    // keeps the number at its top.
    const double top = std::max(0.0, (h - (digits + gap + label)) / 2);
    const double numberCentre = top + digits / 2;
    const double labelCentre = top + digits + gap + label / 2;
    // Boxes a cell high around each centre, so that the line's leading never clips a glyph;
    // the label's box keeps to the cell's width and bottom.
    layout.number = QRectF(0, numberCentre - h / 2, w, h);
    const double labelHalf = std::min(layout.labelPixels * 1.0, h - labelCentre);
    layout.label = QRectF(0, labelCentre - labelHalf, w, 2 * labelHalf);
    // The badge: a third of the cell high and a third of it wide at most, its glyph four fifths
    // of it and not below the floor. It goes in the top-left corner where it clears the number:
    // left of its widest (two digits, each 0.556 em wide, of which a side bearing of about
    // 0.05 em is blank) or above it. A cell too small for that gets the corner flag.
    const double side = std::max(std::round(kMinMarkPixels / 0.8),
                                 std::min(std::round(h / 3), std::floor(w / 3)));
    layout.markPixels = std::max(kMinMarkPixels, int(std::lround(0.8 * side)));
    const double numberLeft = w / 2 - 0.556 * em + 0.05 * em;
    if (side + 1 <= std::max(numberLeft, top)) {
        layout.mark = QRectF(1, 1, side, side);
    } else {
        layout.markIsFlag = true;
        const double flag = std::max(4.0, std::round(std::min(w, h) / 3));
        layout.mark = QRectF(0, 0, flag, flag);
    }
    return layout;
}

AlmanacCellLayout FullAlmanacCell(const CalendarViewState &s)
{
    const double w = s.unitWidth, h = s.unitHeight;
    const double column = w / 8; // left of the listed reminders
    const double quarter = h / 4;
    AlmanacCellLayout layout;
    layout.numberPoints = s.fontSize;
    layout.number = QRectF(0, 0, w, h);
    const double em = PointsToPixels(std::max(s.fontSize, 0));
    // Half a quarter of the cell high and smaller than the number, not below the floor; two
    // characters always fit the column.
    const int preferred = std::min(int(std::lround(0.5 * quarter)), int(std::lround(0.75 * em)));
    // The column less a pixel at the cell's outline and one on either side of the text.
    const int fitting = int(std::floor((column - 3) / 2));
    layout.labelPixels = std::max(1, std::min(std::max(kMinLabelPixels, preferred), fitting));
    const int side = std::max(int(std::lround(kMinMarkPixels / 0.8)),
                              std::min(int(std::lround(0.7 * quarter)), int(column) - 4));
    layout.markPixels = std::max(kMinMarkPixels, int(std::lround(0.8 * side)));
    // Under the number's line (its em and a little), in the second quarter when it is free.
    const double labelTop = std::max(quarter, 1.2 * em);
    layout.label = QRectF(1, labelTop, column - 1, std::max(quarter, 1.5 * layout.labelPixels));
    layout.labelAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    layout.mark = QRectF(2, h - side - 2, side, side);
    return layout;
}
