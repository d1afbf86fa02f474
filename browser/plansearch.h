#pragma once

#include "browser/querysearch.h"

#include <QString>

#include <optional>
#include <vector>

class ReminderStore;

// The query dialog's search run on the store: the reminders a keyword and a range find, as the
// list shows them (ListFound over SearchStatement's rows and the loaded list's series), latest
// begin first. keyword and range as for SearchStatement; a range the dialog refuses
// (IsRangeRefused) is the caller's to refuse first. The series are those of the list the store
// has loaded (ReminderStore::Plans), so a store that was never loaded lists its repeating
// reminders as one-offs. Reads only; throws DatabaseError when a query fails.
std::vector<FoundPlan> SearchPlans(ReminderStore &store, const QString &keyword,
                                   const std::optional<DayRange> &range);
