#pragma once

#include <QString>

// A profile (INI) file read and written by the rules Windows programs expect of one:
// - sections "[name]" and keys "key=value"; names compare without regard to letter case, and
//   blanks around names and values do not count;
// - a missing file, section or key, or an empty value, reads as the caller's default;
// - an integer reads as the value's leading decimal number with an optional sign; a value that
//   starts with no number reads as 0;
// - writing changes the one key (or appends it after the last key of its section, or appends
//   the section to the end of the file) and keeps every other line of the file byte for byte,
//   its line break included; the lines it writes end with CR LF. Text is UTF-8.
class ProfileFile
{
public:
    explicit ProfileFile(QString path);

    const QString &Path() const { return m_path; }

    int ReadInt(const QString &section, const QString &key, int defaultValue) const;
    // The value's text, or defaultValue when the key is missing.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue = QString()) const;
    // False when the file could not be written; the file is then unchanged.
    bool WriteString(const QString &section, const QString &key, const QString &value) const;
    bool WriteInt(const QString &section, const QString &key, int value) const;

private:
    QString m_path;
};
