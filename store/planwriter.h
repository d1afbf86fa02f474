#pragma once

#include "platform/database.h"
#include "repeat/ruletext.h"
#include "store/calendardate.h"
#include "store/planuids.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

// The changes of TPlan that one user command makes, handed to the command by
// ReminderStore::RefreshPlans and valid only inside it. Each operation is one statement of
// store/planstatements.h, with user text bound, and throws DatabaseError when the engine refuses
// it (nothing of that statement is written then). Outside a Batch each statement is its own
// transaction and is durable when the operation returns.
//
// The writer notes what it wrote, so that the store reloads the list after the command exactly
// when the table may have changed: after a statement that ran outside a batch, or a batch that
// committed a statement; not after a refused statement, a batch rolled back, or a read.
//
// Rows of the tables beside TPlan keyed by its ID belong to the operations on that row: written
// with its insert or update, removed with its delete, in the same transaction.
class PlanWriter
{
public:
    PlanWriter(const PlanWriter &) = delete;
    PlanWriter &operator=(const PlanWriter &) = delete;

    // Dates are texts in the stored form (FormatTime); a date that is not (30 February, an
    // empty text) is refused before the statement runs, naming the column and the value.
    // repeat is the reminder's rule, its row in TRepeat written in the same transaction as the
    // TPlan row (nothing of either when one is refused); nothing, or Once's empty text, for a
    // reminder that does not repeat. warningMinutes is its advance warning (提前提醒), its row
    // in TWarning written in the same transaction; nothing or 0 for none. Returns the new row's
    // ID.
    qint32 Insert(const QString &title, const QString &text, const QString &begin,
                  const QString &end, int isValid, int isWholeDay,
                  const std::optional<StoredRule> &repeat = std::nullopt,
                  std::optional<int> warningMinutes = std::nullopt);
    // Refused, and nothing written, when no row has the ID any more (another program deleted
    // it). The rule is written with the row in one transaction: repeat replaces the rule the
    // reminder had, keeping its stopped occurrences (an occurrence is known by its day); nothing
    // (or Once's empty text) makes it a one-off, removing its rule and its stopped occurrences.
    // warningMinutes replaces the advance warning in the same transaction (0: none); nothing
    // leaves the warning the reminder has, for a caller that does not know warnings.
    void Update(qint32 id, const QString &title, const QString &text, const QString &begin,
                const QString &end, int isValid, int isWholeDay,
                const std::optional<StoredRule> &repeat,
                std::optional<int> warningMinutes = std::nullopt);
    // The same, leaving the reminder's rule, stopped occurrences and warning as they are: for an
    // editor that does not know rules, so that saving a reminder keeps a rule it cannot show.
    void Update(qint32 id, const QString &title, const QString &text, const QString &begin,
                const QString &end, int isValid, int isWholeDay);
    // The reminder's advance warning alone (0: none), for a save that leaves the rest beside
    // the row as it is; the number of rows written or removed. Nothing is written for a
    // reminder that is not there (any more).
    int SetWarning(qint32 id, int minutes);
    // The number of TPlan rows deleted: 0 when no row has the ID (any more), which is no error.
    // The rule, the stopped occurrences, the warning and the identity go with the row (the
    // table's trigger removes them, whichever program deletes it).
    int Delete(qint32 id);
    // "不再提醒" on one occurrence of a repeating reminder: records the occurrence on date as
    // stopped, leaving the reminder and its other occurrences as they are. The number of rows
    // written: 0 when the occurrence is stopped already or no reminder has the ID (any more).
    // A date that is not a real day is refused.
    int StopOccurrence(qint32 id, CalendarDate date);
    // The reminder's identity in iCalendar files (store/planuids.h), replacing any it had; the
    // rows written (none for an ID no TPlan row has). The loaded list holds no identities, so
    // writing one alone does not reload it.
    int SetUid(qint32 id, const PlanUid &uid);
    // The reminder that holds this UID and RECURRENCE-ID, if one does: the import's duplicate
    // test of iCalendar events. A read.
    std::optional<qint32> FindUid(const QString &uid, const QString &recurrenceId);
    // The UIDs the reminders hold, when at most limit reminders hold one; nothing when more do.
    // FindUid finds nothing for a UID that is not among them: an import of many events tests
    // them here before it looks one up. A read.
    std::optional<QSet<QString>> KnownUids(qsizetype limit);
    // The identities of the reminders with these IDs, each made and kept, in one transaction,
    // for a reminder that has none yet: an export's, so that a reminder exported again carries
    // the same UID. IDs no row has get none. Reloads nothing, as SetUid.
    QHash<qint32, PlanUid> GiveUids(const std::vector<qint32> &ids);
    // Sets IsValid 0 on the row with this ID, if it is active; the number of rows changed.
    int Stop(qint32 id);
    // "不再提醒": sets IsValid 0 on every active row with this title, text, begin and end,
    // matched by these four columns, not by ID; the number of rows changed.
    int StopTwins(const QString &title, const QString &text, const QString &begin,
                  const QString &end);
    // The duplicate test of an import: whether a row holds all six values (a Title or
    // ReminderText stored as NULL matches the empty text, an IsValid or IsWholeDay stored as
    // NULL matches 0). A read: the list is not reloaded for it.
    bool IsStored(const QString &title, const QString &text, const QString &begin,
                  const QString &end, int isValid, int isWholeDay);

    // Several operations as one transaction, as Database::Batch: committed by Commit(), rolled
    // back when the batch ends without it (an exception on the way), in which case none of its
    // statements counts as written. Batches do not nest.
    class Batch
    {
    public:
        explicit Batch(PlanWriter &writer);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // Throws DatabaseError when the engine cannot commit (it may have rolled the
        // transaction back itself after a failed statement); nothing of the batch is written
        // then.
        void Commit();

    private:
        PlanWriter &m_writer;
        Database::Batch m_batch;
        bool m_open = true;
    };

    // A statement ran, outside a batch or in one that committed.
    bool Wrote() const { return m_wrote; }

private:
    friend class ReminderStore;

    // openBatches counts the batches open on db, this writer's and those of the commands around
    // it (a command that runs while another one's batch is open writes in that batch).
    PlanWriter(Database &db, int &openBatches) : m_db(db), m_openBatches(openBatches) {}
    void Written();
    // Runs write as one transaction: the open batch's, or one of its own.
    template <typename Write>
    auto Together(Write write);

    Database &m_db;
    int &m_openBatches;
    bool m_wrote = false;
    // While a batch is open: whether a statement of it ran.
    std::optional<bool> m_batchWrote;
};
