#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The single-instance rule: at most one holder of a name per user at a time. Held until the
// guard is destroyed or the process ends; the lock of a process that died (crash, kill) is
// taken over by the next start.
class InstanceGuard
{
public:
    // directory: where the lock file lives; by default the user's runtime directory
    // ($XDG_RUNTIME_DIR), or the system's temporary directory when there is none.
    explicit InstanceGuard(const QString &name, const QString &directory = QString());
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard &) = delete;
    InstanceGuard &operator=(const InstanceGuard &) = delete;

    // True when this guard holds the name; false when another running process holds it. The
    // directory is created when missing. When no lock can be made there at all (not writable,
    // a file in its place) the result is true and IsHeld() false: a start is not refused on a
    // guess.
    bool TryAcquire();
    bool IsHeld() const { return m_held; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
