#pragma once

#include "store/planitem.h"
#include "store/plansnapshot.h"

#include <QString>

#include <vector>

class Database;

// The reminder table TPlan of the store file "Quandel.jep".
//
// Date-times are kept as text "yyyy-mm-dd hh:mm:ss" in local time, which sorts and compares as
// time does. The schema refuses any other date-time text (30 February, 24:00:00, a year outside
// 1900..3000, an empty value, NULL), so no statement of ours stores a row that LoadPlans cannot
// read; a table made elsewhere may hold such rows all the same.
//
// Beside it, keyed by its ID, TRepeat holds a repeating reminder's rule (PlanID, Rule = the
// RRULE text, Workdays: StoredRule of repeat/ruletext.h) and TStoppedOccurrence the occurrences
// the user stopped (PlanID, OccurrenceDate 'yyyy-MM-dd'), TWarning a reminder's advance warning
// (PlanID, Minutes before its begin, or each occurrence's), TUid its identity in iCalendar files
// (PlanID, Uid, RecurrenceId: '' but for one changed occurrence of another calendar's repeating
// event, store/planuids.h). TPlan is as it always was: a repeating
// reminder's row holds its first occurrence, which a program that knows only TPlan sees as a
// valid reminder. An AFTER DELETE trigger on TPlan removes a row's side rows with it, whichever
// program deletes the row.
//
// The program reads and changes the table through ReminderStore (store/reminderstore.h), which
// keeps the loaded list; the statements themselves are store/planstatements.h.

inline const QString kStoreFileName = QStringLiteral("Quandel.jep");

struct StoreOpenResult
{
    bool ok = false;
    QString message; // why the store cannot be used, for the user; empty when ok
};

// Opens the store at path on db, creating file and table when the file does not exist (or is
// empty), and the side tables with their trigger when the store lacks them (a store of an older
// build: its rows load as before). A file that exists but is not a usable reminder store (not an
// SQLite database, no TPlan with its seven columns, a side table without its columns, unreadable, a directory, locked by another program for longer
// than the 3-second busy wait) is left exactly as it was, side files included, and reported in
// the result; the message names the file's absolute path. So is a store this user may not write
// (the file read-only, or its directory, where the engine keeps its log, not writable or
// missing), before the engine opens anything. A usable file is switched to WAL and gets the
// index of the duplicate test (IsPlanStored) when it has none yet. Once it is open, a
// statement waits at most kCommandBusyWait for a lock another program holds.
StoreOpenResult OpenPlanStore(Database &db, const QString &path);

// How long a statement on the open store waits for another program's lock before it fails with
// DatabaseError::Cause::Busy: enough for another program's commit to end, too short for the user
// to take the wait for a frozen window. (The statements run on the user interface thread.)
constexpr int kCommandBusyWait = 250; // milliseconds

// Empties plans and fills it with every readable row of TPlan, inactive rows included, latest
// BeginDate first (rows with equal BeginDate in the order the engine returns them). A row whose
// BeginDate or EndDate is not a valid local date-time (out of range, not a real date, empty,
// NULL, without six numbers) is left out and returned, in the query's order; the rows after it
// load all the same. Throws DatabaseError when the query fails; plans is then empty.
std::vector<UnreadablePlan> LoadPlans(Database &db, std::vector<PlanItem> &plans);
