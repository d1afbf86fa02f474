#pragma once

#include "calendar/calendarpictures.h"

#include <QCursor>
#include <QIcon>

// The desk window's pictures from the resources of res/picturetable.h: the calendar's pictures
// and those of the current skin, held as their files (the calendar's paint cache decodes each
// only to scale it to the size it is drawn at, so no full-size decode stays), the two icons of
// the program and its hand cursor. A picture whose file is not a readable image is absent (a
// null picture), and the calendar is drawn without it. The two pictures of a skin that are one
// picture (one file, or two files of the same bytes) are held once.
class DeskPictures
{
public:
    // Finds the picture files (reading their headers only), with the skin of a "Select" value,
    // and makes the icons and the cursor; the pictures are decoded when they are drawn.
    explicit DeskPictures(int skin);

    const CalendarPictures &Calendar() const { return m_calendar; }

    // Makes the skin of a "Select" value current. An unknown value has no pictures: the calendar
    // is drawn without a background.
    void LoadSkin(int select);
    int Skin() const { return m_skin; }

    // IDR_MAINFRAME or IDI_BLINK at every size of the table; a null icon for other ids.
    QIcon Icon(int iconId) const;
    const QCursor &HandCursor() const { return m_handCursor; }

    // Lets go of the pictures before the window goes (the destructor does the same).
    void Release() { m_calendar = {}; }
    // Hands back the memory of the compiled-in files read so far (ReleaseResourcePages): each
    // time the calendar has decoded what it draws, so that their bytes do not stay with the
    // program as well.
    void ReleaseFilePages() const;

private:
    CalendarPictures m_calendar;
    int m_skin = 0;
    QIcon m_programIcon;
    QIcon m_blinkIcon;
    QCursor m_handCursor;
};
