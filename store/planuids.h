#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class Database;

// A reminder's identity in iCalendar files, kept in TUid beside its TPlan row
// (store/planstore.h): the event's UID, and for a reminder that came in as one changed occurrence
// of another calendar's repeating event (RECURRENCE-ID) that occurrence's value as the file
// wrote it; empty for every other reminder. A UID may be any text another program chose; ours
// are a random UUID followed by "@quandel".
struct PlanUid
{
    QString uid;
    QString recurrenceId;

    friend bool operator==(const PlanUid &, const PlanUid &) = default;
};

// The statements of TUid, as those of store/planstatements.h: ReminderStore's, through
// PlanWriter; values bound. Each throws DatabaseError when the engine refuses it.

// The reminder that holds this UID and RECURRENCE-ID (compared as they are, case and all), the
// lowest ID when several do (another program wrote the same twice); nothing when none.
std::optional<qint32> FindPlanUid(Database &db, const QString &uid, const QString &recurrenceId);
// The UIDs of TUid's rows when it has at most limit rows; nothing when it has more. FindPlanUid
// finds nothing for a UID that is not among them, whatever the RECURRENCE-ID. Reads at most
// limit + 1 rows.
std::optional<QSet<QString>> ReadPlanUidsUpTo(Database &db, qsizetype limit);
// Writes uid as the identity of the reminder with this ID, replacing any it had. Returns the
// rows written: none for an ID no TPlan row has, or for an empty UID.
int WritePlanUid(Database &db, qint32 id, const PlanUid &uid);
// The identities of the reminders with these IDs; those that have none yet get a new one,
// written. IDs no TPlan row has get none. Run in one transaction (the caller's).
QHash<qint32, PlanUid> GivePlanUids(Database &db, const std::vector<qint32> &ids);
// A new UID of ours.
QString NewPlanUid();
