#include "almanac/almanacdrawing.h"

#include "calendar/calendarlayout.h"
#include "calendar/calendarscene.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The label's and the badge's fonts: "Arial" as every calendar text, the Chinese glyphs from
// the fallback font.
QFont LunarFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

const QString &HolidayGlyph(HolidayKind kind)
{
    static const QString off = QStringLiteral("休"), workday = QStringLiteral("班");
    return kind == HolidayKind::Off ? off : workday;
}

bool IsSelectedDay(const CalendarViewState &state, CalendarDate date)
{
    return state.day != NoDay && date == CalendarDate{state.year, state.month, state.day};
}

// Text in a box, clipped to it, through the scene's cache when it has one.
void DrawText(QPainter &painter, PaintCache *cache, const QRectF &box, Qt::Alignment alignment,
              const QString &text, const QFont &font, QRgb colour)
{
    if (cache) {
        cache->Text(painter, box, int(alignment), text, font, colour);
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(colour));
    painter.drawText(box, int(alignment), text);
    painter.restore();
}

// A rounded square in the kind's colour with its glyph in white, readable on the white disc, on
// a skin and on the bare desktop alike; where the cell has no room for that, the flag: the
// square's top-left half in that colour.
void DrawMark(QPainter &painter, PaintCache *cache, const QRectF &box, bool flag,
              HolidayKind kind, const QFont &font, bool inMonth)
{
    if (!inMonth)
        painter.setOpacity(kOtherMonthMarkOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kind == HolidayKind::Off ? kHolidayMarkColour
                                                              : kWorkdayMarkColour));
    if (flag) {
        const QPointF corner[] = {box.topLeft(), box.topRight(), box.bottomLeft()};
        painter.drawPolygon(corner, 3);
    } else {
        const qreal radius = box.height() / 5;
        painter.drawRoundedRect(box, radius, radius);
        DrawText(painter, cache, box, Qt::AlignCenter, HolidayGlyph(kind), font,
                 kMarkGlyphColour);
    }
    if (!inMonth)
        painter.setOpacity(1.0);
}

// The labels and badges of every cell, placed by layout.
void DrawCells(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene,
               const MonthAlmanac &almanac, const AlmanacCellLayout &layout)
{
    // A layout without labels has a size of 0, which no font takes.
    const QFont labelFont = LunarFont(std::max(layout.labelPixels, 1), false);
    const QFont markFont = LunarFont(layout.markPixels, true);
    for (int i = 0; i < kGridCells; ++i) {
        const AlmanacDay &day = almanac.cells[i];
        const RegionRect cell = DayCellRect(state, i);
        const bool inMonth = day.date.month == state.month;
        const QString &label = layout.shortLabels ? day.label.shortText : day.label.text;
        if (layout.labelPixels > 0 && !label.isEmpty())
            DrawText(painter, scene.cache, layout.label.translated(cell.left, cell.top),
                     layout.labelAlignment, label, labelFont,
                     LunarLabelColour(day, inMonth, IsSelectedDay(state, day.date)));
        if (day.holiday)
            DrawMark(painter, scene.cache, layout.mark.translated(cell.left, cell.top),
                     layout.markIsFlag, day.holiday->kind, markFont, inMonth);
    }
}

} // namespace

const MonthAlmanac *AlmanacOf(const CalendarViewState &state, const CalendarScene &scene)
{
    return scene.almanac && scene.almanac->IsFor(state.year, state.month) ? scene.almanac
                                                                          : nullptr;
}

QRgb LunarLabelColour(const AlmanacDay &day, bool inMonth, bool selected)
{
    if (selected)
        return kLunarSelectedColour;
    if (!inMonth)
        return kLunarOtherMonthColour;
    switch (day.label.kind) {
    case DayLabelKind::Festival:
    case DayLabelKind::SolarTerm:
        return kLunarAccentColour;
    case DayLabelKind::LunarDay:
    case DayLabelKind::LunarMonth:
        break;
    }
    return kLunarLabelColour;
}

void DrawNormalAlmanac(QPainter &painter, const CalendarViewState &state,
                       const CalendarScene &scene)
{
    if (const MonthAlmanac *almanac = AlmanacOf(state, scene))
        DrawCells(painter, state, scene, *almanac, NormalAlmanacCell(state));
}

void DrawFullAlmanac(QPainter &painter, const CalendarViewState &state,
                     const CalendarScene &scene)
{
    if (const MonthAlmanac *almanac = AlmanacOf(state, scene))
        DrawCells(painter, state, scene, *almanac, FullAlmanacCell(state));
}

bool DrawTitleWithLunarYear(QPainter &painter, const QRectF &box, bool topAligned,
                            const QString &title, const QFont &titleFont, QRgb titleColour,
                            const QString &year)
{
    if (year.isEmpty())
        return false;
    // Points to pixels at the calendar's 96 dots per inch.
    const qreal full = titleFont.pointSizeF() > 0 ? titleFont.pointSizeF() * 4 / 3
                                                  : qreal(titleFont.pixelSize());
    const QFontMetricsF fullMetrics(titleFont, painter.device());
    QFont lineFont = titleFont, yearFont = titleFont;
    qreal titleWidth = 0, gap = 0, yearWidth = 0;
    // The title at its own size first, then both a pixel smaller at a time.
    for (int step = 0;; ++step) {
        const qreal pixels = step == 0 ? full : std::ceil(full) - step;
        const qreal yearPixels = std::floor(pixels * 7 / 9);
        if (yearPixels < kMinLabelPixels)
            return false;
        if (step > 0)
            lineFont.setPixelSize(int(pixels));
        yearFont.setPixelSize(int(yearPixels));
        const QFontMetricsF yearMetrics(yearFont, painter.device());
        titleWidth = QFontMetricsF(lineFont, painter.device()).horizontalAdvance(title);
        gap = yearMetrics.height() / 3;
        yearWidth = yearMetrics.horizontalAdvance(year);
        if (titleWidth + gap + yearWidth <= box.width())
            break;
    }

    // The baseline where the title alone would have it; a smaller line is lowered to keep the
    // middle of its digits at the same height.
    const QFontMetricsF lineMetrics(lineFont, painter.device());
    const qreal fullBaseline = topAligned
        ? box.top() + fullMetrics.ascent()
        : box.center().y() + (fullMetrics.ascent() - fullMetrics.descent()) / 2;
    const qreal baseline =
        fullBaseline - (fullMetrics.capHeight() - lineMetrics.capHeight()) / 2;
    const qreal left = box.center().x() - (titleWidth + gap + yearWidth) / 2;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setFont(lineFont);
    painter.setPen(QColor::fromRgba(titleColour));
    painter.drawText(QPointF(left, baseline), title);
    painter.setFont(yearFont);
    painter.setPen(QColor::fromRgba(kLunarYearColour));
    painter.drawText(QPointF(left + titleWidth + gap, baseline), year);
    painter.restore();
    return true;
}
