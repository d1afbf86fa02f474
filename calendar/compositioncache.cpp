#include "calendar/compositioncache.h"

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <tuple>

namespace {

// The bottom lines' rectangles compared as a whole: a tuple holding the array would compare its
// address.
struct LinesRef
{
    const RegionRect (&lines)[3];
    friend bool operator==(const LinesRef &a, const LinesRef &b)
    {
        return std::ranges::equal(a.lines, b.lines);
    }
};

// Every member of a view state, by reference. A member added to CalendarViewState does not
// build here until it is named, and is then compared like the rest.
auto Members(const CalendarViewState &s)
{
    const auto &[year, month, day, fullView, expanded, resizing, unitWidth, unitHeight,
                 fontSize, windowLeft, windowTop, windowWidth, windowHeight, fullWidth,
                 fullHeight, lineRotation, resizeAnchor, dragHandle, collapseToggle, prevYear,
                 prevMonth, titleBox, nextMonth, nextYear, todayButton, fullViewButton,
                 restoreButton, reminderLines, resizeGrip] = s;
    return std::tuple_cat(std::tie(year, month, day, fullView, expanded, resizing, unitWidth,
                                   unitHeight, fontSize, windowLeft, windowTop, windowWidth,
                                   windowHeight, fullWidth, fullHeight, lineRotation,
                                   resizeAnchor, dragHandle, collapseToggle, prevYear,
                                   prevMonth, titleBox, nextMonth, nextYear, todayButton,
                                   fullViewButton, restoreButton, resizeGrip),
                          std::tuple<LinesRef>(LinesRef{reminderLines}));
}

// A key without what only the bottom lines show: the key of the base they are drawn over.
CompositionKey WithoutLines(CompositionKey key)
{
    key.hoverLines = {};
    key.view.state.lineRotation = 0;
    return key;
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

bool operator==(const ViewStateKey &a, const ViewStateKey &b)
{
    return Members(a.state) == Members(b.state);
}

CompositionKey CompositionKey::Of(const CompositionInput &input, bool skinsLookAlike)
{
    // Naming every member: one added to the input or to the pictures does not build until it
    // is held below.
    const auto &[state, phases, reminders, pictures, context] = input;
    [[maybe_unused]] const auto &[skinA, skinB, png] = pictures;

    constexpr CalendarViewState initial{};
    constexpr CompositionPhases initialPhases{};
    constexpr CompositionContext initialContext{};
    CompositionKey key;
    key.view.state = state;
    key.phases = phases;
    key.context = context;
    std::size_t keyed = 0;
    for (const int id : {CalendarPictures::kSkinA, CalendarPictures::kSkinB})
        key.pictures[keyed++] = pictures.Get(id).Key();
    for (const int id : kCalendarPictures)
        key.pictures[keyed++] = pictures.Get(id).Key();

    CalendarViewState &view = key.view.state;
    view.windowLeft = initial.windowLeft;
    view.windowTop = initial.windowTop;
    view.windowWidth = initial.windowWidth;
    view.windowHeight = initial.windowHeight;
    view.resizing = initial.resizing;
    view.resizeAnchor = initial.resizeAnchor;
    key.context.cursor = initialContext.cursor;
    if (!state.fullView) {
        view.fullWidth = initial.fullWidth;
        view.fullHeight = initial.fullHeight;
    }

    if (!state.fullView && !state.expanded) {
        // Only the move and expand icons show.
        view.year = initial.year;
        view.month = initial.month;
        view.day = initial.day;
        view.fontSize = initial.fontSize;
        view.lineRotation = initial.lineRotation;
        key.phases.backgroundPhase = initialPhases.backgroundPhase;
        if (pictures.Get(kPngExpandIconA).Key() == pictures.Get(kPngExpandIconB).Key())
            key.phases.expandIconPhase = initialPhases.expandIconPhase;
        key.context.today = initialContext.today;
        key.context.almanac = initialContext.almanac;
        return key;
    }

    key.reminders = RemindersKey::Of(reminders);
    if (context.almanac) {
        key.almanacYear = context.almanac->year;
        key.almanacMonth = context.almanac->month;
    }
    key.hoverToday = state.todayButton.Contains(context.cursor);
    key.phases.expandIconPhase = initialPhases.expandIconPhase;
    if (state.fullView) {
        view.expanded = initial.expanded;
        view.lineRotation = initial.lineRotation;
        key.phases.backgroundPhase = initialPhases.backgroundPhase;
        return key;
    }

    if (skinsLookAlike)
        key.phases.backgroundPhase = initialPhases.backgroundPhase;
    for (int line = 0; line < 3; ++line)
        key.hoverLines[line] = state.reminderLines[line].Contains(context.cursor);
    const auto count = reminders.Today().size();
    view.lineRotation =
        count > 3 ? static_cast<quint32>(quint64(state.lineRotation) % count) : 0;
    return key;
}

bool CompositionCache::SkinsLookAlike(const CalendarPictures &pictures)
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

std::optional<QRegion> CompositionCache::ChangedRegion(const CompositionKey &a,
                                                       const CompositionKey &b)
{
    const CalendarViewState &before = a.view.state, &after = b.view.state;
    CompositionKey same = a;
    same.hoverLines = b.hoverLines;
    same.view.state.lineRotation = after.lineRotation;
    same.hoverToday = b.hoverToday;
    const bool collapsed =
        !before.fullView && !before.expanded && !after.fullView && !after.expanded;
    if (collapsed)
        same.phases.expandIconPhase = b.phases.expandIconPhase;
    if (!(same == b))
        return std::nullopt;

    QRegion region;
    if (a.hoverLines != b.hoverLines || before.lineRotation != after.lineRotation)
        region += LinesBand(after.reminderLines);
    if (a.hoverToday != b.hoverToday)
        region += ToRect(after.todayButton);
    if (collapsed && a.phases.expandIconPhase != b.phases.expandIconPhase)
        region += ToRect(after.collapseToggle);
    return region;
}

void CompositionCache::Draw(Slot &target, const std::optional<CompositionKey> &held,
                            const CompositionInput &input, const CompositionKey &key)
{
    const bool withLines = HasBottomLines(input.state);
    // With no reminder today the expanded view draws no lines, so a base to draw them over
    // would only hold a second copy of the image.
    if (!withLines || input.reminders.Today().empty()) {
        if (withLines)
            m_base = {};
        PrepareCanvas(target.image, input);
        if (!target.image.isNull()) {
            DrawAllButLines(target.image, input, &m_paint);
            if (withLines)
                DrawBottomLines(target.image, input, &m_paint);
        }
        return;
    }

    const CompositionKey baseKey = WithoutLines(key);
    const bool newBase = m_base.key != baseKey;
    if (newBase) {
        m_base.key.reset();
        PrepareCanvas(m_base.image, input);
        if (!m_base.image.isNull())
            DrawAllButLines(m_base.image, input, &m_paint);
        m_base.key = baseKey;
    }
    const bool kept = PrepareCanvas(target.image, input);
    if (target.image.isNull())
        return;
    // The lines are the last thing drawn, so drawing them onto the base gives the pixels a
    // composition in one go would. An image that already holds this base under other lines
    // needs only the lines' band restored.
    if (kept && !newBase && held && WithoutLines(*held) == baseKey) {
        CopyRect(m_base.image, target.image,
                 DeviceRect(LinesBand(input.state.reminderLines), target.image));
    } else {
        std::memcpy(target.image.bits(), m_base.image.constBits(),
                    std::size_t(m_base.image.sizeInBytes()));
    }
    DrawBottomLines(target.image, input, &m_paint);
}

const QImage &CompositionCache::Compose(const CalendarViewState &state,
                                        CompositionPhases &phases, const MonthReminders &month,
                                        const CalendarPictures &pictures,
                                        const CompositionContext &context)
{
    const CompositionInput input{state, phases, month, pictures, context};
    // Only the expanded normal view shows a skin.
    const bool lookAlike = HasBottomLines(state) && SkinsLookAlike(pictures);
    const CompositionKey key = CompositionKey::Of(input, lookAlike);
    int hit = -1;
    for (int s = 0; s < int(m_slots.size()); ++s) {
        if (m_slots[s].key == key)
            hit = s;
    }
    const int previous = m_last;

    if (hit >= 0) {
        m_unchanged = hit == m_last;
        m_last = hit;
    } else {
        // The image used longest ago makes room; never the one just returned, which the caller
        // may still compare against.
        int slot = -1;
        for (int s = 0; s < int(m_slots.size()); ++s) {
            if (s != m_last && (slot < 0 || m_slots[s].used < m_slots[slot].used))
                slot = s;
        }
        Slot &target = m_slots[slot];
        const std::optional<CompositionKey> held = std::exchange(target.key, std::nullopt);
        Draw(target, held, input, key);
        target.key = key;
        m_last = slot;
        m_unchanged = false;
    }

    m_slots[m_last].used = ++m_uses;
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
            m_change.footprintMayChange = !SameFootprint(before, image, *region);
        }
    }

    AdvancePhases(phases, state);
    return image;
}

bool CompositionCache::SameFootprint(const QImage &before, const QImage &after,
                                     const QRegion &region)
{
    const qint64 beforeKey = before.cacheKey();
    const qint64 afterKey = after.cacheKey();
    for (const FootprintAnswer &answer : m_footprints) {
        if (answer.before == beforeKey && answer.after == afterKey && answer.region == region)
            return answer.same;
    }
    FootprintAnswer &answer = m_footprints[m_nextFootprint];
    m_nextFootprint = (m_nextFootprint + 1) % int(m_footprints.size());
    answer = {beforeKey, afterKey, region, SameFootprintIn(before, after, region)};
    return answer.same;
}

void CompositionCache::Prefetch(const CalendarViewState &state, const CompositionPhases &phases,
                                const CalendarPictures &pictures)
{
    m_paint.Prefetch(pictures, PicturesDrawn(state, phases));
}

void CompositionCache::ForgetImages()
{
    for (Slot &slot : m_slots)
        slot.key.reset();
    m_base.key.reset();
}

void CompositionCache::ForgetAll()
{
    ForgetImages();
    m_paint.Clear();
    m_lookAlikeKeys.reset();
}
