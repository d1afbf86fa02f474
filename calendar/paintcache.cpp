#include "calendar/paintcache.h"

#include "calendar/calendarpictures.h"

#include <QColor>
#include <QPainter>

#include <cmath>

namespace {

// Scaled copies and stamps kept before the cache starts over (a view uses about fifteen
// copies and six stamps; a resize drag leaves sizes behind).
constexpr std::size_t kMaxScaledCopies = 48;
constexpr std::size_t kMaxStamps = 32;
// Stamps place a shape to 1/256 of a device pixel.
constexpr double kStampUnit = 256.0;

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

} // namespace

void DrawEllipse(QPainter &painter, const QRectF &box, QRgb colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(box);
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
