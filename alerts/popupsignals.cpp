#include "alerts/popupsignals.h"

#include "alerts/cshowinfodlg.h"
#include "alerts/popuptimetext.h"

QString PopupKeyOf(const DueReminder &due)
{
    QString key = QString::number(due.plan.ID);
    if (due.occurrence) {
        const CalendarDate &day = due.occurrence->date;
        key += QStringLiteral("@%1-%2-%3")
                   .arg(day.year, 4, 10, QLatin1Char('0'))
                   .arg(day.month, 2, 10, QLatin1Char('0'))
                   .arg(day.day, 2, 10, QLatin1Char('0'));
    }
    return key;
}

QString PopupKeyOf(const CShowInfodlg &popup)
{
    return PopupKeyOf(popup.Due());
}

PopupSummary SummaryOf(const CShowInfodlg &popup)
{
    const DueReminder due = popup.Due();
    return {PopupKeyOf(due), due.plan.Title, due.plan.ReminderText, PopupTimeText(due), due.Begin()};
}
