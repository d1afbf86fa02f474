#include "platform/writeproblem.h"

#include "platform/regularfile.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {

// As deep as QSaveFile follows a chain of links.
constexpr int kLinkDepth = 128;

QFileInfo FileBehindLinks(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < kLinkDepth && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file;
}

} // namespace

QString ReplaceProblem(const QString &path)
{
    const QFileInfo file = FileBehindLinks(path);
    if (file.isDir())
        return QStringLiteral("这个名字是一个文件夹，不是文件。请换一个文件名。");
    const QString folderPath = file.absolutePath();
    const QFileInfo folder(folderPath);
    if (!folder.exists())
        return QStringLiteral("文件夹“%1”不存在。请另选一个文件夹。").arg(folderPath);
    if (!folder.isDir())
        return QStringLiteral("“%1”不是文件夹。请另选一个文件夹。").arg(folderPath);
    if (!folder.isWritable()) {
        if (QStorageInfo(folderPath).isReadOnly())
            return QStringLiteral("文件夹“%1”所在的磁盘是只读的。请保存到别的磁盘。").arg(folderPath);
        QString text = QStringLiteral("没有在文件夹“%1”中新建文件的权限。").arg(folderPath);
        if (file.exists())
            text += QStringLiteral("导出先在同一个文件夹中写好新文件，再用它换下原文件，出错时原文件才不会损坏；"
                                   "这个文件夹不能新建文件，所以没有导出。");
        return text + QStringLiteral("请保存到可以写入的文件夹。");
    }
    if (file.exists() && !file.isWritable())
        return QStringLiteral("没有写入这个文件的权限。请换一个文件名，或保存到别的文件夹。");
    return {};
}

QString WriteProblem(int systemError, const QString &detail)
{
    if (systemError == 0) {
        const QString reason = QStringLiteral("写入没有完成");
        return (detail.isEmpty() ? reason : QStringLiteral("%1(%2)").arg(reason, detail))
               + QStringLiteral("，请换一个位置再试。");
    }
    QString advice;
    switch (systemError) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        advice = QStringLiteral("请腾出磁盘空间，或保存到别的磁盘。");
        break;
    case EACCES:
    case EPERM:
        advice = QStringLiteral("请保存到可以写入的文件夹。");
        break;
    case EROFS:
        advice = QStringLiteral("请保存到别的磁盘。");
        break;
    default:
        advice = QStringLiteral("请换一个位置再试。");
        break;
    }
    return DescribeSystemError(systemError) + QStringLiteral("，") + advice;
}

QString UnchangedNote(const QString &path, bool existed)
{
    return existed ? QStringLiteral("原文件“%1”没有改动。").arg(path)
                   : QStringLiteral("没有生成文件“%1”。").arg(path);
}
