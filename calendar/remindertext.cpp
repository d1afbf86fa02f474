#include "calendar/remindertext.h"

#include "calendar/calendarinput.h"

QString ReminderLineText(const PlanItem &plan, int number, bool rotating)
{
    QString text = (rotating ? QStringLiteral("%1.  ") : QStringLiteral("%1. ")).arg(number);
    text += plan.Title;
    if (!plan.ReminderText.isEmpty())
        text += QStringLiteral("--") + plan.ReminderText;
    return text + QStringLiteral("\r\n");
}

QString CellListingText(const PlanItem &plan, int number)
{
    QString text = QString::number(number) + QLatin1Char('.') + plan.Title;
    if (!plan.ReminderText.isEmpty())
        text += QStringLiteral("--") + plan.ReminderText;
    return text + QStringLiteral("\r\n");
}

int ReminderLineItem(int line, int count, quint32 rotation)
{
    // The same rule the clicks on the lines follow, so that a click opens what the line shows.
    const auto index = ReminderIndexForLine(line, count < 0 ? 0 : std::size_t(count), rotation);
    return index ? static_cast<int>(*index) : -1;
}
