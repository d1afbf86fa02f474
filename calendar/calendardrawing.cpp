#include "calendar/calendardrawing.h"

#include "almanac/almanacdrawing.h"
#include "calendar/calendarlayout.h"
#include "calendar/remindertext.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWeekendRed = 0xC8FF0000;
constexpr QRgb kGrey = 0xFFB4B4B4;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kHeaderRed = 0x80FF0000;
constexpr QRgb kHeaderDisc = 0x80FFFFFF;
constexpr QRgb kDayDisc = 0xC8FFFFFF;
constexpr QRgb kTodayDisc = 0x50FF7F27;
constexpr QRgb kSelectionBlue = 0xFF1791E4;
constexpr QRgb kFullTodayDisc = 0xC8FEB27D;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kOutline = 0x9B858585;

constexpr int kReminderDotSize = 5;
// The width of the white ring around a dot on the selected and today's discs.
constexpr double kDotRing = 1;

const QString &WeekdayName(int j)
{
    static const QString names[7] = {
        QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
    };
    return names[j];
}

const QString &TodayText()
{
    static const QString text = QStringLiteral("今天");
    return text;
}

QString TitleText(const CalendarViewState &state)
{
    return QStringLiteral(" %1年%2月").arg(state.year).arg(state.month);
}

double Trunc(double value)
{
    return std::trunc(value);
}

