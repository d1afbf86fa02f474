#pragma once

#include <QMetaObject>
#include <QSet>
#include <QStringList>

class ReminderStore;
class QWidget;

// Tells the user of the rows each reload of the list leaves out because a date-time of theirs
// cannot be read (a table written by another program), and of the reminders whose repeat rule
// cannot be used (loaded as one-offs), both in one message. Each row is told once, by its
// description: a row changed to another unreadable text is told again, one left as it was is
// not. The message comes after the current event, not from inside the reload, whose callers go
// on with the new list; rows found while it is open follow in a message of their own.
class UnreadableReport
{
public:
    // Listens to the list of store; messages go to parent, which also bounds the report's life.
    UnreadableReport(const ReminderStore &store, QWidget *parent);
    ~UnreadableReport();
    UnreadableReport(const UnreadableReport &) = delete;
    UnreadableReport &operator=(const UnreadableReport &) = delete;

private:
    void Collect();
    void Show();

    const ReminderStore &m_store;
    QWidget *m_parent;
    QSet<QString> m_told;     // descriptions of the rows told about already
    QStringList m_toTell;
    QStringList m_rulesToTell;
    bool m_messageDue = false; // queued or showing
    QMetaObject::Connection m_listening;
};
