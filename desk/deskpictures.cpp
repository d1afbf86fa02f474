#include "desk/deskpictures.h"

#include "res/resources.h"

#include <QPixmap>

namespace {

CalendarPicture LoadPicture(int id)
{
    return CalendarPicture::FromFile(PicturePath(id));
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
    m_calendar.skinA = pair ? LoadPicture(pair->first) : CalendarPicture();
    m_calendar.skinB = pair && pair->second != pair->first ? LoadPicture(pair->second)
                                                           : m_calendar.skinA;
    // Two files of one picture are held as one: one key, so one scaled copy of it is made.
    if (m_calendar.skinB.SamePixels(m_calendar.skinA))
        m_calendar.skinB = m_calendar.skinA;
}

QIcon DeskPictures::Icon(int iconId) const
{
    if (iconId == IDR_MAINFRAME)
        return m_programIcon;
    if (iconId == IDI_BLINK)
        return m_blinkIcon;
    return {};
}
