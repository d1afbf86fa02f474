#include "calendar/calendarcomposer.h"

#include "calendar/almanacdrawing.h"
#include "calendar/calendarlayout.h"

#include <QColor>
#include <QPainter>

#include <cstring>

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
    std::size_t keyed = 0;
    for (const int id : kKeyedSkins)
        key.pictureKeys[keyed++] = pictures.Get(id).cacheKey();
    for (const int id : kCalendarPictures)
        key.pictureKeys[keyed++] = pictures.Get(id).cacheKey();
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
    if (context.almanac) {
        key.almanac = context.almanac;
        key.almanacYear = context.almanac->year;
        key.almanacMonth = context.almanac->month;
    }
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
