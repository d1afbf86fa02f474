#include "calendar/calendarlayout.h"

#include "calendar/dategrid.h"

#include <algorithm>
#include <cmath>
#include <optional>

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

// The share of a font's em that the ink covers: from the baseline up to the top of a digit
// (Liberation Sans, bold or not; hinting rounds it up to whole pixels), half the width of two
// digits (their advance, a little more than their ink), and the height of a Chinese character,
// which at the labels' small sizes is hinted to the whole em.
constexpr double kDigitInk = 0.72;
constexpr double kTwoDigitsHalf = 0.556;
constexpr double kHanInk = 1.0;
// Whole labels of three characters are drawn from this size on even where the short forms
// could be larger.
constexpr int kComfortableLabelPixels = 12;
// The largest label for a number's em: a Chinese character's ink then stays lower than the
// digits'.
constexpr double kLabelOfNumber = 0.65;
// Pixels of the disc kept free around the ink, for a glyph that lands half a pixel off the
// centre of its box.
constexpr double kOnDisc = 0.5;

// The em of a font of S points on the calendar's 96 dots per inch.
double PointsToPixels(int points)
{
    return points * 4.0 / 3.0;
}

// How far above or below the centre of the ellipse with half-axes a and b a horizontal band of
// half-width halfWidth, centred on it, may reach with its corners inside; negative when the
// band is wider than the ellipse.
double Reach(double a, double b, double halfWidth)
{
    if (halfWidth >= a)
        return -1;
    const double r = halfWidth / a;
    return b * std::sqrt(1 - r * r);
}

// A stack of two inks centred on the disc's vertical axis, the number's (height digits,
// half-width numberHalf) above the label's (height label, half-width labelHalf) with a gap:
// the top of the number's ink relative to the disc's centre, in the middle of the room that
// keeps both on the ellipse; nothing where there is none.
std::optional<double> StackTop(double a, double b, double digits, double numberHalf, double gap,
                               double label, double labelHalf)
{
    const double numberReach = Reach(a, b, numberHalf), labelReach = Reach(a, b, labelHalf);
    if (numberReach < 0 || labelReach < 0)
        return std::nullopt;
    const double toLabel = digits + gap;
    const double lowest = std::max(-numberReach, -labelReach - toLabel);
    const double highest = std::min(numberReach - digits, labelReach - toLabel - label);
    if (lowest > highest)
        return std::nullopt;
    return (lowest + highest) / 2;
}

} // namespace

AlmanacCellLayout NormalAlmanacCell(const CalendarViewState &s)
{
    const double w = s.unitWidth, h = s.unitHeight;
    AlmanacCellLayout layout;
    const double a = 3 * w / 8 - kOnDisc, b = 3 * h / 8 - kOnDisc;
    const double gap = std::max(1.0, std::round(0.04 * h));

    struct Stack
    {
        int points = 0, pixels = 0;
        bool shortLabels = false;
        double top = 0;    // of the number's ink, from the disc's centre
        double digits = 0; // the number's ink height
    };
    // For whole and for short labels, the largest label, then the larger number.
    std::optional<Stack> whole, shortened;
    for (int points = (5 * s.fontSize) / 6; points >= std::max(1, (2 * s.fontSize) / 3);
         --points) {
        const double em = PointsToPixels(points);
        const double digits = std::ceil(kDigitInk * em);
        const double numberHalf = kTwoDigitsHalf * em;
        // A quarter of the cell high, its ink lower than the digits', but not below the floor.
        const int preferred = std::max(
            kMinLabelPixels,
            std::min(int(std::lround(0.27 * h)), int(std::floor(kLabelOfNumber * em))));
        for (const int characters : {kLongestLabel, 2}) {
            std::optional<Stack> &best = characters == kLongestLabel ? whole : shortened;
            for (int pixels = preferred; pixels > (best ? best->pixels : kMinLabelPixels - 1);
                 --pixels) {
                if (const auto top = StackTop(a, b, digits, numberHalf, gap, kHanInk * pixels,
                                              characters * pixels / 2.0)) {
                    best = Stack{points, pixels, characters < kLongestLabel, *top, digits};
                    break;
                }
            }
        }
    }
    // The whole labels unless they would be small where the short ones are larger.
    const std::optional<Stack> stack =
        whole && (whole->pixels >= kComfortableLabelPixels || !shortened
                  || whole->pixels + 1 >= shortened->pixels)
        ? whole
        : shortened;

    double numberCentre = h / 2, numberTop = 0;
    double em = PointsToPixels(std::max(s.fontSize, 0));
    layout.numberPoints = s.fontSize;
    layout.number = QRectF(0, 0, w, h);
    if (stack) {
        em = PointsToPixels(stack->points);
        numberTop = h / 2 + stack->top;
        numberCentre = numberTop + stack->digits / 2;
        const double labelCentre = numberTop + stack->digits + gap + kHanInk * stack->pixels / 2;
        layout.numberPoints = stack->points;
        layout.labelPixels = stack->pixels;
        layout.shortLabels = stack->shortLabels;
        // Boxes a cell high around each centre, so that the line's leading never clips a glyph;
        // the label's box keeps to the cell.
        layout.number = QRectF(0, numberCentre - h / 2, w, h);
        const double labelHalf =
            std::min({double(stack->pixels), h - labelCentre, labelCentre});
        layout.label = QRectF(0, labelCentre - labelHalf, w, 2 * labelHalf);
    } else {
        numberTop = h / 2 - kDigitInk * em / 2;
    }

    // The badge: a third of the cell high and a third of it wide at most, its glyph four fifths
    // of it and not below the floor. It goes in the top-left corner where it clears the number:
    // left of its widest (two digits, of which a side bearing of about 0.05 em is blank) or
    // above it. A cell too small for that gets the corner flag.
    const double side = std::max(std::round(kMinMarkPixels / 0.8),
                                 std::min(std::round(h / 3), std::floor(w / 3)));
    layout.markPixels = std::max(kMinMarkPixels, int(std::lround(0.8 * side)));
    const double numberLeft = w / 2 - kTwoDigitsHalf * em + 0.05 * em;
    if (side + 1 <= std::max(numberLeft, numberTop)) {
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
    // The bottom quarter holds at most the "..." of further reminders, at its left in the
    // listings' font; the label keeps that much and as much again clear of it.
    const double listEm = PointsToPixels(std::max((7 * s.fontSize) / 9, 0));
    const double right = std::max(3.0, std::round(w / 48));
    const double room = w - column - right - 3 * listEm;
    // As large as the listed reminders' text, but not above three fifths of the quarter.
    const int pixels = std::min(int(std::lround(0.6 * quarter)), int(std::floor(listEm)));
    if (pixels >= kMinLabelPixels && kLongestLabel * pixels <= room) {
        layout.labelPixels = pixels;
    } else if (pixels >= kMinLabelPixels && 2 * pixels <= room) {
        layout.labelPixels = pixels;
        layout.shortLabels = true;
    }
    layout.label = QRectF(column, 3 * quarter, w - column - right, quarter);
    layout.labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
    const int side = std::max(int(std::lround(kMinMarkPixels / 0.8)),
                              std::min(int(std::lround(0.7 * quarter)), int(column) - 4));
    layout.markPixels = std::max(kMinMarkPixels, int(std::lround(0.8 * side)));
    layout.mark = QRectF(2, h - side - 2, side, side);
    return layout;
}
