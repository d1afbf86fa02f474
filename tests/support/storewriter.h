#pragma once

#include "platform/database.h"

#include <QString>

// Another program in the middle of writing to a store file: a connection of its own that has
// begun a write transaction (BEGIN IMMEDIATE) and inserted a reminder in it, and so holds the
// store's write lock until Commit, or until it ends, which rolls its row back.
class StoreWriter
{
public:
    // The title of the row it writes.
    static inline const QString kTitle = QStringLiteral("另一个程序写的");

    explicit StoreWriter(const QString &path)
    {
        m_db.Open(path, Database::Mode::ReadWrite);
        m_db.Execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_db.Execute(QStringLiteral("insert into TPlan (Title, ReminderText, BeginDate, EndDate, IsValid, "
                                    "IsWholeDay) values (?, '', '2020-01-01 08:00:00', "
                                    "'2020-01-01 09:00:00', 1, 0)"),
                     {kTitle});
    }
    StoreWriter(const StoreWriter &) = delete;
    StoreWriter &operator=(const StoreWriter &) = delete;

    // Ends the transaction with its row written, and with it the lock.
    void Commit() { m_db.Execute(QStringLiteral("COMMIT")); }

private:
    Database m_db;
};
