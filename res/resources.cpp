#include "res/resources.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kPngIds[] = {130, 132, 133, 134, 135, 136, 137, 138, 140, 146, 147,
                           151, 153, 154, 155, 156, 157, 158, 159, 160};
constexpr int kIconIds[] = {128, 161};
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kHandCursorId = 131;

bool Contains(const int *first, const int *last, int id)
{
    return std::find(first, last, id) != last;
}

bool IsIcon(int iconId)
{
    return Contains(std::begin(kIconIds), std::end(kIconIds), iconId);
}

QString IconFile(int iconId, int size)
{
    return QStringLiteral(":/icons/%1-%2.png").arg(iconId).arg(size);
}

} // namespace

QString PicturePath(int pngId)
{
    if (!Contains(std::begin(kPngIds), std::end(kPngIds), pngId))
        return {};
    return QStringLiteral(":/png/%1.png").arg(pngId);
}

QString IconPath(int iconId)
{
    if (!IsIcon(iconId))
        return {};
    return IconFile(iconId, *std::max_element(std::begin(kIconSizes), std::end(kIconSizes)));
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
    if (cursorId != kHandCursorId)
        return {};
    return QStringLiteral(":/cursors/%1.png").arg(cursorId);
}
