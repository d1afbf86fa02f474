#include "platform/layeredwindow.h"

#include "platform/x11window.h"

#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr quint64 kFnvOffset = 1469598103934665603ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

void Mix(quint64 &hash, quint64 value)
{
    hash = (hash ^ value) * kFnvPrime;
}

// Calls run(y, x0, x1) for each run [x0, x1) of not fully transparent pixels of row y, and
// endRow(y) after each row.
template <typename Run, typename EndRow>
void ForEachRun(const QImage &image, Run run, EndRow endRow)
{
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied
            || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        int x = 0;
        while (x < w) {
            while (x < w && qAlpha(line[x]) == 0)
                ++x;
            if (x == w)
                break;
            const int start = x;
            while (x < w && qAlpha(line[x]) != 0)
                ++x;
            run(y, start, x);
        }
        endRow(y);
    }
}

} // namespace

LayeredWindow::LayeredWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // The blend's constant alpha: the whole image at 254 of 255.
    setWindowOpacity(254.0 / 255.0);

    constexpr int kTrackMs = 33;
    m_moveTracker.setInterval(kTrackMs);
    connect(&m_moveTracker, &QTimer::timeout, this, [this] {
        if (!CurrentDesktopBackdrop())
            return;
        const QPoint at = WindowPositionNow(this).value_or(geometry().topLeft());
        if (at != m_trackedOrigin) {
            m_trackedOrigin = at;
            update();
        }
    });
}

void LayeredWindow::TrackMoves(bool on)
{
    if (on == m_moveTracker.isActive())
        return;
    if (on) {
        m_trackedOrigin = geometry().topLeft();
        m_moveTracker.start();
    } else {
        m_moveTracker.stop();
        update();
    }
}

quint64 LayeredWindow::FootprintHash(const QImage &image)
{
    quint64 hash = kFnvOffset;
    Mix(hash, quint64(image.width()) << 32 | quint64(image.height()));
    ForEachRun(
        image, [&](int, int x0, int x1) { Mix(hash, quint64(x0) << 32 | quint64(x1)); },
        [&](int) { Mix(hash, 0xFFFFFFFFULL); });
    return hash;
}

QRegion LayeredWindow::OpaqueRegion(const QImage &image, quint64 *hash)
{
    const qreal dpr = image.devicePixelRatio();
    quint64 digest = kFnvOffset;
    Mix(digest, quint64(image.width()) << 32 | quint64(image.height()));

    // Rows with identical runs are merged into bands, so the region is built from y-x banded
    // rectangles in one go instead of by thousands of unions.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> previous, current;
    int bandTop = 0;
    auto flushBand = [&](int bandBottom) {
        for (const auto &[x0, x1] : previous) {
            const int left = int(std::floor(x0 / dpr));
            const int right = int(std::ceil(x1 / dpr));
            const int top = int(std::floor(bandTop / dpr));
            const int bottom = int(std::ceil(bandBottom / dpr));
            rects.emplace_back(left, top, right - left, bottom - top);
        }
    };
    ForEachRun(
        image,
        [&](int, int x0, int x1) {
            current.emplace_back(x0, x1);
            Mix(digest, quint64(x0) << 32 | quint64(x1));
        },
        [&](int y) {
            Mix(digest, 0xFFFFFFFFULL);
            if (current != previous) {
                flushBand(y);
                previous.swap(current);
                bandTop = y;
            }
            current.clear();
        });
    flushBand(image.height());
    if (hash)
        *hash = digest;

    QRegion region;
    if (dpr == 1.0) {
        region.setRects(rects.data(), int(rects.size()));
    } else {
        // Scaled bands can overlap by a pixel; unite them.
        for (const QRect &r : rects)
            region += r;
    }
    return region;
}

void LayeredWindow::PrepareNative()
{
    if (m_nativePrepared)
        return;
    // The taskbar and pager states must be on the window before it is first mapped.
    winId();
    PrepareDeskWindow(this);
    WatchDesktopBackdrop(this, [this] { update(); });
    m_nativePrepared = true;
}

