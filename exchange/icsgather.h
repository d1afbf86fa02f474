#pragma once

#include "exchange/icsexport.h"

#include <QtGlobal>

#include <vector>

class ReminderStore;

// The reminders an iCalendar export writes, gathered from the store.
struct IcsGathering
{
    std::vector<IcsReminder> reminders; // in the order of the IDs asked for
    // The IDs asked for that the loaded list does not hold (deleted since they were found, or
    // a row the load left out as unreadable), in the order asked for.
    std::vector<qint32> missing;
};

// The reminders with these IDs as the store's loaded list holds them (ReminderStore::Plans),
// the list reloaded first when it lacks one of them (a row written since it was loaded): their rows, the stored form of
// their rule (a rule the load could not read leaves the reminder a one-off, as the list shows
// it), their stopped occurrences and their warnings, and their identities, those that have none
// yet given one and kept (PlanWriter::GiveUids, one transaction; the list is not reloaded for
// it), so that the next export of a reminder carries the same UID. An ID asked for twice is
// gathered once. Throws DatabaseError when the identities cannot be read or written; nothing
// of them is written then, or when the reload fails (the list is then empty, as after any
// failed reload).
IcsGathering GatherIcsReminders(ReminderStore &store, const std::vector<qint32> &ids);
