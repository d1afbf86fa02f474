#include "browser/plansearch.h"

#include "store/reminderstore.h"

namespace {

std::vector<FoundPlan> FoundPlans(const std::vector<StoredPlanRow> &rows)
{
    std::vector<FoundPlan> found;
    found.reserve(rows.size());
    for (const StoredPlanRow &row : rows)
        found.push_back(FoundRow(row.id.toInt(), row.title, row.text, row.begin, row.end,
                                 row.isValid, row.isWholeDay));
    return found;
}

} // namespace

std::vector<FoundPlan> SearchPlans(ReminderStore &store, const QString &keyword,
                                   const std::optional<DayRange> &range)
{
    const QuerySeries series(store.Plans().Snapshot());
    const QueryStatement statement = SearchStatement(keyword, range);
    std::vector<FoundPlan> found = FoundPlans(store.Search(statement.text, statement.values));
    // TPlan has a repeating reminder's first occurrence only: those with an occurrence in the
    // range come from the list's series, among all that match the keyword wherever their first
    // occurrence lies.
    std::vector<FoundPlan> repeating;
    if (range && !series.IsEmpty()) {
        if (keyword.isEmpty()) {
            repeating = series.InRange(*range);
        } else {
            const QueryStatement matching = RepeatingMatchStatement(keyword);
            repeating = series.InRange(FoundPlans(store.Search(matching.text, matching.values)),
                                       *range);
        }
    }
    return ListFound(std::move(found), std::move(repeating), series, range);
}
