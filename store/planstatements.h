#pragma once

#include "repeat/ruletext.h"
#include "store/calendardate.h"

#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <optional>

class Database;

// The statements that change TPlan, and the duplicate test of an import, on an open store's
// connection. They are ReminderStore's (store/reminderstore.h), which runs them for the program's
// commands and reloads the list after them; nothing above store/ calls them, so that no change
// of the table can leave the list behind. (Tests call them to lay out a table.)
//
// User text is bound, never spliced into the statement. Dates are texts in the stored form
// (FormatTime). Each throws DatabaseError when the engine refuses it.

// Runs a statement that changes TPlan. A date-time value that the table refuses comes back as a
// DatabaseError that names the column and the value (or says it is empty), followed by the
// engine's message; other failures carry the engine's message alone.
int ExecutePlanChange(Database &db, const QString &statement, const QVariantList &values);

// Returns the new row's ID.
qint32 InsertPlan(Database &db, const QString &title, const QString &text, const QString &begin,
                  const QString &end, int isValid, int isWholeDay);
// Throws DatabaseError when no row has the ID any more (another program deleted it).
void UpdatePlan(Database &db, qint32 id, const QString &title, const QString &text,
                const QString &begin, const QString &end, int isValid, int isWholeDay);
// Whether a row holds all six values: the duplicate test of an import. A Title or ReminderText
// stored as NULL matches the empty text, an IsValid or IsWholeDay stored as NULL matches 0, as
// LoadPlans reads them. Served by an index, so a test costs the same in a large table.
bool IsPlanStored(Database &db, const QString &title, const QString &text, const QString &begin,
                  const QString &end, int isValid, int isWholeDay);
// Deletes the row with this ID. Returns the number of rows deleted: 0 when no row has the ID
// (any more), which is no error.
int DeletePlan(Database &db, qint32 id);
// Sets IsValid 0 on the row with this ID, if it is active. Returns the number of rows changed.
int StopPlan(Database &db, qint32 id);
// Sets IsValid 0 on every active row with this title, text, begin and end ("不再提醒"); the
// rows are matched by these four columns, not by ID. Returns the number of rows changed.
int StopPlanTwins(Database &db, const QString &title, const QString &text, const QString &begin,
                  const QString &end);

// The side rows of the reminder with this ID (TRepeat, TStoppedOccurrence; store/planstore.h).
// Run in the transaction of the TPlan statement they go with.
//
// Writes repeat as the reminder's rule, replacing any it had; a rule that is none (nullopt, or
// Once's empty text) removes the rule row and the stopped occurrences with it. Returns the rows
// written or removed.
int WritePlanRepeat(Database &db, qint32 id, const std::optional<StoredRule> &repeat);
// Writes minutes as the reminder's advance warning, replacing any it had; 0 or less removes it.
// Returns the rows written or removed: none is written for an ID no TPlan row has.
int WritePlanWarning(Database &db, qint32 id, int minutes);
// Records the occurrence of the reminder with this ID on date as stopped. Returns 1, or 0 when
// it is stopped already or no TPlan row has the ID.
int StopPlanOccurrence(Database &db, qint32 id, CalendarDate date);
// The stored form of an occurrence's day: "yyyy-MM-dd".
QString OccurrenceDateText(CalendarDate date);

// The user's name of a date column: 开始时间 for BeginDate, 结束时间 for EndDate.
QString DateColumnName(const QString &column);
