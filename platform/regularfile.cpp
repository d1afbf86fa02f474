#include "platform/regularfile.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

FileProblem ProblemOfOpenError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return FileProblem::Missing;
    case EACCES:
    case EPERM:
        return FileProblem::NoPermission;
    case EISDIR:
        return FileProblem::Directory;
    case ENXIO: // a FIFO without a reader, a socket
    case ENODEV:
        return FileProblem::NotRegular;
    default:
        return FileProblem::ReadFailed;
    }
}

FileRead Failed(FileProblem problem, int systemError = 0)
{
    FileRead read;
    read.problem = problem;
    read.systemError = systemError;
    return read;
}

} // namespace

#ifdef Q_OS_UNIX

namespace {

// wholeFile: more than maxBytes is TooLarge; otherwise the first maxBytes are read.
FileRead ReadRegular(const QString &path, qint64 maxBytes, bool wholeFile)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return Failed(FileProblem::Missing, ENOENT);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is refused below.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return Failed(ProblemOfOpenError(error), error);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Failed(FileProblem::ReadFailed, errno);
    if (S_ISDIR(status.st_mode))
        return Failed(FileProblem::Directory, EISDIR);
    if (!S_ISREG(status.st_mode))
        return Failed(FileProblem::NotRegular);
    if (wholeFile && status.st_size > maxBytes)
        return Failed(FileProblem::TooLarge);

    FileRead read;
    // The size is a hint only: the file may have grown since, and the limit is checked on what
    // actually comes in.
    read.bytes.reserve(qsizetype(std::min<qint64>(status.st_size, maxBytes)));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Failed(FileProblem::ReadFailed, errno);
        }
        if (got == 0)
            break;
        if (read.bytes.size() + got > maxBytes) {
            if (wholeFile)
                return Failed(FileProblem::TooLarge);
            read.bytes.append(chunk, qsizetype(maxBytes - read.bytes.size()));
            break;
        }
        read.bytes.append(chunk, qsizetype(got));
    }
    return read;
}

} // namespace

#else

namespace {

FileRead ReadRegular(const QString &path, qint64 maxBytes, bool wholeFile)
{
    QFile file(path);
    if (!file.exists())
        return Failed(FileProblem::Missing, ENOENT);
    if (!file.open(QIODevice::ReadOnly))
        return Failed(FileProblem::NoPermission);
    if (file.isSequential())
        return Failed(FileProblem::NotRegular);
    FileRead read;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return Failed(FileProblem::ReadFailed);
        if (read.bytes.size() + chunk.size() > maxBytes) {
            if (wholeFile)
                return Failed(FileProblem::TooLarge);
            read.bytes.append(chunk.first(maxBytes - read.bytes.size()));
            break;
        }
        read.bytes.append(chunk);
    }
    return read;
}

} // namespace

#endif

FileRead ReadRegularFile(const QString &path, qint64 maxBytes)
{
    return ReadRegular(path, maxBytes, true);
}

FileRead ReadRegularFileStart(const QString &path, qint64 maxBytes)
{
    return ReadRegular(path, maxBytes, false);
}

QString DescribeFileProblem(const FileRead &read)
{
    switch (read.problem) {
    case FileProblem::None:
        return {};
    case FileProblem::Missing:
        return QStringLiteral("文件不存在");
    case FileProblem::NotRegular:
        return QStringLiteral("它不是普通文件(可能是管道、设备或套接字)");
    case FileProblem::Directory:
        return QStringLiteral("它是一个文件夹，不是文件");
    case FileProblem::NoPermission:
        return QStringLiteral("没有读取它的权限");
    case FileProblem::TooLarge:
        return QStringLiteral("文件过大");
    case FileProblem::ReadFailed:
        return read.systemError != 0
                   ? QStringLiteral("读取时出错：%1").arg(DescribeSystemError(read.systemError))
                   : QStringLiteral("读取时出错");
    }
    return {};
}

QString DescribeSystemError(int systemError)
{
    switch (systemError) {
    case 0:
        return QStringLiteral("未知错误");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return QStringLiteral("磁盘已满");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    case EISDIR:
        return QStringLiteral("它是一个文件夹");
    case ENOTDIR:
        return QStringLiteral("路径中有一部分不是文件夹");
    case ENAMETOOLONG:
        return QStringLiteral("文件名过长");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被占用");
    case EEXIST:
        return QStringLiteral("文件已存在");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("打开的文件过多");
    default:
        return QString::fromLocal8Bit(std::strerror(systemError));
    }
}

QString UnreadableTextFileMessage(const QString &path, const FileRead &read, qint64 limit)
{
    QString reason = DescribeFileProblem(read);
    if (read.problem == FileProblem::TooLarge)
        reason += QStringLiteral("(超过%1 MB)").arg(limit >> 20);
    return QStringLiteral("无法读取文件“%1”：%2").arg(path, reason);
}
