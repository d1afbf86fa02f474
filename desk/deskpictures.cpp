#include "desk/deskpictures.h"

#include "res/resources.h"

#include <QPixmap>

namespace {

QImage LoadPicture(int id)
{
    QImage image(PicturePath(id));
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon LoadIcon(int id)
{
    QIcon icon;
    for (const QString &path : IconPaths(id))
        icon.addFile(path);
    return icon;
}

} // namespace

DeskPictures::DeskPictures(int skin)
    : m_programIcon(LoadIcon(IDR_MAINFRAME)), m_blinkIcon(LoadIcon(IDI_BLINK)),
      m_handCursor(QPixmap(CursorPath(IDC_HAND)), kHandHotSpotX, kHandHotSpotY)
{
    LoadSkin(skin);
    for (int id : kCalendarPictures)
        m_calendar.png[id] = LoadPicture(id);
}

void DeskPictures::LoadSkin(int select)
{
    m_skin = select;
    const auto pair = SkinPictures(select);
    m_calendar.skinA = pair ? LoadPicture(pair->first) : QImage();
    m_calendar.skinB = pair ? LoadPicture(pair->second) : QImage();
}

QIcon DeskPictures::Icon(int iconId) const
{
    if (iconId == IDR_MAINFRAME)
        return m_programIcon;
    if (iconId == IDI_BLINK)
        return m_blinkIcon;
    return {};
}
