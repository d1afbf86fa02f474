#include "res/resources.h"

#include <QResource>

#include <cstdint>
#include <iterator>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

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

void ReleaseResourcePages(const QString &path)
{
#if defined(Q_OS_LINUX)
    // rcc puts the files' bytes in a constant array of the executable: a read-only mapping of
    // the file that is never written, so a dropped page reads back the same bytes. A compressed
    // file is unpacked into memory of its own instead, which is left alone.
    const QResource resource(path);
    if (!path.startsWith(u':') || !resource.isValid() || !resource.data()
        || resource.compressionAlgorithm() != QResource::NoCompression || resource.size() <= 0)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(resource.data());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = (begin + std::uintptr_t(resource.size())) / page * page;
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
#else
    Q_UNUSED(path);
#endif
}
