#include "exchange/icsgather.h"

#include "repeat/planrepeat.h"
#include "store/reminderstore.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QHash<qint32, std::size_t> PositionsOf(const PlanSnapshot &snapshot)
{
    const std::vector<PlanItem> &items = snapshot.Items();
    QHash<qint32, std::size_t> positions;
    positions.reserve(qsizetype(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i)
        positions.insert(items[i].ID, i);
    return positions;
}

} // namespace

IcsGathering GatherIcsReminders(ReminderStore &store, const std::vector<qint32> &ids)
{
    std::shared_ptr<const PlanSnapshot> snapshot = store.Plans().Snapshot();
    QHash<qint32, std::size_t> positions = PositionsOf(*snapshot);
    if (std::any_of(ids.begin(), ids.end(), [&](qint32 id) { return !positions.contains(id); })) {
        // Found in the table after the list was loaded (a search reads the table itself).
        store.Reload();
        snapshot = store.Plans().Snapshot();
        positions = PositionsOf(*snapshot);
    }
    const std::vector<PlanItem> &items = snapshot->Items();

    IcsGathering gathering;
    std::vector<std::size_t> found;
    std::vector<qint32> foundIds;
    QSet<qint32> seen;
    for (const qint32 id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const auto at = positions.constFind(id);
        if (at == positions.cend()) {
            gathering.missing.push_back(id);
            continue;
        }
        found.push_back(*at);
        foundIds.push_back(id);
    }

    QHash<qint32, PlanUid> uids;
    if (!foundIds.empty())
        store.RefreshPlans([&](PlanWriter &writer) { uids = writer.GiveUids(foundIds); });

    gathering.reminders.reserve(found.size());
    for (const std::size_t position : found) {
        const PlanItem &plan = items[position];
        IcsReminder reminder;
        reminder.id = plan.ID;
        reminder.title = plan.Title;
        reminder.text = plan.ReminderText;
        reminder.begin = FormatTime(plan.BeginDate);
        reminder.end = FormatTime(plan.EndDate);
        reminder.isValid = plan.IsValid;
        reminder.isWholeDay = plan.IsWholeDay;
        if (const RepeatingPlan *repeating = RepeatOf(snapshot->SeriesAt(position))) {
            reminder.rule = ToStored(repeating->Series().Rule(), TimeToLocal(plan.BeginDate));
            reminder.stopped = snapshot->StoppedDays(plan.ID);
        }
        reminder.warningMinutes = snapshot->WarningAt(position);
        reminder.uid = uids.value(plan.ID);
        gathering.reminders.push_back(std::move(reminder));
    }
    return gathering;
}
