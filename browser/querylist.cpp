#include "browser/querylist.h"

#include <algorithm>

namespace {

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

// Reads a date column as LoadPlans does, so that every row the calendar shows opens here too.
std::optional<TimeValue> ReadDate(const QString &text, const QString &column, QString &problem)
{
    const auto local = ParseSixNumbers(text);
    const auto time = local ? LocalToTime(*local) : std::nullopt;
    if (!time && problem.isEmpty())
        problem = QStringLiteral("%1“%2”不是有效的日期时间，无法修改这条提醒。").arg(column, text);
    return time;
}

} // namespace

const QStringList &QueryColumnHeadings()
{
    static const QStringList headings = {
        QStringLiteral("编号"),     QStringLiteral("标题"),     QStringLiteral("内容"),
        QStringLiteral("开始时间"), QStringLiteral("结束时间"), QStringLiteral("全天"),
        QStringLiteral("提醒"),     QStringLiteral("重复"),
    };
    return headings;
}

std::array<int, kQueryColumnCount> QueryColumnWidths(int listWidth)
{
    const int w = listWidth;
    return {w / 16,     6 * w / 32, 9 * w / 32, 5 * w / 32,
            5 * w / 32, 2 * w / 32, 2 * w / 32, 8 * w / 32};
}

QueryRowTextArray QueryListRow(int position, const QString &title, const QString &text,
                               const QString &begin, const QString &end, const QString &isValid,
                               const QString &isWholeDay, const QString &words)
{
    const QString one = QStringLiteral("1");
    return {QString::number(position), title, text, begin, end,
            isWholeDay == one ? kYes : kNo, isValid == one ? kYes : kNo, words};
}

QueryRowTextArray QueryRow::OwnTexts() const
{
    QueryRowTextArray own = texts;
    own[3] = begin;
    own[4] = end;
    return own;
}

QueryRow QueryRowOf(int position, const FoundPlan &plan)
{
    return {QueryListRow(position, plan.title, plan.text, plan.shownBegin, plan.shownEnd,
                         plan.isValid, plan.isWholeDay, plan.words),
            plan.id, plan.begin, plan.end, plan.repeats};
}

RowPlan PlanOfRow(qint32 id, const QueryRowTextArray &texts)
{
    QString problem;
    const auto begin = ReadDate(texts[3], QStringLiteral("开始时间"), problem);
    const auto end = ReadDate(texts[4], QStringLiteral("结束时间"), problem);
    if (!begin || !end)
        return {std::nullopt, problem};
    PlanItem plan;
    plan.ID = id;
    plan.Title = texts[1];
    plan.ReminderText = texts[2];
    plan.BeginDate = *begin;
    plan.EndDate = *end;
    plan.IsWholeDay = texts[5] == kYes ? 1 : 0;
    plan.IsValid = texts[6] == kYes ? 1 : 0;
    return {plan, {}};
}

QDate FirstQueryDay()
{
    return QDate(kFirstYear, 1, 1);
}

QDate LastQueryDay()
{
    return QDate(kLastYear, 12, 31);
}

QDate QueryDayFor(int year, int month, int day)
{
    QDate date(year, month, day);
    if (!date.isValid())
        date = QDate(year, month, 1);
    if (!date.isValid())
        return FirstQueryDay();
    return std::clamp(date, FirstQueryDay(), LastQueryDay());
}
