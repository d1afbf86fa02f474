#pragma once

#include "calendar/calendarpicture.h"
#include "res/picturetable.h"

#include <map>

// The pictures of the calendar, by their ids in res/picturetable.h: the two of the current skin
// and kCalendarPictures. A null picture, or an id without an entry, is an absent picture: it is
// not drawn and the rest of the image is composed as usual.
struct CalendarPictures
{
    // Pseudo ids of the two skin pictures for Get.
    static constexpr int kSkinA = -1;
    static constexpr int kSkinB = -2;

    CalendarPicture skinA;
    CalendarPicture skinB;
    std::map<int, CalendarPicture> png; // by PNG id

    const CalendarPicture &Get(int id) const;
};
