#include "store/planwarnings.h"

#include "platform/database.h"

#include <QHash>

std::vector<int> LoadWarnings(Database &db, const std::vector<PlanItem> &plans)
{
    QHash<qint32, int> minutesOf;
    db.QueryEach(QStringLiteral("select PlanID, Minutes from TWarning where Minutes > 0"), {},
                 [&](const DbRow &row) {
                     bool id = false, number = false;
                     const qint32 plan = row.Text(0).toInt(&id);
                     const int minutes = row.Text(1).toInt(&number);
                     if (id && number && minutes > 0)
                         minutesOf.insert(plan, minutes);
                 });
    std::vector<int> warnings;
    if (minutesOf.isEmpty())
        return warnings;
    warnings.reserve(plans.size());
    bool any = false;
    for (const PlanItem &plan : plans) {
        warnings.push_back(minutesOf.value(plan.ID, 0));
        any = any || warnings.back() > 0;
    }
    if (!any)
        warnings.clear();
    return warnings;
}
