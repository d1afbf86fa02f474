#include "calendar/calendarpictures.h"

const QImage &CalendarPictures::Get(int id) const
{
    static const QImage absent;
    if (id == kSkinA)
        return skinA;
    if (id == kSkinB)
        return skinB;
    const auto it = png.find(id);
    return it == png.end() ? absent : it->second;
}
