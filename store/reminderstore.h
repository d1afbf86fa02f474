#pragma once

#include "repeat/workdaycalendar.h"
#include "store/planlist.h"
#include "store/planwriter.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;

// One row of TPlan as stored: every column's text as the engine gives it (NULL as the empty
// text), for what shows the rows as they are (the query dialog's list).
struct StoredPlanRow
{
    QString id, title, text, begin, end, isValid, isWholeDay;
};

// The reminder store as the program uses it, the one writer of TPlan: the loaded list (Plans)
// and every read and change of the table that a command makes.
//
// What reloads the list, and when:
// - Reload reads it afresh (start-up, ...).
// - ReloadIfChangedElsewhere reads it afresh when another program changed the store since the
//   list was last loaded (the desk looks every tick).
// - RefreshPlans runs one user command's changes and reloads the list once after it, when the
//   command wrote anything or the list was reloaded while it ran (another command of the user
//   answered meanwhile: a popup's stop during an import); it reloads for no read and for no
//   statement the engine refused. No change of the table but through it is possible from
//   outside store/ in this program, so none can leave the list behind; what other programs
//   change is found by ReloadIfChangedElsewhere.
// - Search and the import's duplicate test read the table itself and reload nothing.
// Every reload publishes a new snapshot and emits PlanList::Changed, a failed one included
// (whose snapshot is the empty list); a snapshot taken before stays as it was for whoever holds
// it. Readers rely on that alone, not on how the list came to change: each change of the list
// is one new snapshot, published and announced once.
//
// What happens on failure: every operation throws DatabaseError with the engine's message, its
// cause and advice (platform/database.h), and after it the list is as each operation says;
// what was written before a failure stays written (each statement is durable when it returns,
// a batch when it commits). A statement that needs a lock another program holds waits for it at
// most kCommandBusyWait and then fails as Cause::Busy, changing nothing.
//
// The statements keep the forms of store/planstatements.h, with user text bound. Everything
// runs on the user interface thread; a command may open dialogs, in whose event loops another
// command may run (its own RefreshPlans, nested in this one's).
class ReminderStore
{
public:
    // The store on db, which is open (OpenPlanStore) and outlives it. The list is the empty
    // list of version 0 until the first reload.
    explicit ReminderStore(Database &db);
    ReminderStore(const ReminderStore &) = delete;
    ReminderStore &operator=(const ReminderStore &) = delete;

    const PlanList &Plans() const { return m_plans; }
    // Where the store is, as the user is told of it: the store file's absolute path.
    QString Location() const;

    // Where the workday calendar comes from that 每个工作日 rules follow: the program's holiday
    // table as the calendar shows it. make is called once, when Workdays first asks for it (a
    // load that meets such a rule, or a reader); without it, or when it gives null, workdays
    // are Monday to Friday. Set it before the first load.
    using WorkdaysSource = std::function<std::shared_ptr<const WorkdayCalendar>()>;
    void SetWorkdays(WorkdaysSource make);
    // The workday calendar of the store's 每个工作日 rules (see SetWorkdays), made on the first
    // call; null for Monday to Friday.
    std::shared_ptr<const WorkdayCalendar> Workdays() const;

    // Reads the list afresh from TPlan (LoadPlans) and the repeating reminders' rows beside it
    // (LoadRepeats: their series, stopped occurrences and unusable rules), their advance warnings
    // (LoadWarnings), and publishes it.
    // When a read fails the list becomes empty, is published all the same, and the
    // DatabaseError goes on to the caller.
    void Reload();

    // What ReloadIfChangedElsewhere found.
    enum class ElsewhereChange {
        None,     // no other connection committed a change since the list was loaded
        Reloaded, // one did: the list was reloaded and published
        NotNow,   // the store cannot be looked at or read now (another program keeps it locked
                  // from readers, or one of this store's commands has a batch open): the list
                  // is as it was, and the next call looks again
    };
    // A look whether another program (sqlite3, a second calendar on the same file, a command
    // line) committed a change of TPlan or the tables beside it since the list was last loaded,
    // and if so a reload, published as every reload is. The look reads the file's header only
    // and waits for no lock (Database::DataVersion), cheap enough for every tick. The store's
    // own changes are never taken for another's: they reloaded the list already (RefreshPlans),
    // and so did every Reload for what others had changed before it. A change committed while
    // a reload reads is found by the next look.
    // Unlike Reload, a failed reload keeps the list as it was: one refused for another
    // program's lock (at most kCommandBusyWait; a lock that comes between the look and the
    // read) gives NotNow; any other failure throws its DatabaseError, and the store is looked
    // at again after the next change by others.
    ElsewhereChange ReloadIfChangedElsewhere();

    // Runs command, one user command's changes of TPlan made through the writer it is given,
    // then reloads the list once (see above). command may ask and tell the user on the way
    // (the list still shows the table as before it). When command ends by an exception, the
    // list is reloaded as after its end (what it wrote stays) and the exception goes on; a
    // reload that fails then leaves the list empty, and the command's own error is the one
    // that goes on. When command ends normally, a failing reload throws its DatabaseError
    // after every change was made.
    void RefreshPlans(const std::function<void(PlanWriter &)> &command);

    // The rows of a query of whole TPlan rows ("select * from TPlan ...", values bound in
    // order), in the query's order. Reads only; the list is not reloaded.
    std::vector<StoredPlanRow> Search(const QString &query, const QVariantList &values);

private:
    // The list read afresh as version (LoadPlans, LoadRepeats); throws DatabaseError.
    std::shared_ptr<const PlanSnapshot> Load(quint64 version);
    void Publish(std::shared_ptr<const PlanSnapshot> snapshot);

    Database &m_db;
    WorkdaysSource m_makeWorkdays;
    mutable std::optional<std::shared_ptr<const WorkdayCalendar>> m_workdays;
    PlanList m_plans;
    quint64 m_version = 0;
    int m_openBatches = 0; // the writers' batches open on m_db
    // The store's mark of others' changes (Database::DataVersion) as of the last load; nothing
    // while unknown (no load yet, or the mark could not be read), when the next look reloads.
    std::optional<qint64> m_loadedDataVersion;
};
