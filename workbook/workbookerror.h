#pragma once

#include <QString>

#include <stdexcept>

// A workbook file that exists but cannot be read as one: not a workbook at all, damaged,
// protected by a password, or unreadable. Carries the text the user is shown.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &Message() const { return m_message; }

private:
    QString m_message;
};
