#include "editor/warningentry.h"

#include <algorithm>

std::optional<int> WarningChoiceOf(int minutes)
{
    for (int i = 0; i < int(std::size(kWarningChoices)); ++i) {
        if (kWarningChoices[i].minutes == minutes)
            return i;
    }
    return std::nullopt;
}

WarningCheck CheckWarningMinutes(const QString &typed)
{
    const QString text = typed.trimmed();
    const QString range = QStringLiteral("提前提醒的分钟数应为1到%1。").arg(kMaxWarningMinutes);
    if (text.isEmpty())
        return {0, QStringLiteral("请填写提前提醒的分钟数。") + range};
    bool number = false;
    const qlonglong minutes = text.toLongLong(&number);
    // Digits alone: no sign, no decimal point, no letters.
    const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    if (!number || !digits)
        return {0, QStringLiteral("“%1”不是整数。").arg(text) + range};
    if (minutes < 1 || minutes > kMaxWarningMinutes)
        return {0, range};
    return {int(minutes), {}};
}
