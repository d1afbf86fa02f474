#pragma once

#include "res/picturetable.h"

#include <QImage>

#include <map>

// The pictures of the calendar, by their ids in res/picturetable.h: the two of the current skin
// and kCalendarPictures. A null QImage, or an id without an entry, is an absent picture: it is
// not drawn and the rest of the image is composed as usual.
struct CalendarPictures
{
    // Pseudo ids of the two skin pictures for Get.
    static constexpr int kSkinA = -1;
    static constexpr int kSkinB = -2;

    QImage skinA;
    QImage skinB;
    std::map<int, QImage> png; // by PNG id

    const QImage &Get(int id) const;
};
