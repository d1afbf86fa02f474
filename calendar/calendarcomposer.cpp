#include "calendar/calendarcomposer.h"

#include "almanac/almanacdrawing.h"
#include "calendar/calendarlayout.h"

#include <QColor>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace {

// 96 dots per inch: S points are 4S/3 logical pixels.
constexpr int kDotsPerMeter = 3780;

// The pictures a key holds the identity of: the skin pair, then the calendar's own.
constexpr int kKeyedSkins[] = {CalendarPictures::kSkinA, CalendarPictures::kSkinB};

void BeginPainting(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
}

// The positions in Key::regions of the rectangles a hover or a tick redraws.
constexpr std::size_t kCollapseToggleRegion = 1;
constexpr std::size_t kTodayButtonRegion = 7;
constexpr std::size_t kFirstLineRegion = 10;

// An image of the logical size at the ratio, reusing image's buffer (with its pixels) when
// nothing else holds it. Returns false when the buffer is new: its pixels are undefined.
bool PrepareImage(QImage &image, QSize logical, qreal ratio)
{
    const QSize device(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    if (image.size() == device && image.devicePixelRatio() == ratio && image.isDetached())
        return true;
    image = QImage(device, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return false;
}

QRect ToRect(const RegionRect &r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The band of the three bottom lines: they are stacked without gaps.
QRect LinesBand(std::span<const RegionRect, 3> lines)
{
    QRect band;
    for (const RegionRect &line : lines)
        band |= ToRect(line);
    return band;
}

// The device pixels that drawing inside the logical rectangle can touch: its edges rounded
// outwards, a pixel more for antialiasing, within the image.
QRect DeviceRect(const QRect &logical, const QImage &image)
{
    const qreal ratio = image.devicePixelRatio();
    const int left = int(std::floor(logical.left() * ratio)) - 1;
    const int top = int(std::floor(logical.top() * ratio)) - 1;
    const int right = int(std::ceil((logical.left() + logical.width()) * ratio)) + 1;
    const int bottom = int(std::ceil((logical.top() + logical.height()) * ratio)) + 1;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(image.rect());
}

// Copies the device rectangle from source to target, images of one size and format.
void CopyRect(const QImage &source, QImage &target, const QRect &device)
{
    if (device.isEmpty())
        return;
    const std::size_t bytes = std::size_t(device.width()) * sizeof(QRgb);
    const qsizetype stride = target.bytesPerLine();
    const qsizetype first = device.top() * stride + device.left() * qsizetype(sizeof(QRgb));
    uchar *to = target.bits() + first;
    const uchar *from = source.constBits() + first;
    for (int y = device.top(); y <= device.bottom(); ++y, to += stride, from += stride)
        std::memcpy(to, from, bytes);
}

// Whether the two images, of one size, have the same fully transparent pixels inside region.
bool SameFootprintIn(const QImage &a, const QImage &b, const QRegion &region)
{
    for (const QRect &logical : region) {
        const QRect device = DeviceRect(logical, a);
        for (int y = device.top(); y <= device.bottom(); ++y) {
            const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const QRgb *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = device.left(); x <= device.right(); ++x) {
                if ((qAlpha(pa[x]) == 0) != (qAlpha(pb[x]) == 0))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool CalendarComposer::SkinsLookAlike(const CalendarPictures &pictures)
{
    const qint64 a = pictures.skinA.Key(), b = pictures.skinB.Key();
    if (m_lookAlikeKeys != std::pair(a, b)) {
        // Every skin pair so far holds one picture twice; the pixel comparison runs once per
        // pair, not per composition.
        m_lookAlike = pictures.skinA.SamePixels(pictures.skinB);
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
    std::size_t keyed = 0;
    for (const int id : kKeyedSkins)
        key.pictureKeys[keyed++] = pictures.Get(id).Key();
    for (const int id : kCalendarPictures)
        key.pictureKeys[keyed++] = pictures.Get(id).Key();
    key.devicePixelRatio = context.devicePixelRatio;

    if (!key.expanded) {
        // Only the move and expand icons show.
        key.backdrop =
            pictures.Get(phases.expandIconPhase ? kPngExpandIconA : kPngExpandIconB).Key();
        return key;
    }
    key.year = state.year;
    key.month = state.month;
    key.day = state.day;
    key.fontSize = state.fontSize;
    key.today = context.today;
    key.reminders = month.GetIdentity();
    if (context.almanac) {
        key.almanac = context.almanac;
        key.almanacYear = context.almanac->year;
        key.almanacMonth = context.almanac->month;
    }
    key.hoverToday = state.todayButton.Contains(context.cursor);
    if (state.fullView)
        return key;

    const bool skinA = phases.backgroundPhase || SkinsLookAlike(pictures);
    key.backdrop = (skinA ? pictures.skinA : pictures.skinB).Key();
    for (int line = 0; line < 3; ++line)
        key.hoverLines[line] = state.reminderLines[line].Contains(context.cursor);
    const auto count = month.Today().size();
    key.rotation = count > 3 ? static_cast<quint32>(quint64(state.lineRotation) % count) : 0;
    return key;
}

std::optional<QRegion> CalendarComposer::ChangedRegion(const Key &a, const Key &b)
{
    Key same = a;
    same.hoverLines = b.hoverLines;
    same.rotation = b.rotation;
    same.hoverToday = b.hoverToday;
    const bool collapsed = !a.expanded && !b.expanded;
    if (collapsed)
        same.backdrop = b.backdrop;
    if (!(same == b))
        return std::nullopt;

    QRegion region;
    if (a.hoverLines != b.hoverLines || a.rotation != b.rotation)
        region += LinesBand(std::span(b.regions).subspan<kFirstLineRegion, 3>());
    if (a.hoverToday != b.hoverToday)
        region += ToRect(b.regions[kTodayButtonRegion]);
    if (collapsed && a.backdrop != b.backdrop)
        region += ToRect(b.regions[kCollapseToggleRegion]);
    return region;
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
    scene.almanac = context.almanac;
    return scene;
}

void CalendarComposer::DrawBase(QImage &image, const CalendarViewState &state,
                                const CompositionPhases &phases, const MonthReminders &month,
                                const CalendarPictures &pictures,
                                const CompositionContext &context)
{
    // The full view's opaque white over the transparent start is white: one fill does both.
    image.fill(state.fullView ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter painter(&image);
    BeginPainting(painter);
    const CalendarScene scene = Scene(month, pictures, context);

    if (state.fullView) {
        DrawFullHeader(painter, state);
        DrawFullGrid(painter, state, scene);
        DrawFullAlmanac(painter, state, scene);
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
    DrawNormalAlmanac(painter, state, scene);
    DrawNormalTitle(painter, state, scene);
}

void CalendarComposer::Prefetch(const CalendarViewState &state, const CompositionPhases &phases,
                                const CalendarPictures &pictures)
{
    // What DrawBase and the bottom lines draw in the view of state, slowest first.
    std::vector<int> ids;
    if (state.fullView) {
        ids = {kPngRestoreIcon, kPngPrevYearIcon, kPngNextYearIcon, kPngPrevMonthIcon,
               kPngNextMonthIcon, kPngTitleBackground};
    } else if (!state.expanded) {
        ids = {kPngMoveIcon, phases.expandIconPhase ? kPngExpandIconA : kPngExpandIconB};
    } else {
        ids = {phases.backgroundPhase ? CalendarPictures::kSkinA : CalendarPictures::kSkinB,
               kPngFullViewIcon, kPngMoveIcon, kPngPrevYearIcon, kPngNextYearIcon,
               kPngResizeIcon, kPngPrevMonthIcon, kPngNextMonthIcon, kPngCollapseIcon,
               kPngTitleBackground, kPngOverlay};
    }
    m_cache.Prefetch(pictures, ids);
}

const QImage &CalendarComposer::Compose(const CalendarViewState &state,
                                        CompositionPhases &phases, const MonthReminders &month,
                                        const CalendarPictures &pictures,
                                        const CompositionContext &context)
{
    const Key key = MakeKey(state, phases, month, pictures, context);
    const bool expandedNormal = !state.fullView && state.expanded;
    // With no reminder today the expanded view draws no lines, so a base to draw them over
    // would only hold a second copy of the image.
    const bool linesOverBase = expandedNormal && !month.Today().empty();
    int hit = -1;
    for (int s = 0; s < 2; ++s) {
        if (m_slots[s].key == key)
            hit = s;
    }
    const int previous = m_last;

    if (hit >= 0) {
        m_unchanged = hit == m_last;
        m_last = hit;
    } else {
        const int slot = m_last < 0 ? 0 : 1 - m_last;
        Slot &target = m_slots[slot];
        const std::optional<Key> held = std::exchange(target.key, std::nullopt);
        const qreal ratio = context.devicePixelRatio > 0 ? context.devicePixelRatio : 1.0;
        if (!linesOverBase) {
            if (expandedNormal)
                m_base = {};
            PrepareImage(target.image, key.size, ratio);
            if (!target.image.isNull())
                DrawBase(target.image, state, phases, month, pictures, context);
        } else {
            Key baseKey = key;
            baseKey.hoverLines = {};
            baseKey.rotation = 0;
            const bool newBase = m_base.key != baseKey;
            if (newBase) {
                m_base.key.reset();
                PrepareImage(m_base.image, key.size, ratio);
                if (!m_base.image.isNull())
                    DrawBase(m_base.image, state, phases, month, pictures, context);
                m_base.key = baseKey;
            }
            const bool kept = PrepareImage(target.image, key.size, ratio);
            if (!target.image.isNull()) {
                // The lines are the last thing drawn, so drawing them onto the base gives the
                // pixels a composition in one go would. An image that already holds this base
                // under other lines needs only the lines' band restored.
                std::optional<Key> heldBase = held;
                if (heldBase) {
                    heldBase->hoverLines = {};
                    heldBase->rotation = 0;
                }
                if (kept && !newBase && heldBase == baseKey) {
                    CopyRect(m_base.image, target.image,
                             DeviceRect(LinesBand(state.reminderLines), target.image));
                } else {
                    std::memcpy(target.image.bits(), m_base.image.constBits(),
                                std::size_t(m_base.image.sizeInBytes()));
                }
                QPainter painter(&target.image);
                BeginPainting(painter);
                DrawReminderLines(painter, state, Scene(month, pictures, context));
            }
        }
        target.key = key;
        m_last = slot;
        m_unchanged = false;
    }

    m_change = {};
    const QImage &image = m_slots[m_last].image;
    if (previous >= 0 && m_slots[previous].key) {
        const QImage &before = m_slots[previous].image;
        m_change.against = before.cacheKey();
        if (m_unchanged) {
            m_change.changed = QRegion();
            m_change.footprintMayChange = false;
        } else if (const auto region = ChangedRegion(*m_slots[previous].key, key);
                   region && !image.isNull() && before.size() == image.size()) {
            m_change.changed = region;
            m_change.footprintMayChange = !SameFootprintIn(before, image, *region);
        }
    }

    if (expandedNormal && !state.resizing)
        phases.backgroundPhase = !phases.backgroundPhase;
    if (!state.fullView && !state.expanded)
        phases.expandIconPhase = !phases.expandIconPhase;
    return image;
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
