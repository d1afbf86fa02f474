#include "calendar/calendarpainter.h"

#include "calendar/calendarlayout.h"
#include "calendar/remindertext.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <cstring>

namespace {

// 96 dots per inch: S points are 4S/3 logical pixels.
constexpr int kDotsPerMeter = 3780;

// Scaled copies and stamps kept before the cache starts over (a view uses about fifteen
// copies and six stamps; a resize drag leaves sizes behind).
constexpr std::size_t kMaxScaledCopies = 48;
constexpr std::size_t kMaxStamps = 32;
// Stamps place a shape to 1/256 of a device pixel.
constexpr double kStampUnit = 256.0;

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

void DrawEllipse(QPainter &painter, const QRectF &box, QRgb colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(box);
}

void FillEllipse(QPainter &painter, const CalendarScene &scene, const QRectF &box, QRgb colour)
{
    if (scene.cache)
        scene.cache->Ellipse(painter, box, colour);
    else
        DrawEllipse(painter, box, colour);
}

bool IsWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// Draws image 1:1 onto the device rectangle (whole device pixels) that logical covers: a plain
// blit, since smooth scaling has nothing to do there but would still take the slow path.
void Blit(QPainter &painter, const QRectF &logical, const QImage &image)
{
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(logical, image, QRectF(image.rect()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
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

QRgb DayNumberColour(CalendarDate date, int displayedMonth)
{
    if (date.month != displayedMonth)
        return kGrey;
    const int weekday = DayOfWeek(date.year, date.month, date.day);
    return weekday == 0 || weekday == 6 ? kWeekendRed : kBlack;
}

bool IsSelected(const CalendarViewState &state, CalendarDate date)
{
    return state.day != NoDay && date == CalendarDate{state.year, state.month, state.day};
}

void DrawPicture(QPainter &painter, const CalendarScene &scene, int id, const QRectF &rect)
{
    if (!scene.pictures)
        return;
    if (scene.cache) {
        scene.cache->Picture(painter, *scene.pictures, id, rect);
        return;
    }
    const QImage &image = scene.pictures->Get(id);
    if (!image.isNull() && !rect.isEmpty())
        painter.drawImage(rect, image);
}

void DrawPicture(QPainter &painter, const CalendarScene &scene, int id, const RegionRect &rect)
{
    DrawPicture(painter, scene, id, Box(rect));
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

void DrawNextButtons(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    DrawPicture(painter, scene, kPngNextMonthIcon, state.nextMonth);
    DrawPicture(painter, scene, kPngNextYearIcon, state.nextYear);
}

} // namespace

const QImage &CalendarPictures::Get(int id) const
{
    static const QImage absent;
    if (id == kSkinA)
        return skinA;
    if (id == kSkinB)
        return skinB;
    const auto it = png.find(id);
    return it == png.end() ? absent : it->second;
}

void PaintCache::Picture(QPainter &painter, const CalendarPictures &pictures, int id,
                         const QRectF &rect)
{
    const QImage &source = pictures.Get(id);
    if (source.isNull() || rect.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatio();
    const QRectF device(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                        rect.height() * ratio);
    const QSize deviceSize(qRound(device.width()), qRound(device.height()));
    if (deviceSize.isEmpty())
        return;
    const CopyId copyId{id, deviceSize.width(), deviceSize.height()};
    auto it = m_copies.find(copyId);
    if (it == m_copies.end() || it->second.sourceKey != source.cacheKey()) {
        if (it == m_copies.end() && m_copies.size() >= kMaxScaledCopies)
            m_copies.clear();
        Copy copy;
        copy.sourceKey = source.cacheKey();
        copy.image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                         .scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = m_copies.insert_or_assign(copyId, std::move(copy)).first;
    }
    const QImage &copy = it->second.image;
    const bool onPixels = IsWhole(device.x()) && IsWhole(device.y())
        && IsWhole(device.width()) && IsWhole(device.height());
    if (onPixels && painter.worldTransform().isIdentity())
        Blit(painter, rect, copy);
    else
        painter.drawImage(rect, copy, QRectF(copy.rect()));
}

void PaintCache::Ellipse(QPainter &painter, const QRectF &box, QRgb colour)
{
    if (box.isEmpty())
        return;
    if (!painter.worldTransform().isIdentity()) {
        DrawEllipse(painter, box, colour);
        return;
    }
    // The stamp holds the ellipse at the box's offset within its first device pixel, so
    // blitting it at whole device pixels puts every edge where the ellipse itself would fall.
    const qreal ratio = painter.device()->devicePixelRatio();
    const double x = box.x() * ratio, y = box.y() * ratio;
    const double left = std::floor(x), top = std::floor(y);
    const StampId id{colour, int(std::lround((x - left) * kStampUnit)),
                     int(std::lround((y - top) * kStampUnit)),
                     int(std::lround(box.width() * ratio * kStampUnit)),
                     int(std::lround(box.height() * ratio * kStampUnit))};
    auto it = m_stamps.find(id);
    if (it == m_stamps.end()) {
        if (m_stamps.size() >= kMaxStamps)
            m_stamps.clear();
        const QRectF shape(std::get<1>(id) / kStampUnit, std::get<2>(id) / kStampUnit,
                           std::get<3>(id) / kStampUnit, std::get<4>(id) / kStampUnit);
        QImage stamp(int(std::ceil(shape.right())), int(std::ceil(shape.bottom())),
                     QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        QPainter stampPainter(&stamp);
        stampPainter.setRenderHint(QPainter::Antialiasing);
        DrawEllipse(stampPainter, shape, colour);
        stampPainter.end();
        it = m_stamps.emplace(id, std::move(stamp)).first;
    }
    const QImage &stamp = it->second;
    Blit(painter, QRectF(left / ratio, top / ratio, stamp.width() / ratio, stamp.height() / ratio),
         stamp);
}

void PaintCache::Clear()
{
    m_copies.clear();
    m_stamps.clear();
}

QSizeF MeasureDayDigits(int pixelSize)
{
    if (pixelSize <= 0)
        return QSizeF(0, 0);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    return QFontMetricsF(font).size(0, QStringLiteral("12"));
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
    const auto font = CalendarFont(state.fontSize, true, false, true);
    for (int i = 0; i < kGridCells; ++i) {
        const CalendarDate date = CellDate(state.year, state.month, i);
        const RegionRect cell = DayCellRect(state, i);
        FillEllipse(painter, scene, InnerDisc(cell), kDayDisc);
        if (date == scene.today)
            FillEllipse(painter, scene, Box(cell), kTodayDisc);
        if (IsSelected(state, date))
            FillEllipse(painter, scene, InnerDisc(cell), kSelectionBlue);
        DrawTextIn(painter, Box(cell), Qt::AlignCenter, QString::number(date.day), font,
                   DayNumberColour(date, state.month));
        const double w = cell.Width(), h = cell.Height();
        for (int k = 1; cells && k <= cells->ListedCount(i); ++k) {
            const QRectF dot(Trunc(cell.left + 7 * w / 9), Trunc(cell.top + k * h / 4 - 2),
                             kReminderDotSize, kReminderDotSize);
            FillEllipse(painter, scene, dot, kRed);
        }
    }
}

void DrawNormalTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene)
{
    DrawTitleButtons(painter, state, scene);
    DrawTextIn(painter, Box(state.titleBox), Qt::AlignHCenter | Qt::AlignTop, TitleText(state),
               CalendarFont(state.fontSize, false, false, false), kBlack);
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
    const std::vector<PlanItem> &today = scene.month->Today();
    const int points = (7 * state.fontSize) / 9;
    for (int line = 0; line < 3; ++line) {
        const auto item = ReminderLineItem(line, today.size(), state.lineRotation);
        if (!item)
            continue;
        const RegionRect &rect = state.reminderLines[line];
        const bool hover = rect.Contains(scene.cursor);
        DrawTextIn(painter, Box(rect), Qt::AlignLeft | Qt::AlignVCenter,
                   ReminderLineText(today[*item], int(*item) + 1, today.size() > 3),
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
                   numberFont, DayNumberColour(date, state.month));

        const double w = cell.Width(), h = cell.Height();
        const auto listingBox = [&](int k) {
            return QRectF(Trunc(cell.left + w / 8), Trunc(cell.top + k * h / 4), 7 * w / 8, h / 4);
        };
        if (!cells)
            continue;
        for (int k = 0; k < cells->ListedCount(i); ++k)
            DrawTextIn(painter, listingBox(k), Qt::AlignLeft | Qt::AlignVCenter,
                       CellListingText(cells->Listed(i, k), k + 1), listFont, kWeekendRed);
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
    DrawTextIn(painter, Box(state.titleBox), Qt::AlignCenter, TitleText(state),
               CalendarFont(3 * state.fontSize, false, false, true), kBlack);
    DrawNextButtons(painter, state, scene);
    const bool hover = state.todayButton.Contains(scene.cursor);
    DrawTextIn(painter, Box(state.todayButton), Qt::AlignCenter, TodayText(),
               CalendarFont(3 * state.fontSize, false, hover, true), kRed);
    DrawPicture(painter, scene, kPngRestoreIcon, state.restoreButton);
}

// ---- CalendarComposer

namespace {

constexpr int kKeyedPictures[] = {
    CalendarPictures::kSkinA, CalendarPictures::kSkinB, kPngMoveIcon, kPngCollapseIcon,
    kPngExpandIconA, kPngPrevMonthIcon, kPngPrevYearIcon, kPngNextYearIcon, kPngNextMonthIcon,
    kPngTitleBackground, kPngFullViewIcon, kPngRestoreIcon, kPngExpandIconB, kPngResizeIcon,
    kPngOverlay,
};

void BeginPainting(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
}

// A transparent image of the logical size at the ratio, reusing image's buffer when nothing
// else holds it.
void PrepareImage(QImage &image, QSize logical, qreal ratio)
{
    const QSize device(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    if (image.size() != device || image.devicePixelRatio() != ratio || !image.isDetached()) {
        image = QImage(device, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
    }
}

} // namespace

bool CalendarComposer::SkinsLookAlike(const CalendarPictures &pictures)
{
    const qint64 a = pictures.skinA.cacheKey(), b = pictures.skinB.cacheKey();
    if (m_lookAlikeKeys != std::pair(a, b)) {
        // Every skin pair so far holds one picture twice; the pixel comparison runs once per
        // pair, not per composition.
        m_lookAlike = a == b || pictures.skinA == pictures.skinB;
        m_lookAlikeKeys = std::pair(a, b);
    }
    return m_lookAlike;
}

CalendarComposer::Key CalendarComposer::MakeKey(const CalendarViewState &state,
                                                const CompositionPhases &phases,
                                                const MonthReminders &month,
                                                const CalendarPictures &pictures,
                                                const CompositionContext &context)
{
    Key key;
    key.fullView = state.fullView;
    key.expanded = state.fullView || state.expanded;
    key.unitWidth = state.unitWidth;
    key.unitHeight = state.unitHeight;
    key.size = CompositionTarget(state).size();
    key.regions = {state.dragHandle,    state.collapseToggle,   state.prevYear,
                   state.prevMonth,     state.titleBox,         state.nextMonth,
                   state.nextYear,      state.todayButton,      state.fullViewButton,
                   state.restoreButton, state.reminderLines[0], state.reminderLines[1],
                   state.reminderLines[2], state.resizeGrip};
    for (std::size_t i = 0; i < std::size(kKeyedPictures); ++i)
        key.pictureKeys[i] = pictures.Get(kKeyedPictures[i]).cacheKey();
    key.devicePixelRatio = context.devicePixelRatio;

    if (!key.expanded) {
        // Only the move and expand icons show.
        key.backdrop = pictures.Get(phases.expandIconPhase ? kPngExpandIconA : kPngExpandIconB)
                           .cacheKey();
        return key;
    }
    key.year = state.year;
    key.month = state.month;
    key.day = state.day;
    key.fontSize = state.fontSize;
    key.today = context.today;
    key.reminders = month.GetIdentity();
    key.hoverToday = state.todayButton.Contains(context.cursor);
    if (state.fullView)
        return key;

    const bool skinA = phases.backgroundPhase || SkinsLookAlike(pictures);
    key.backdrop = (skinA ? pictures.skinA : pictures.skinB).cacheKey();
    for (int line = 0; line < 3; ++line)
        key.hoverLines[line] = state.reminderLines[line].Contains(context.cursor);
    const auto count = month.Today().size();
    key.rotation = count > 3 ? static_cast<quint32>(quint64(state.lineRotation) % count) : 0;
    return key;
}

CalendarScene CalendarComposer::Scene(const MonthReminders &month,
                                      const CalendarPictures &pictures,
                                      const CompositionContext &context)
{
    CalendarScene scene;
    scene.pictures = &pictures;
    scene.cache = &m_cache;
    scene.month = &month;
    scene.today = context.today;
    scene.cursor = context.cursor;
    return scene;
}

void CalendarComposer::DrawBase(QImage &image, const CalendarViewState &state,
                                const CompositionPhases &phases, const MonthReminders &month,
                                const CalendarPictures &pictures,
                                const CompositionContext &context)
{
    // The full view's opaque white over the transparent start is white: one fill does both.
    image.fill(state.fullView ? QColor::fromRgba(kWhite) : QColor(Qt::transparent));
    QPainter painter(&image);
    BeginPainting(painter);
    const CalendarScene scene = Scene(month, pictures, context);

    if (state.fullView) {
        DrawFullHeader(painter, state);
        DrawFullGrid(painter, state, scene);
        DrawFullTitle(painter, state, scene);
        return;
    }

    DrawPicture(painter, scene, kPngMoveIcon, state.dragHandle);
    if (!state.expanded) {
        DrawPicture(painter, scene, phases.expandIconPhase ? kPngExpandIconA : kPngExpandIconB,
                    state.collapseToggle);
        return;
    }
    const QSize size = CompositionTarget(state).size();
    DrawPicture(painter, scene,
                phases.backgroundPhase ? CalendarPictures::kSkinA : CalendarPictures::kSkinB,
                QRectF(0, 0, size.width(), size.height()));
    DrawPicture(painter, scene, kPngCollapseIcon, state.collapseToggle);
    DrawPicture(painter, scene, kPngResizeIcon, state.resizeGrip);
    DrawNormalHeader(painter, state, scene);
    DrawNormalGrid(painter, state, scene);
    DrawNormalTitle(painter, state, scene);
}

const QImage &CalendarComposer::Compose(const CalendarViewState &state,
                                        CompositionPhases &phases, const MonthReminders &month,
                                        const CalendarPictures &pictures,
                                        const CompositionContext &context)
{
    const Key key = MakeKey(state, phases, month, pictures, context);
    const bool expandedNormal = !state.fullView && state.expanded;
    int hit = -1;
    for (int s = 0; s < 2; ++s) {
        if (m_slots[s].key == key)
            hit = s;
    }

    if (hit >= 0) {
        m_unchanged = hit == m_last;
        m_last = hit;
    } else {
        const int slot = m_last < 0 ? 0 : 1 - m_last;
        Slot &target = m_slots[slot];
        target.key.reset();
        const qreal ratio = context.devicePixelRatio > 0 ? context.devicePixelRatio : 1.0;
        if (!expandedNormal) {
            PrepareImage(target.image, key.size, ratio);
            if (!target.image.isNull())
                DrawBase(target.image, state, phases, month, pictures, context);
        } else {
            Key baseKey = key;
            baseKey.hoverLines = {};
            baseKey.rotation = 0;
            if (m_base.key != baseKey) {
                m_base.key.reset();
                PrepareImage(m_base.image, key.size, ratio);
                if (!m_base.image.isNull())
                    DrawBase(m_base.image, state, phases, month, pictures, context);
                m_base.key = baseKey;
            }
            PrepareImage(target.image, key.size, ratio);
            if (!target.image.isNull()) {
                // The lines are the last thing drawn, so drawing them onto a copy of the base
                // gives the pixels a composition in one go would.
                std::memcpy(target.image.bits(), m_base.image.constBits(),
                            std::size_t(m_base.image.sizeInBytes()));
                QPainter painter(&target.image);
                BeginPainting(painter);
                DrawReminderLines(painter, state, Scene(month, pictures, context));
            }
        }
        target.key = key;
        m_last = slot;
        m_unchanged = false;
    }

    if (expandedNormal && !state.resizing)
        phases.backgroundPhase = !phases.backgroundPhase;
    if (!state.fullView && !state.expanded)
        phases.expandIconPhase = !phases.expandIconPhase;
    return m_slots[m_last].image;
}

void CalendarComposer::ForgetImages()
{
    for (Slot &slot : m_slots)
        slot.key.reset();
    m_base.key.reset();
}

void CalendarComposer::ForgetAll()
{
    ForgetImages();
    m_cache.Clear();
    m_lookAlikeKeys.reset();
}