void LayeredWindow::Push(const QImage &image, QPoint topLeft, const PushHint &hint)
{
    PrepareNative();
    const bool sameFrame = !m_image.isNull() && image.size() == m_image.size()
        && image.devicePixelRatio() == m_image.devicePixelRatio();
    m_image = image;
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    const QRect target(topLeft, logical);
    if (geometry() != target)
        setGeometry(target);

    if (!sameFrame || hint.footprintMayChange) {
        const quint64 footprint = FootprintHash(image);
        if (footprint != m_footprint || m_shapeRebuilds == 0) {
            m_shape = OpaqueRegion(image);
            m_footprint = footprint;
            ++m_shapeRebuilds;
            // An empty mask would mean "no mask"; a window with nothing to show takes no input.
            setMask(m_shape.isEmpty() ? QRegion(-1, -1, 1, 1) : m_shape);
        }
    }
    // At a fractional ratio the edges of a logical rectangle fall inside device pixels, which a
    // part drawn alone would not fill as the whole image does.
    const qreal dpr = image.devicePixelRatio();
    if (sameFrame && hint.changed && dpr == std::floor(dpr))
        update(*hint.changed & rect());
    else
        update();
}

void LayeredWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Source: the image's pixels replace what the backing store held, alpha included, so the
    // painted rectangles need no clearing first.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal dpr = m_image.isNull() ? 1.0 : m_image.devicePixelRatio();
    const QRect imageRect = m_image.isNull()
        ? QRect()
        : QRect(QPoint(0, 0), (QSizeF(m_image.size()) / dpr).toSize());
    // Kept by the platform layer between changes: no request to the window system here.
    const std::optional<DesktopBackdrop> backdrop =
        m_nativePrepared ? CurrentDesktopBackdrop() : std::nullopt;
    // Where the window stands on the desktop, in the backdrop's device pixels: as the window
    // system last told (a move is followed by a move event, which repaints), not asked anew,
    // which costs a round trip and can catch the window manager halfway through framing it;
    // while moves are tracked, where it was found last.
    const QPointF origin =
        QPointF(m_moveTracker.isActive() ? m_trackedOrigin : geometry().topLeft())
        * devicePixelRatioF();
    for (const QRect &r : event->region()) {
        const QRect inside = r & imageRect;
        if (inside != r) {
            for (const QRect &outside : QRegion(r) - QRegion(inside))
                painter.fillRect(outside, Qt::transparent);
        }
        if (inside.isEmpty())
            continue;
        const QRectF source(QPointF(inside.topLeft()) * dpr, QSizeF(inside.size()) * dpr);
        if (!backdrop) {
            painter.drawImage(QRectF(inside), m_image, source);
            continue;
        }
        const QImage &picture = backdrop->picture;
        const QRectF under(origin + QPointF(inside.topLeft()) * devicePixelRatioF(),
                           QSizeF(inside.size()) * devicePixelRatioF());
        if (picture.isNull() || !QRectF(picture.rect()).contains(under))
            painter.fillRect(inside, QColor::fromRgb(backdrop->colour));
        if (!picture.isNull())
            painter.drawImage(QRectF(inside), picture, under);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(inside), m_image, source);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
#ifdef QUANDEL_FIRST_FRAME_MARK
    // Benchmark builds only: the start-up bench waits for this line. Queued, so that it comes
    // once the frame has been flushed to the window.
    static bool marked = false;
    if (!marked) {
        marked = true;
        QTimer::singleShot(0, [] {
            std::fputs("first frame\n", stdout);
            std::fflush(stdout);
        });
    }
#endif
}

void LayeredWindow::showEvent(QShowEvent *event)
{
    PrepareNative();
    QWidget::showEvent(event);
}

void LayeredWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Drawn over the desktop's background, the window shows another part of it now.
    if (m_nativePrepared && CurrentDesktopBackdrop())
        update();
}
