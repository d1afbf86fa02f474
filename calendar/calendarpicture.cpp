#include "calendar/calendarpicture.h"

#include <QFile>
#include <QImageReader>

#include <atomic>
#include <utility>

namespace {

std::atomic<qint64> g_lastFileKey{0};

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

CalendarPicture::CalendarPicture(QImage image)
    : m_image(std::move(image)), m_size(m_image.size()), m_key(m_image.cacheKey())
{
}

CalendarPicture CalendarPicture::FromFile(const QString &path)
{
    CalendarPicture picture;
    // Only the header is read here: the size, and whether the format is one Qt decodes.
    QImageReader reader(path);
    if (!reader.canRead() || !reader.size().isValid() || reader.size().isEmpty())
        return picture;
    picture.m_path = path;
    picture.m_size = reader.size();
    picture.m_key = -(++g_lastFileKey);
    return picture;
}

QImage CalendarPicture::Decoded() const
{
    if (m_path.isEmpty())
        return m_image;
    const QImage image(m_path);
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool CalendarPicture::SamePixels(const CalendarPicture &other) const
{
    if (m_key == other.m_key)
        return true;
    if (IsNull() || other.IsNull() || m_size != other.m_size)
        return false;
    if (!m_path.isEmpty() && m_path == other.m_path)
        return true;
    if (m_path.isEmpty() && other.m_path.isEmpty())
        return m_image == other.m_image;
    if (!m_path.isEmpty() && !other.m_path.isEmpty()) {
        const QByteArray bytes = FileBytes(m_path);
        if (!bytes.isEmpty() && bytes == FileBytes(other.m_path))
            return true;
    }
    return Decoded().convertToFormat(QImage::Format_ARGB32_Premultiplied)
        == other.Decoded().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
