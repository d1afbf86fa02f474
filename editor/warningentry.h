#pragma once

#include "store/plansnapshot.h"

#include <QString>

#include <optional>

// The editor's rules for a reminder's advance warning (提前提醒) that need no window: the
// choices it offers and the check of minutes typed for 自定义.

// The fixed choices in the order offered, minutes before the begin (0: 不提前); 自定义 follows
// them.
struct WarningChoice
{
    int minutes;
    const char16_t *name;
};
inline constexpr WarningChoice kWarningChoices[] = {
    {0, u"不提前"},   {5, u"5分钟"},   {10, u"10分钟"}, {15, u"15分钟"},
    {30, u"30分钟"}, {60, u"1小时"}, {1440, u"1天"},
};
inline const QString kCustomWarningName = QStringLiteral("自定义");
// The most minutes 自定义 takes is the store's kMaxWarningMinutes (30 days).

// The index in kWarningChoices of a warning of minutes; nothing when no fixed choice has it (it
// is shown as 自定义).
std::optional<int> WarningChoiceOf(int minutes);

struct WarningCheck
{
    int minutes = 0;  // what the save writes, when message is empty
    QString message;  // why the save refuses the typed minutes; empty when it takes them
};

// The minutes typed for 自定义 (blanks around them allowed): a whole number from 1 to
// kMaxWarningMinutes, else refused in words (empty, not a whole number, 0 or too many).
WarningCheck CheckWarningMinutes(const QString &typed);
