#include "browser/querysearch.h"

namespace {

QString DayBound(const QDate &day, const char *time)
{
    return QString::asprintf("%04d-%02d-%02d %s", day.year(), day.month(), day.day(), time);
}

} // namespace

QString RangeBeginBound(const QDate &first)
{
    return DayBound(first, "00:00:00");
}

QString RangeEndBound(const QDate &last)
{
    return DayBound(last, "23:59:59");
}

bool IsRangeRefused(const DayRange &range)
{
    return range.first > range.last;
}

QString SubstringPattern(const QString &keyword)
{
    QString pattern;
    pattern.reserve(keyword.size() * 2 + 2);
    pattern.append(u'%');
    for (const QChar c : keyword) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern.append(u'\\');
        pattern.append(c);
    }
    pattern.append(u'%');
    return pattern;
}

QueryStatement RangeStatement(const DayRange &range)
{
    return {QStringLiteral("select * from TPlan where BeginDate <=? and EndDate>=?  order by "
                           "BeginDate desc"),
            {RangeEndBound(range.last), RangeBeginBound(range.first)}};
}

QueryStatement SearchStatement(const QString &keyword, const std::optional<DayRange> &range)
{
    if (keyword.isEmpty()) {
        if (range)
            return RangeStatement(*range);
        return {QStringLiteral("select * from TPlan order by BeginDate desc"), {}};
    }
    const QString pattern = SubstringPattern(keyword);
    if (range)
        return {QStringLiteral("select * from TPlan where BeginDate <=? and EndDate>=? and  "
                               "(Title like ? escape '\\' or  ReminderText like ? escape '\\')  "
                               "order by BeginDate desc"),
                {RangeEndBound(range->last), RangeBeginBound(range->first), pattern, pattern}};
    return {QStringLiteral("select * from TPlan where Title like ? escape '\\' or ReminderText "
                           "like ? escape '\\' order by BeginDate desc"),
            {pattern, pattern}};
}
