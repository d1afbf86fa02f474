#include "calendar/remindertext.h"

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

std::optional<std::size_t> ReminderLineItem(int line, std::size_t count, quint32 rotation)
{
    if (line < 0 || line > 2 || std::size_t(line) >= count)
        return std::nullopt;
    if (count <= 3)
        return std::size_t(line);
    return std::size_t(quint32(rotation + quint32(line)) % count);
}
