#include "res/resources.h"

#include <iterator>

namespace {

QString IconFile(int iconId, int size)
{
    return QStringLiteral(":/icons/%1-%2.png").arg(iconId).arg(size);
}

} // namespace

QString PicturePath(int pngId)
{
    if (!IsPicture(pngId))
        return {};
    return QStringLiteral(":/png/%1.png").arg(pngId);
}

QString IconPath(int iconId)
{
    if (!IsIcon(iconId))
        return {};
    return IconFile(iconId, *std::prev(std::end(kIconSizes)));
}

QStringList IconPaths(int iconId)
{
    QStringList paths;
    if (!IsIcon(iconId))
        return paths;
    for (int size : kIconSizes)
        paths.append(IconFile(iconId, size));
    return paths;
}

QString CursorPath(int cursorId)
{
    if (cursorId != IDC_HAND)
        return {};
    return QStringLiteral(":/cursors/%1.png").arg(cursorId);
}
