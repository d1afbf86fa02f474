#pragma once

#include <QString>

#include <optional>

// The program's auto-start value: one named value whose data is the full path of the program to
// start with the user's session ("on"), or "0" ("off"; the value is kept, never deleted).
//
// On Linux the value is an XDG autostart entry of the current user,
// $XDG_CONFIG_HOME/autostart/<name>.desktop (~/.config/autostart by default). "On" is an enabled
// entry whose Exec starts the path, quoted as desktop entries require when the path holds blanks
// or other reserved characters, and whose TryExec names the path, so that a desktop passes the
// entry over once the program is gone; "0" keeps the entry, with the program it started, and
// marks it disabled (Hidden=true). An entry without TryExec (written by an older build) reads
// the same.
class AutoStart
{
public:
    // directory: where the entries live; empty means the user's autostart directory.
    explicit AutoStart(QString name, QString directory = QString());

    // The data: the path of an enabled entry's program, "0" for a disabled entry; nothing when
    // there is no entry or it cannot be read as one.
    std::optional<QString> Read() const;
    // Writes path ("on") or "0" ("off"). False when the entry could not be written; nothing has
    // changed then.
    bool Write(const QString &data) const;

    // On when the data reads and equals programPath, compared without regard to letter case.
    bool IsOn(const QString &programPath) const;

    QString EntryPath() const;

    // Exec quoting of desktop entries, both ways (exposed for tests).
    static QString QuoteExec(const QString &path);
    static std::optional<QString> UnquoteExec(const QString &exec);

private:
    QString m_name;
    QString m_directory;
};
