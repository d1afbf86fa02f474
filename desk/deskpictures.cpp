#include "desk/deskpictures.h"

#include "res/resources.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <utility>

namespace {

// An icon's sizes as files, one decoded when a pixmap is asked for and nothing kept: Qt's own
// file icons decode every size on load and keep them (0.7 MB for the two icons), though the
// tray asks for one. A pixmap is made as Qt's own file icons make it: from the smallest size
// at least as large as asked (the largest when none is), scaled down smoothly within the size
// asked, and for another mode than Normal given the style's look for that mode.
class FileIconEngine : public QIconEngine
{
public:
    explicit FileIconEngine(QList<std::pair<int, QString>> files) // by size, smallest first
        : m_files(std::move(files))
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return Make(size, mode);
    }

    // As QIconEngine's own: size is in device pixels already (QIcon asks so).
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        return Make(size, mode);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pixmap = Make(rect.size() * scale, mode);
        pixmap.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, pixmap);
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const auto it = BestEntry(size);
        if (it == m_files.end())
            return {};
        const QSize file(it->first, it->first);
        return file.width() > size.width() || file.height() > size.height()
            ? file.scaled(size, Qt::KeepAspectRatio)
            : file;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto &[side, path] : m_files)
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new FileIconEngine(m_files); }
    QString key() const override { return QStringLiteral("FileIconEngine"); }
    bool isNull() override { return m_files.isEmpty(); }

private:
    QPixmap Make(QSize size, QIcon::Mode mode) const
    {
        const QString *file = Best(size);
        if (!file || size.isEmpty())
            return {};
        // Read as an image: QPixmap's own loading keeps every file it reads in the pixmap cache,
        // which would hold each size asked for (the window's icon is asked for all of them,
        // 256 by 256 too) as long as the program runs.
        QPixmap pixmap = QPixmap::fromImage(QImage(*file));
        if (pixmap.isNull())
            return {};
        if (pixmap.width() > size.width() || pixmap.height() > size.height())
            pixmap = pixmap.scaled(pixmap.size().scaled(size, Qt::KeepAspectRatio),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        return pixmap;
    }
    QList<std::pair<int, QString>>::const_iterator BestEntry(QSize size) const
    {
        const qint64 area = qint64(size.width()) * size.height();
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            if (qint64(it->first) * it->first >= area)
                return it;
        }
        return m_files.isEmpty() ? m_files.cend() : std::prev(m_files.cend());
    }
    const QString *Best(QSize size) const
    {
        const auto it = BestEntry(size);
        return it == m_files.cend() ? nullptr : &it->second;
    }

    QList<std::pair<int, QString>> m_files;
};

CalendarPicture LoadPicture(int id)
{
    return CalendarPicture::FromFile(PicturePath(id));
}

QIcon LoadIcon(int id)
{
    const QStringList paths = IconPaths(id);
    QList<std::pair<int, QString>> files;
    for (qsizetype i = 0; i < paths.size() && i < qsizetype(std::size(kIconSizes)); ++i)
        files.append({kIconSizes[i], paths[i]});
    return files.isEmpty() ? QIcon() : QIcon(new FileIconEngine(std::move(files)));
}

} // namespace

DeskPictures::DeskPictures(int skin)
    : m_programIcon(LoadIcon(IDR_MAINFRAME)), m_blinkIcon(LoadIcon(IDI_BLINK)),
      m_handCursor(QPixmap::fromImage(QImage(CursorPath(IDC_HAND))), kHandHotSpotX, kHandHotSpotY)
{
    LoadSkin(skin);
    for (int id : kCalendarPictures)
        m_calendar.png[id] = LoadPicture(id);
}

void DeskPictures::LoadSkin(int select)
{
    m_skin = select;
    const auto pair = SkinPictures(select);
    m_calendar.skinA = pair ? LoadPicture(pair->first) : CalendarPicture();
    m_calendar.skinB = pair && pair->second != pair->first ? LoadPicture(pair->second)
                                                           : m_calendar.skinA;
    // Two files of one picture are held as one: one key, so one scaled copy of it is made.
    if (m_calendar.skinB.SamePixels(m_calendar.skinA))
        m_calendar.skinB = m_calendar.skinA;
}

void DeskPictures::ReleaseFilePages() const
{
    for (const auto &skin : kSkins) {
        ReleaseResourcePages(PicturePath(skin.pictureA));
        ReleaseResourcePages(PicturePath(skin.pictureB));
    }
    for (int id : kCalendarPictures)
        ReleaseResourcePages(PicturePath(id));
    for (int id : {IDR_MAINFRAME, IDI_BLINK}) {
        for (const QString &path : IconPaths(id))
            ReleaseResourcePages(path);
    }
    ReleaseResourcePages(CursorPath(IDC_HAND));
}

QIcon DeskPictures::Icon(int iconId) const
{
    if (iconId == IDR_MAINFRAME)
        return m_programIcon;
    if (iconId == IDI_BLINK)
        return m_blinkIcon;
    return {};
}
