#pragma once

#include "platform/database.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "store/reminderstore.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>
#include <optional>

// A store file opened as the program opens it (OpenPlanStore) and the reminder store over it,
// in a temporary directory of its own or in dir when given (which must exist and outlive it).
// reloads counts the list's Changed signals; the list is not loaded until a test reloads it.
struct TestStore
{
    explicit TestStore(const QString &dir = QString())
    {
        if (dir.isEmpty())
            ownDir.emplace();
        path = QDir(dir.isEmpty() ? ownDir->path() : dir).filePath(kStoreFileName);
        const StoreOpenResult opened = OpenPlanStore(db, path);
        if (!opened.ok)
            qFatal("store: %s", qPrintable(opened.message));
        QObject::connect(&store.Plans(), &PlanList::Changed, [this] { ++reloads; });
    }
    TestStore(const TestStore &) = delete;
    TestStore &operator=(const TestStore &) = delete;

    // The directory the store file is in.
    QString Dir() const { return QFileInfo(path).absolutePath(); }
    std::shared_ptr<const PlanSnapshot> Snapshot() const { return store.Plans().Snapshot(); }

    // Inserts a reminder with the program's own statement, behind the list's back (as another
    // program would): the list is not reloaded. Returns the row's ID.
    qint32 Add(const QString &title, const QString &text, const QString &begin, const QString &end,
               int isValid = 1, int isWholeDay = 0)
    {
        InsertPlan(db, title, text, begin, end, isValid, isWholeDay);
        return db.Query(QStringLiteral("select max(ID) as Last from TPlan"))
            .front()
            .Text(QStringLiteral("Last"))
            .toInt();
    }

    std::optional<QTemporaryDir> ownDir;
    QString path; // of the store file
    Database db;
    ReminderStore store{db};
    int reloads = 0;
};
