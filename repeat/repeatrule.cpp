#include "repeat/repeatrule.h"

QString RepeatKindName(RepeatKind kind)
{
    switch (kind) {
    case RepeatKind::Once:
        return QStringLiteral("不重复");
    case RepeatKind::Daily:
        return QStringLiteral("每天");
    case RepeatKind::Workdays:
        return QStringLiteral("每个工作日");
    case RepeatKind::Weekly:
        return QStringLiteral("每周");
    case RepeatKind::Monthly:
        return QStringLiteral("每月");
    case RepeatKind::Yearly:
        return QStringLiteral("每年");
    case RepeatKind::LunarMonthly:
        return QStringLiteral("农历每月");
    case RepeatKind::LunarYearly:
        return QStringLiteral("农历每年");
    case RepeatKind::General:
        return QStringLiteral("导入的规则");
    }
    return {};
}
