#include "alerts/popupsignals.h"

#include "alerts/cshowinfodlg.h"
#include "alerts/popuptimetext.h"

QString PopupKeyOf(const PlanItem &plan)
{
    return QString::number(plan.ID);
}

QString PopupKeyOf(const CShowInfodlg &popup)
{
    return PopupKeyOf(popup.Plan());
}

PopupSummary SummaryOf(const CShowInfodlg &popup)
{
    const PlanItem &plan = popup.Plan();
    return {PopupKeyOf(popup), plan.Title, plan.ReminderText, PopupTimeText(plan)};
}