// No font for sizes of 0 points or less: such text is not drawn.
std::optional<QFont> CalendarFont(int points, bool bold, bool underline, bool antialiased)
{
    if (points <= 0)
        return std::nullopt;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setBold(bold);
    font.setUnderline(underline);
    if (!antialiased)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Text in a box without wrapping, clipped at the box.
void DrawTextIn(QPainter &painter, const QRectF &box, int alignment, QString text,
                const std::optional<QFont> &font, QRgb colour)
{
    if (!font)
        return;
    // The listings end in CR LF. In a one-line box the break would only open an empty second
    // line, which pushes vertically centred text up by half a line.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    painter.setFont(*font);
    painter.setPen(QColor::fromRgba(colour));
    painter.drawText(box, alignment, text);
}

// Where a listing's text has the repeat mark, the text drawn holds room for it: an em space and
// a thin space, a square the mark stands in and a gap after it, in every font the calendar
// uses. Drawn with the rest in one piece, the text keeps the baseline and the underline it
// would have as one.
constexpr char16_t kMarkRoom[] = u"\u2003\u2009";

// The repeat mark (kRepeatMark) as a glyph in the em square at the left of box: a clockwise
// circle arrow open at the right, its arrowhead at the upper right pointing down, as high as
// the Chinese characters of font (1.3 times its capitals, at most an em), centred in the square
// and on the middle of box, where text centred vertically in box has the middle of its
// characters; in colour, without antialiasing where the text has none.
void DrawRepeatMark(QPainter &painter, const QRectF &box, const QFont &font, QRgb colour)
{
    const QFontMetricsF metrics(font, painter.device());
    const bool antialiased = font.styleStrategy() != QFont::NoAntialias;
    const qreal em = metrics.horizontalAdvance(QChar(kMarkRoom[0]));
    const qreal size = std::min(em, metrics.capHeight() * 1.3);
    // Whole pixels where the text is drawn in whole pixels.
    const qreal stroke = std::max<qreal>(1, antialiased ? size / 8 : std::round(size / 8));
    const QPointF centre(box.left() + em / 2, box.center().y());
    const qreal r = (size - stroke) / 2;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    const QColor c = QColor::fromRgba(colour);
    // From below three o'clock clockwise over the bottom and the top to above it (Qt's angles
    // run anticlockwise from three o'clock).
    constexpr qreal kStart = -35, kSweep = -295;
    QPainterPath arc;
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    arc.arcMoveTo(circle, kStart);
    arc.arcTo(circle, kStart, kSweep);
    painter.setPen(QPen(c, stroke, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    // The arrowhead at the end, pointing the way the arc runs (clockwise on the screen).
    const qreal end = (kStart + kSweep) * std::numbers::pi / 180;
    const QPointF tip = arc.currentPosition();
    const QPointF along(std::sin(end), std::cos(end)); // clockwise tangent, y down
    const QPointF across(along.y(), -along.x());
    const qreal head = std::max<qreal>(2.5, stroke * 2.6);
    QPolygonF arrow;
    arrow << tip + along * head << tip - along * (head * 0.3) + across * head
          << tip - along * (head * 0.3) - across * head;
    painter.setPen(Qt::NoPen);
    painter.setBrush(c);
    painter.drawPolygon(arrow);
    painter.restore();
}

// A listing left-aligned and centred vertically in box: a one-off's as its text, an
// occurrence's with room for the repeat mark between its prefix and its body and the mark in it.
// The mark, the same from one composition to the next, goes through the scene's cache.
void DrawListing(QPainter &painter, const CalendarScene &scene, const QRectF &box,
                 const ListingText &listing, const std::optional<QFont> &font, QRgb colour)
{
    const int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (!listing.mark || !font) {
        DrawTextIn(painter, box, alignment, listing.prefix + listing.body, font, colour);
        return;
    }
    DrawTextIn(painter, box, alignment,
               listing.prefix + QString::fromUtf16(kMarkRoom) + listing.body, font, colour);
    const QFontMetricsF metrics(*font, painter.device());
    const qreal x = box.left() + metrics.horizontalAdvance(listing.prefix);
    if (x >= box.right())
        return;
    const qreal em = metrics.horizontalAdvance(QChar(kMarkRoom[0]));
    const QRectF mark(x, box.top(), std::min(em, box.right() - x), box.height());
    if (scene.cache) {
        scene.cache->Drawing(painter, mark, QStringLiteral("repeat mark"), *font, colour,
                             [&](QPainter &p, const QRectF &b) {
                                 DrawRepeatMark(p, b, *font, colour);
                             });
    } else {
        painter.save();
        painter.setClipRect(mark, Qt::IntersectClip);
        DrawRepeatMark(painter, mark, *font, colour);
        painter.restore();
    }
}

void FillEllipse(QPainter &painter, const CalendarScene &scene, const QRectF &box, QRgb colour)
{
    if (scene.cache)
        scene.cache->Ellipse(painter, box, colour);
    else
        DrawEllipse(painter, box, colour);
}

// Qt's raster engine hands a fill of more than about a hundred spans (rows) to its thread pool,
// which for a one-pixel column or a cell costs several times the fill itself: tall fills go in
// pieces of at most this many device rows, which changes no pixel.
constexpr int kRowsPerFill = 64;

void FillInPieces(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    // The pieces meet on whole device rows, where neither covers the other's pixels.
    const qreal ratio = painter.device()->devicePixelRatio();
    qreal top = rect.top();
    while (top < rect.bottom()) {
        const qreal next = std::min(rect.bottom(), (std::floor(top * ratio) + kRowsPerFill) / ratio);
        painter.fillRect(QRectF(rect.left(), top, rect.width(), next - top), colour);
        top = next;
    }
}

// Outlines the cell as a pen of the given width (0: one device pixel) centred on its edges and
// shifted by half its width onto whole pixels would: the top and bottom bands across the full
// width (the next cell's first column included), the sides between them, each pixel once. Four
// fills cost a fraction of stroking the rectangle.
void OutlineCell(QPainter &painter, const RegionRect &cell, QRgb colour, qreal width)
{
    const qreal t = width == 0 ? 1.0 / painter.device()->devicePixelRatio() : width;
    const QColor c = QColor::fromRgba(colour);
    const qreal x = cell.left, y = cell.top, w = cell.Width(), h = cell.Height();
    painter.fillRect(QRectF(x, y, w + t, t), c);
    painter.fillRect(QRectF(x, y + h, w + t, t), c);
    FillInPieces(painter, QRectF(x, y + t, t, h - t), c);
    FillInPieces(painter, QRectF(x + w, y + t, t, h - t), c);
}

QRectF Box(const RegionRect &r)
{
    return QRectF(r.left, r.top, r.Width(), r.Height());
}

// The disc inside a cell, an eighth of the cell in from each side.
QRectF InnerDisc(const RegionRect &cell)
{
    const double w = cell.Width(), h = cell.Height();
    return QRectF(cell.left + w / 8, cell.top + h / 8, 3 * w / 4, 3 * h / 4);
}

// With the Chinese calendar shown, a day off of the holidays (休) is drawn as a weekend day and
// a weekend day worked (班) as a weekday; the days of other months stay grey.
QRgb DayNumberColour(CalendarDate date, int displayedMonth, const AlmanacDay *almanac)
{
    if (date.month != displayedMonth)
        return kGrey;
    if (almanac && almanac->holiday)
        return almanac->holiday->kind == HolidayKind::Off ? kWeekendRed : kBlack;
    const int weekday = DayOfWeek(date.year, date.month, date.day);
    return weekday == 0 || weekday == 6 ? kWeekendRed : kBlack;
}

// The cell's entry in the scene's almanac while it shows one.
const AlmanacDay *AlmanacDayOf(const MonthAlmanac *almanac, int cell)
{
    return almanac ? &almanac->cells[cell] : nullptr;
}

bool IsSelected(const CalendarViewState &state, CalendarDate date)
{
    return state.day != NoDay && date == CalendarDate{state.year, state.month, state.day};
}

// The scene's reminders when they are those of the displayed grid; none otherwise.
const MonthReminders *CellsOf(const CalendarViewState &state, const CalendarScene &scene)
{
    return scene.month && scene.month->IsFor(state.year, state.month) ? scene.month : nullptr;
}

// The year and month buttons and the title background, both views.
void DrawTitleButtons(QPainter &painter, const CalendarViewState &state,
                      const CalendarScene &scene)
{
    DrawPicture(painter, scene, kPngPrevYearIcon, state.prevYear);
    DrawPicture(painter, scene, kPngPrevMonthIcon, state.prevMonth);
    DrawPicture(painter, scene, kPngTitleBackground, state.titleBox);
}

// The title " %d年%d月" in the title box, at its top or centred; the lunar year beside it while
// the scene shows the almanac and the two fit.
void DrawTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene,
               bool topAligned, const std::optional<QFont> &font)
{
    const MonthAlmanac *almanac = AlmanacOf(state, scene);
    if (almanac && font
        && DrawTitleWithLunarYear(painter, Box(state.titleBox), topAligned, TitleText(state), *font,
                                  kBlack, almanac->yearTitle))
        return;
    DrawTextIn(painter, Box(state.titleBox),
               topAligned ? int(Qt::AlignHCenter | Qt::AlignTop) : int(Qt::AlignCenter),
               TitleText(state), font, kBlack);
}

void DrawNextButtons(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    DrawPicture(painter, scene, kPngNextMonthIcon, state.nextMonth);
    DrawPicture(painter, scene, kPngNextYearIcon, state.nextYear);
}

} // namespace

QSizeF MeasureDayDigits(int pixelSize)
{
    if (pixelSize <= 0)
        return QSizeF(0, 0);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return QFontMetricsF(font).size(0, QStringLiteral("12"));
}

void DrawPicture(QPainter &painter, const CalendarScene &scene, int id, const QRectF &rect)
{
    if (!scene.pictures)
        return;
    if (scene.cache) {
        scene.cache->Picture(painter, *scene.pictures, id, rect);
        return;
    }
    const QImage image = rect.isEmpty() ? QImage() : scene.pictures->Get(id).Decoded();
    if (!image.isNull())
        painter.drawImage(rect, image);
}

void DrawPicture(QPainter &painter, const CalendarScene &scene, int id, const RegionRect &rect)
{
    DrawPicture(painter, scene, id, Box(rect));
}

void DrawNormalHeader(QPainter &painter, const CalendarViewState &state,
                      const CalendarScene &scene)
{
    const auto font = CalendarFont(state.fontSize, true, false, true);
    for (int j = 0; j < 7; ++j) {
        const RegionRect cell = HeaderCellRect(state, j);
        FillEllipse(painter, scene, InnerDisc(cell), kHeaderDisc);
        DrawTextIn(painter, Box(cell), Qt::AlignCenter, WeekdayName(j), font, kHeaderRed);
    }
}

void DrawNormalGrid(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    const MonthReminders *cells = CellsOf(state, scene);
    // With the Chinese calendar shown the number moves up and gets smaller, the same in every
    // cell.
    const MonthAlmanac *almanac = AlmanacOf(state, scene);
    const AlmanacCellLayout lunarCell = almanac ? NormalAlmanacCell(state) : AlmanacCellLayout();
    const auto font =
        CalendarFont(almanac ? lunarCell.numberPoints : state.fontSize, true, false, true);
    for (int i = 0; i < kGridCells; ++i) {
        const CalendarDate date = CellDate(state.year, state.month, i);
        const RegionRect cell = DayCellRect(state, i);
        const bool today = date == scene.today, selected = IsSelected(state, date);
        FillEllipse(painter, scene, InnerDisc(cell), kDayDisc);
        if (today)
            FillEllipse(painter, scene, Box(cell), kTodayDisc);
        if (selected)
            FillEllipse(painter, scene, InnerDisc(cell), kSelectionBlue);
        DrawTextIn(painter, almanac ? lunarCell.number.translated(cell.left, cell.top) : Box(cell),
                   Qt::AlignCenter, QString::number(date.day), font,
                   DayNumberColour(date, state.month, AlmanacDayOf(almanac, i)));
        const double w = cell.Width(), h = cell.Height();
        for (int k = 1; cells && k <= cells->ListedCount(i); ++k) {
            const QRectF dot(Trunc(cell.left + 7 * w / 9), Trunc(cell.top + k * h / 4 - 2),
                             kReminderDotSize, kReminderDotSize);
            // Red on the blue disc or today's orange is hardly darker or lighter than what is
            // around it: a white ring sets the dot off there. Drawn directly: the raster engine
            // draws ellipses of this size at a device pixel ratio of 2 a little differently from
            // a stamp of them, and there are never more than six.
            if (today || selected)
                DrawEllipse(painter, dot.adjusted(-kDotRing, -kDotRing, kDotRing, kDotRing), kWhite);
            FillEllipse(painter, scene, dot, kRed);
        }
    }
}

void DrawNormalTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    DrawTitleButtons(painter, state, scene);
    DrawTitle(painter, state, scene, true, CalendarFont(state.fontSize, false, false, false));
    DrawNextButtons(painter, state, scene);
    DrawPicture(painter, scene, kPngOverlay, state.todayButton);
    const bool hover = state.todayButton.Contains(scene.cursor);
    DrawTextIn(painter, Box(state.todayButton), Qt::AlignLeft | Qt::AlignTop, TodayText(),
               CalendarFont(state.fontSize, false, hover, false), kRed);
    DrawPicture(painter, scene, kPngFullViewIcon, state.fullViewButton);
}

