#include "calendar/calendarcomposer.h"

#include "almanac/almanacdrawing.h"
#include "calendar/calendarlayout.h"

#include <QColor>
#include <QPainter>
#include <QSize>

namespace {

// 96 dots per inch: S points are 4S/3 logical pixels.
constexpr int kDotsPerMeter = 3780;

void BeginPainting(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
}

CalendarScene SceneOf(const CompositionInput &input, PaintCache *cache)
{
    CalendarScene scene;
    scene.pictures = &input.pictures;
    scene.cache = cache;
    scene.month = &input.reminders;
    scene.today = input.context.today;
    scene.cursor = input.context.cursor;
    scene.almanac = input.context.almanac;
    return scene;
}

} // namespace

bool PrepareCanvas(QImage &image, const CompositionInput &input)
{
    const qreal ratio =
        input.context.devicePixelRatio > 0 ? input.context.devicePixelRatio : 1.0;
    const QSize logical = CompositionTarget(input.state).size();
    const QSize device(qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    if (image.size() == device && image.devicePixelRatio() == ratio && image.isDetached())
        return true;
    image = QImage(device, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return false;
}

void DrawAllButLines(QImage &canvas, const CompositionInput &input, PaintCache *cache)
{
    const CalendarViewState &state = input.state;
    // The full view's opaque white over the transparent start is white: one fill does both.
    canvas.fill(state.fullView ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter painter(&canvas);
    BeginPainting(painter);
    const CalendarScene scene = SceneOf(input, cache);

    if (state.fullView) {
        DrawFullHeader(painter, state);
        DrawFullGrid(painter, state, scene);
        DrawFullAlmanac(painter, state, scene);
        DrawFullTitle(painter, state, scene);
        return;
    }

    DrawPicture(painter, scene, kPngMoveIcon, state.dragHandle);
    if (!state.expanded) {
        DrawPicture(painter, scene,
                    input.phases.expandIconPhase ? kPngExpandIconA : kPngExpandIconB,
                    state.collapseToggle);
        return;
    }
    const QSize size = CompositionTarget(state).size();
    DrawPicture(painter, scene,
                input.phases.backgroundPhase ? CalendarPictures::kSkinA : CalendarPictures::kSkinB,
                QRectF(0, 0, size.width(), size.height()));
    DrawPicture(painter, scene, kPngCollapseIcon, state.collapseToggle);
    DrawPicture(painter, scene, kPngResizeIcon, state.resizeGrip);
    DrawNormalHeader(painter, state, scene);
    DrawNormalGrid(painter, state, scene);
    DrawNormalAlmanac(painter, state, scene);
    DrawNormalTitle(painter, state, scene);
}

bool HasBottomLines(const CalendarViewState &state)
{
    return !state.fullView && state.expanded;
}

void DrawBottomLines(QImage &canvas, const CompositionInput &input, PaintCache *cache)
{
    QPainter painter(&canvas);
    BeginPainting(painter);
    DrawReminderLines(painter, input.state, SceneOf(input, cache));
}

QImage ComposeCalendar(const CompositionInput &input, PaintCache *cache)
{
    QImage image;
    PrepareCanvas(image, input);
    if (image.isNull())
        return image;
    DrawAllButLines(image, input, cache);
    if (HasBottomLines(input.state))
        DrawBottomLines(image, input, cache);
    return image;
}

void AdvancePhases(CompositionPhases &phases, const CalendarViewState &state)
{
    if (!state.fullView && state.expanded && !state.resizing)
        phases.backgroundPhase = !phases.backgroundPhase;
    if (!state.fullView && !state.expanded)
        phases.expandIconPhase = !phases.expandIconPhase;
}

std::vector<int> PicturesDrawn(const CalendarViewState &state, const CompositionPhases &phases)
{
    if (state.fullView) {
        return {kPngRestoreIcon, kPngPrevYearIcon, kPngNextYearIcon, kPngPrevMonthIcon,
                kPngNextMonthIcon, kPngTitleBackground};
    }
    if (!state.expanded)
        return {kPngMoveIcon, phases.expandIconPhase ? kPngExpandIconA : kPngExpandIconB};
    return {phases.backgroundPhase ? CalendarPictures::kSkinA : CalendarPictures::kSkinB,
            kPngFullViewIcon, kPngMoveIcon, kPngPrevYearIcon, kPngNextYearIcon,
            kPngResizeIcon, kPngPrevMonthIcon, kPngNextMonthIcon, kPngCollapseIcon,
            kPngTitleBackground, kPngOverlay};
}
