#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// File system conditions a user meets, made real for a test and undone when it goes (also
// when the test fails). Where the machine cannot make one, Ok() is false and Why() says why:
// the test skips.

namespace FileConditionsDetail {

inline bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace FileConditionsDetail

// A folder that takes no new file, or a file that takes no write. A normal user's permission
// bits do not stop root, so as root the immutable attribute stands in (chattr +i, on ext4 and
// the like): no entry can be added to such a folder, while a file already in it can still be
// written in place, just as in a folder of someone else's that holds a file of one's own.
class Unchangeable
{
public:
    explicit Unchangeable(const QString &path) : m_path(path), m_folder(QFileInfo(path).isDir())
    {
        if (::geteuid() == 0) {
            m_immutable = FileConditionsDetail::Run(QStringLiteral("chattr"), {QStringLiteral("+i"), path});
            if (!m_immutable) {
                m_why = QStringLiteral("chattr +i is refused here");
                return;
            }
        } else {
            m_permissions = QFile::permissions(path);
            QFile::setPermissions(path, m_folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
        if (TakesChange())
            m_why = QStringLiteral("the file system lets it change all the same");
    }
    ~Unchangeable()
    {
        if (m_immutable)
            FileConditionsDetail::Run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        else if (m_permissions)
            QFile::setPermissions(m_path, m_permissions);
    }
    Unchangeable(const Unchangeable &) = delete;
    Unchangeable &operator=(const Unchangeable &) = delete;

    bool Ok() const { return m_why.isEmpty(); }
    QString Why() const { return m_why; }

private:
    bool TakesChange() const
    {
        if (m_folder) {
            QFile probe(QDir(m_path).filePath(QStringLiteral(".probe")));
            const bool made = probe.open(QIODevice::WriteOnly);
            if (made)
                probe.remove();
            return made;
        }
        QFile file(m_path);
        return file.open(QIODevice::WriteOnly | QIODevice::Append);
    }

    QString m_path;
    bool m_folder = false;
    bool m_immutable = false;
    QFile::Permissions m_permissions;
    QString m_why;
};

// A small file system of its own mounted on an empty folder (tmpfs), so that a test can fill
// it; unmounted when it goes. Mounting needs root.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, int kilobytes) : m_folder(folder)
    {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("mounting a file system needs root");
            return;
        }
        m_mounted = FileConditionsDetail::Run(
            QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=%1k,mode=0755").arg(kilobytes), QStringLiteral("tmpfs"), folder});
        if (!m_mounted)
            m_why = QStringLiteral("mount -t tmpfs is refused here");
    }
    ~SmallDisk()
    {
        if (m_mounted)
            FileConditionsDetail::Run(QStringLiteral("umount"), {m_folder});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool Ok() const { return m_mounted; }
    QString Why() const { return m_why; }

    // Takes the disk's last free byte with a file of this name.
    bool Fill(const QString &name) const
    {
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'f');
        while (file.write(block) == block.size()) {
        }
        while (file.write("f", 1) == 1) {
        }
        return true;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};