void DrawReminderLines(QPainter &painter, const CalendarViewState &state,
                       const CalendarScene &scene)
{
    if (!scene.month)
        return;
    const std::vector<ShownReminder> &today = scene.month->Today();
    const int points = (7 * state.fontSize) / 9;
    for (int line = 0; line < 3; ++line) {
        const auto item = ReminderLineItem(line, today.size(), state.lineRotation);
        if (!item)
            continue;
        const RegionRect &rect = state.reminderLines[line];
        const bool hover = rect.Contains(scene.cursor);
        DrawListing(painter, scene, Box(rect),
                    ReminderLine(today[*item], int(*item) + 1, today.size() > 3),
                    CalendarFont(points, false, hover, false), kRed);
        DrawPicture(painter, scene, kPngOverlay, rect);
    }
}

void DrawFullHeader(QPainter &painter, const CalendarViewState &state)
{
    const auto font = CalendarFont(state.fontSize, true, false, true);
    for (int j = 0; j < 7; ++j) {
        const RegionRect cell = HeaderCellRect(state, j);
        OutlineCell(painter, cell, kOutline, 0);
        DrawTextIn(painter, Box(cell), Qt::AlignCenter, WeekdayName(j), font, kRed);
    }
}

void DrawFullGrid(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    const MonthReminders *cells = CellsOf(state, scene);
    const MonthAlmanac *almanac = AlmanacOf(state, scene);
    const auto numberFont = CalendarFont(state.fontSize, true, false, true);
    const auto listFont = CalendarFont((7 * state.fontSize) / 9, false, false, true);
    const QString more = QStringLiteral("...");
    for (int i = 0; i < kGridCells; ++i) {
        const CalendarDate date = CellDate(state.year, state.month, i);
        const RegionRect cell = DayCellRect(state, i);
        FillInPieces(painter, Box(cell), QColor::fromRgba(kWhite));
        OutlineCell(painter, cell, kOutline, 1);
        if (IsSelected(state, date))
            FillInPieces(painter, Box(cell), QColor::fromRgba(kSelectionBlue));
        if (date == scene.today)
            FillEllipse(painter, scene, Box(cell), kFullTodayDisc);
        DrawTextIn(painter, Box(cell), Qt::AlignLeft | Qt::AlignTop, QString::number(date.day),
                   numberFont, DayNumberColour(date, state.month, AlmanacDayOf(almanac, i)));

        const double w = cell.Width(), h = cell.Height();
        const auto listingBox = [&](int k) {
            return QRectF(Trunc(cell.left + w / 8), Trunc(cell.top + k * h / 4), 7 * w / 8, h / 4);
        };
        if (!cells)
            continue;
        for (int k = 0; k < cells->ListedCount(i); ++k)
            DrawListing(painter, scene, listingBox(k), CellListing(cells->Listed(i, k), k + 1),
                        listFont, kWeekendRed);
        // One "..." stands for all further reminders: drawn once per reminder it would only
        // darken itself, at the cost of one text per reminder of a crowded day.
        if (cells->Count(i) > DayIndex::kListed)
            DrawTextIn(painter, listingBox(3), Qt::AlignLeft | Qt::AlignVCenter, more, listFont,
                       kWeekendRed);
    }
}

void DrawFullTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    DrawTitleButtons(painter, state, scene);
    DrawTitle(painter, state, scene, false, CalendarFont(3 * state.fontSize, false, false, true));
    DrawNextButtons(painter, state, scene);
    const bool hover = state.todayButton.Contains(scene.cursor);
    DrawTextIn(painter, Box(state.todayButton), Qt::AlignCenter, TodayText(),
               CalendarFont(3 * state.fontSize, false, hover, true), kRed);
    DrawPicture(painter, scene, kPngRestoreIcon, state.restoreButton);
}
