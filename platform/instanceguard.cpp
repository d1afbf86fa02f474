#include "platform/instanceguard.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <unistd.h>

InstanceGuard::InstanceGuard(const QString &name, const QString &directory)
{
    // The user's runtime directory is private to the user, so no one else can hold our name
    // by making the lock file first; without one, the temporary directory serves.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString dir = !directory.isEmpty() ? directory
        : !runtime.isEmpty()                 ? runtime
                                             : QDir::tempPath();
    // One name per user, as a named object of one desktop session is.
    m_path = QDir(dir).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(::getuid()));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock is stale only when the process that wrote it is gone, never because of its age.
    m_lock->setStaleLockTime(0);
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::TryAcquire()
{
    if (m_held)
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_held = m_lock->tryLock(0);
    // Only a lock that exists and is alive means another instance; a directory where no lock
    // can be made says nothing about one, and the user would be locked out for good.
    return m_held || m_lock->error() != QLockFile::LockFailedError;
}
