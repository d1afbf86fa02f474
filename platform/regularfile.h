#pragma once

#include <QByteArray>
#include <QString>

// Reading a file that the user or the data directory names, without trusting what it is.
//
// A dropped path or a settings file can name anything the file system holds: a FIFO (whose
// open() blocks until a writer comes), a character device (/dev/zero never ends; its size reads
// as 0), a socket, a directory, or a symbolic link to any of these. ReadRegularFile follows
// links, opens without blocking, refuses everything that is not a regular file, and stops
// reading once more than the caller's limit has come in, whatever size the file claims (a file
// may grow while it is read, and /proc files claim 0).

enum class FileProblem {
    None,
    Missing,       // no such file, or a link that leads nowhere
    NotRegular,    // a FIFO, a device, a socket
    Directory,
    NoPermission,
    TooLarge,      // more bytes than the caller's limit
    ReadFailed,    // an I/O error while reading; the detail says which
};

struct FileRead
{
    FileProblem problem = FileProblem::None;
    QByteArray bytes;   // the whole file when problem is None, else empty
    int systemError = 0; // errno of the failed call, 0 where none applies

    bool Ok() const { return problem == FileProblem::None; }
};

// maxBytes: the largest file accepted; one more byte makes TooLarge.
FileRead ReadRegularFile(const QString &path, qint64 maxBytes);
// The same checks, but only the first maxBytes bytes are read (all of a shorter file), and a
// longer file is no problem: for telling a file's kind by how it begins.
FileRead ReadRegularFileStart(const QString &path, qint64 maxBytes);

// The problem in words a user can act on, in Chinese, without the path (the caller names the
// file in its own message). TooLarge reads as "文件过大"; a ReadFailed with a known errno says
// what the system said, in Chinese where the reason is a common one.
QString DescribeFileProblem(const FileRead &read);

// A system error number in Chinese words for the common reasons (no permission, disk full,
// read-only file system, no such file, a directory, ...); other numbers as the system's own
// text, so that nothing is hidden.
QString DescribeSystemError(int systemError);

// The largest text file the program reads: a dropped file in the export's layout and a sheet in
// CXlsSheet's UTF-16 text mode alike, 64 MiB. The export of 100,000 reminders with the longest
// texts the editor takes (20 and 200 Chinese characters) is 50 MB in GB18030 and 58 MiB as
// CXlsSheet's text; typical reminders take a fifth of that. An import holds the file and its
// rows in memory at once, several times the file's size, so a larger file (a video or a disk
// image dropped by mistake) is refused before it is read.
inline constexpr qint64 kLargestTextFile = qint64(64) << 20;

// What a reader says of a text file it cannot read: 无法读取文件“path”：reason, the reason in
// Chinese words (DescribeFileProblem); for a file over the limit the limit too.
QString UnreadableTextFileMessage(const QString &path, const FileRead &read, qint64 limit);
