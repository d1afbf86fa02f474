#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// A file's bytes, or nothing when it cannot be read.
inline QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text's UTF-16 code units, little-endian, as CXlsSheet's text mode keeps them.
inline QByteArray Utf16Le(const QString &text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A dropped path that is no regular file, as a user's file manager can hand one over: a FIFO
// (whose plain open() waits for a writer for good), a link to a device that never ends, a
// folder. False when it cannot be made.
enum class SpecialFile { Fifo, LinkToZero, LinkToRandom, Directory };

inline bool MakeSpecialFile(const QString &path, SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case SpecialFile::LinkToZero:
        return QFile::link(QStringLiteral("/dev/zero"), path);
    case SpecialFile::LinkToRandom:
        return QFile::link(QStringLiteral("/dev/urandom"), path);
    case SpecialFile::Directory:
        return QDir().mkpath(path);
    }
    return false;
}
