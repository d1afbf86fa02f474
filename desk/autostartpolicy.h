#pragma once

#include <QString>

// What the desk window does with the program's auto-start value "brindlecoder": at start-up it
// turns it on once, when there is no value yet; afterwards only the user's 自动启动 changes it.
class AutoStartPolicy
{
public:
    static inline const QString kName = QStringLiteral("brindlecoder");

    // programPath: the program to start with the session; directory: where the entries live,
    // empty for the user's autostart directory.
    AutoStartPolicy(QString programPath, QString directory);

    // Writes the program's path when no value reads. A value that reads (this path, another one,
    // or "0" for off) is the user's choice and stays.
    void Ensure() const;
    // On: the value is this program's path.
    bool IsOn() const;
    // 自动启动: off ("0") when on, on (this program's path) otherwise.
    void Toggle() const;

private:
    QString m_programPath;
    QString m_directory;
};
