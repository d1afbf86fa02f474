#include "calendar/calendarpictures.h"

const CalendarPicture &CalendarPictures::Get(int id) const
{
    static const CalendarPicture absent;
    if (id == kSkinA)
        return skinA;
    if (id == kSkinB)
        return skinB;
    const auto it = png.find(id);
    return it == png.end() ? absent : it->second;
}
