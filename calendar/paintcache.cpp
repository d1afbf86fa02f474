#include "calendar/paintcache.h"

#include "calendar/calendarpictures.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <system_error>
#include <vector>

namespace {

// Scaled copies and stamps kept before the cache starts over (a view uses about fifteen
// copies and six stamps).
constexpr std::size_t kMaxScaledCopies = 48;
// Sizes kept of one picture. A view draws each picture at one size but the overlay, which lies
// over the today button and over the bottom lines; two sizes also keep a view toggled back and
// forth from decoding its small pictures again.
constexpr std::size_t kSizesPerPicture = 2;
// A copy larger than this (a skin: 2 MB at the usual size, 8 MB in a full view) is kept at the
// size last drawn only: decoding the skin again when the view changes takes some 15 ms.
constexpr qsizetype kLargeCopyBytes = 1024 * 1024;
constexpr std::size_t kMaxStamps = 32;
// A month shows some forty short texts, and the next month mostly the same ones.
constexpr std::size_t kMaxTexts = 256;
// How long full-size decodes are kept after the last one was wanted.
constexpr int kDecodeKeepMs = 1000;
// Stamps place a shape to 1/256 of a device pixel.
constexpr double kStampUnit = 256.0;
// The calendar's 96 dots per inch, for texts sized in points.
constexpr int kDotsPerMeter = 3780;

// The picture at full size in the format the copies are scaled from.
QImage FullDecode(const CalendarPicture &source)
{
    return source.Decoded().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool IsWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// Whether every pixel of image (ARGB32 premultiplied) is all zero: fully transparent.
bool IsBlank(const QImage &image)
{
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        if (std::any_of(line, line + image.width(), [](quint32 p) { return p != 0; }))
            return false;
    }
    return true;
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

PaintCache::PaintCache()
{
    m_release.setSingleShot(true);
    m_release.setInterval(kDecodeKeepMs);
    m_release.callOnTimeout([this] {
        m_decodes.clear();
        if (m_released)
            m_released();
    });
}

const QImage &PaintCache::Decoded(int id, const CalendarPicture &source)
{
    auto it = m_decodes.find(id);
    if (it == m_decodes.end() || it->second.sourceKey != source.Key()) {
        Decode decode{source.Key(), FullDecode(source), {}};
        it = m_decodes.insert_or_assign(id, std::move(decode)).first;
    } else if (it->second.pending.valid()) {
        it->second.image = it->second.pending.get();
    }
    m_release.start();
    return it->second.image;
}

void PaintCache::Prefetch(const CalendarPictures &pictures, std::span<const int> ids)
{
    for (const int id : ids) {
        const CalendarPicture &source = pictures.Get(id);
        if (!source.IsFile())
            continue;
        const auto decode = m_decodes.find(id);
        if (decode != m_decodes.end() && decode->second.sourceKey == source.Key())
            continue;
        const auto copy = m_copies.lower_bound(CopyId{id, INT_MIN, INT_MIN});
        if (copy != m_copies.end() && std::get<0>(copy->first) == id
            && copy->second.sourceKey == source.Key())
            continue;
        // The thread gets its own copy of the picture: the caller's may change meanwhile. Where
        // no thread can be had, the draw decodes the picture itself. The decode is kept until
        // the draws let it go, as theirs are (m_release starts with the first of them).
        try {
            Decode pending{source.Key(), {},
                           std::async(std::launch::async, [source] { return FullDecode(source); })};
            m_decodes.insert_or_assign(id, std::move(pending));
        } catch (const std::system_error &) {
            return;
        }
    }
}

void PaintCache::Picture(QPainter &painter, const CalendarPictures &pictures, int id,
                         const QRectF &rect)
{
    const CalendarPicture &source = pictures.Get(id);
    if (source.IsNull() || rect.isEmpty())
        return;
    const qreal ratio = painter.device()->devicePixelRatio();
    const QRectF device(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio,
                        rect.height() * ratio);
    const QSize deviceSize(qRound(device.width()), qRound(device.height()));
    if (deviceSize.isEmpty())
        return;
    const CopyId copyId{id, deviceSize.width(), deviceSize.height()};
    auto it = m_copies.find(copyId);
    if (it == m_copies.end() || it->second.sourceKey != source.Key()) {
        Prune(id, source.Key(), copyId);
        if (it == m_copies.end() && m_copies.size() >= kMaxScaledCopies)
            m_copies.clear();
        Copy copy;
        copy.sourceKey = source.Key();
        // A picture already of this size and format is kept as it is (scaled and converted
        // return the image itself): one copy of its pixels, not two. A file found unreadable
        // now leaves a null copy: nothing is drawn.
        const QImage &decoded = Decoded(id, source);
        if (!decoded.isNull())
            copy.image =
                decoded.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A picture transparent everywhere (the skin "无") draws nothing over anything: its
        // pixels are not kept.
        if (IsBlank(copy.image)) {
            copy.image = {};
            copy.blank = true;
        }
        it = m_copies.insert_or_assign(copyId, std::move(copy)).first;
    }
    it->second.lastUse = ++m_uses;
    if (it->second.blank) {
        if (painter.compositionMode() == QPainter::CompositionMode_SourceOver)
            return;
        QImage transparent(deviceSize, QImage::Format_ARGB32_Premultiplied);
        transparent.fill(Qt::transparent);
        painter.drawImage(rect, transparent, QRectF(transparent.rect()));
        return;
    }
    const QImage &copy = it->second.image;
    if (copy.isNull())
        return;
    const bool onPixels = IsWhole(device.x()) && IsWhole(device.y())
        && IsWhole(device.width()) && IsWhole(device.height());
    if (onPixels && painter.worldTransform().isIdentity())
        Blit(painter, rect, copy);
    else
        painter.drawImage(rect, copy, QRectF(copy.rect()));
}

void PaintCache::Prune(int id, qint64 sourceKey, const CopyId &keep)
{
    std::vector<std::map<CopyId, Copy>::iterator> others;
    for (auto it = m_copies.lower_bound(CopyId{id, INT_MIN, INT_MIN});
         it != m_copies.end() && std::get<0>(it->first) == id;) {
        if (it->first == keep) {
            ++it;
        } else if (it->second.sourceKey != sourceKey
                   || it->second.image.sizeInBytes() > kLargeCopyBytes) {
            it = m_copies.erase(it);
        } else {
            others.push_back(it++);
        }
    }
    std::sort(others.begin(), others.end(),
              [](const auto &a, const auto &b) { return a->second.lastUse > b->second.lastUse; });
    for (std::size_t i = kSizesPerPicture - 1; i < others.size(); ++i)
        m_copies.erase(others[i]);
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

void PaintCache::Text(QPainter &painter, const QRectF &box, int alignment, const QString &text,
                      const QFont &font, QRgb colour)
{
    if (text.isEmpty())
        return;
    Stamped(painter, box, text, alignment, font, colour, [&](QPainter &p, const QRectF &b) {
        p.setFont(font);
        p.setPen(QColor::fromRgba(colour));
        p.drawText(b, alignment, text);
    });
}

void PaintCache::Drawing(QPainter &painter, const QRectF &box, const QString &name,
                         const QFont &font, QRgb colour,
                         const std::function<void(QPainter &, const QRectF &)> &draw)
{
    // No text has a negative alignment: a drawing is never taken for a text of its name.
    Stamped(painter, box, name, -1, font, colour, draw);
}

void PaintCache::Stamped(QPainter &painter, const QRectF &box, const QString &text,
                         int alignment, const QFont &font, QRgb colour,
                         const std::function<void(QPainter &, const QRectF &)> &draw)
{
    if (box.isEmpty())
        return;
    if (!painter.worldTransform().isIdentity()) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        draw(painter, box);
        painter.restore();
        return;
    }
    // As for the ellipses: the stamp holds the text at the box's offset within its first device
    // pixel.
    const qreal ratio = painter.device()->devicePixelRatio();
    const double x = box.x() * ratio, y = box.y() * ratio;
    const double left = std::floor(x), top = std::floor(y);
    // A composition draws its texts in a few fonts, one after the other: their key (a long
    // text) is made once per change of font.
    if (!m_fontKey || m_fontKey->first != font)
        m_fontKey = std::pair(font, font.key());
    const TextId id{text,
                    m_fontKey->second,
                    colour,
                    alignment,
                    int(std::lround(ratio * kStampUnit)),
                    int(std::lround((x - left) * kStampUnit)),
                    int(std::lround((y - top) * kStampUnit)),
                    int(std::lround(box.width() * ratio * kStampUnit)),
                    int(std::lround(box.height() * ratio * kStampUnit))};
    auto it = m_texts.find(id);
    if (it == m_texts.end()) {
        if (m_texts.size() >= kMaxTexts)
            m_texts.clear();
        const double offsetX = std::get<5>(id) / kStampUnit, offsetY = std::get<6>(id) / kStampUnit;
        const double width = std::get<7>(id) / kStampUnit, height = std::get<8>(id) / kStampUnit;
        QImage stamp(int(std::ceil(offsetX + width)), int(std::ceil(offsetY + height)),
                     QImage::Format_ARGB32_Premultiplied);
        stamp.setDevicePixelRatio(ratio);
        stamp.setDotsPerMeterX(kDotsPerMeter);
        stamp.setDotsPerMeterY(kDotsPerMeter);
        stamp.fill(Qt::transparent);
        QPainter stampPainter(&stamp);
        stampPainter.setRenderHints(painter.renderHints());
        draw(stampPainter,
             QRectF(offsetX / ratio, offsetY / ratio, width / ratio, height / ratio));
        stampPainter.end();
        it = m_texts.emplace(id, Trimmed(stamp)).first;
    }
    const TextStamp &stamp = it->second;
    if (stamp.image.isNull())
        return;
    Blit(painter,
         QRectF((left + stamp.offset.x()) / ratio, (top + stamp.offset.y()) / ratio,
                stamp.image.width() / ratio, stamp.image.height() / ratio),
         stamp.image);
}

PaintCache::TextStamp PaintCache::Trimmed(const QImage &image)
{
    // A text covers a small part of its box: blitting only that part saves most of the blend.
    // Premultiplied, a pixel that is not drawn is all zero.
    const int width = image.width(), height = image.height();
    const auto line = [&image](int y) {
        return reinterpret_cast<const quint32 *>(image.constScanLine(y));
    };
    const auto blank = [&](int y) {
        return std::all_of(line(y), line(y) + width, [](quint32 p) { return p == 0; });
    };
    int top = 0, bottom = height - 1;
    while (top < height && blank(top))
        ++top;
    if (top == height)
        return {};
    while (blank(bottom))
        --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const quint32 *pixels = line(y);
        for (int x = 0; x < left; ++x)
            if (pixels[x]) {
                left = x;
                break;
            }
        for (int x = width - 1; x > right; --x)
            if (pixels[x]) {
                right = x;
                break;
            }
    }
    QImage cut = image.copy(left, top, right - left + 1, bottom - top + 1);
    cut.setDevicePixelRatio(1.0);
    return {QPoint(left, top), cut};
}

void PaintCache::Clear()
{
    m_decodes.clear();
    m_release.stop();
    m_copies.clear();
    m_stamps.clear();
    m_texts.clear();
}
