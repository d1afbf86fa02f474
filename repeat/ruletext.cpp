#include "repeat/ruletext.h"

#include "store/calendardate.h"
#include "almanac/lunardate.h"
#include "repeat/icalrule.h"
#include "repeat/repeatseries.h"

#include <QByteArray>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr qsizetype kMaxTextLength = 1024;

// RRULE weekday codes by weekday, 0 = Sunday.
const char *const kDayCodes[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

QString Interval(int k)
{
    return k > 1 ? QStringLiteral(";INTERVAL=%1").arg(k) : QString();
}

QString ByDay(quint8 weekdays)
{
    QStringList codes;
    for (int i = 1; i <= 7; ++i) // Monday first
        if (weekdays & WeekdayBit(i % 7))
            codes.append(QLatin1String(kDayCodes[i % 7]));
    return QStringLiteral(";BYDAY=") + codes.join(u',');
}

QString Until(const LocalDateTime &u)
{
    return QStringLiteral(";UNTIL=%1%2%3T%4%5%6")
        .arg(u.year, 4, 10, QLatin1Char('0'))
        .arg(u.month, 2, 10, QLatin1Char('0'))
        .arg(u.day, 2, 10, QLatin1Char('0'))
        .arg(u.hour, 2, 10, QLatin1Char('0'))
        .arg(u.minute, 2, 10, QLatin1Char('0'))
        .arg(u.second, 2, 10, QLatin1Char('0'));
}

QString End(const RepeatRule &rule)
{
    switch (rule.end) {
    case RepeatEnd::Never:
        break;
    case RepeatEnd::OnDate:
        return Until(rule.until);
    case RepeatEnd::AfterCount:
        return QStringLiteral(";COUNT=%1").arg(rule.count);
    }
    return {};
}

CalendarDate DateOf(const LocalDateTime &l)
{
    return CalendarDate{quint16(l.year), quint16(l.month), quint16(l.day)};
}

// BYMONTHDAY=28,..,day;BYSETPOS=-1: the last of those the month has.
QString LastOfMonthDays(int day)
{
    QStringList days;
    for (int d = 28; d <= day; ++d)
        days.append(QString::number(d));
    return QStringLiteral(";BYMONTHDAY=") + days.join(u',') + QStringLiteral(";BYSETPOS=-1");
}

RuleReading Failure(RuleError error, const QString &message)
{
    return RuleReading{std::nullopt, error, message};
}

QString Unreadable(const QString &why)
{
    return QStringLiteral("重复规则无法读取：") + why;
}

QString Unsupported(const QString &why)
{
    return QStringLiteral("不支持这种重复规则：") + why;
}

// The values of one of libical's BY arrays, in their order.
template <std::size_t N>
std::vector<int> Values(const short (&array)[N])
{
    std::vector<int> values;
    for (std::size_t i = 0; i < N && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        values.push_back(array[i]);
    return values;
}

std::vector<int> Sorted(std::vector<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// The rule parts, checked before libical sees them: names known and not repeated, the numbers
// libical would clamp or wrap within range, nothing but printable ASCII; parts we do not expand
// told apart. Nothing when good.
std::optional<RuleReading> CheckParts(const QString &text)
{
    const auto unreadable = [](const QString &why) {
        return Failure(RuleError::Unreadable, Unreadable(why));
    };
    if (text.isEmpty())
        return unreadable(QStringLiteral("规则是空的。"));
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return unreadable(QStringLiteral("规则里有不该有的字符。"));
    static const QSet<QString> known = {
        QStringLiteral("FREQ"),      QStringLiteral("UNTIL"),    QStringLiteral("COUNT"),
        QStringLiteral("INTERVAL"),  QStringLiteral("BYSECOND"), QStringLiteral("BYMINUTE"),
        QStringLiteral("BYHOUR"),    QStringLiteral("BYDAY"),    QStringLiteral("BYMONTHDAY"),
        QStringLiteral("BYYEARDAY"), QStringLiteral("BYWEEKNO"), QStringLiteral("BYMONTH"),
        QStringLiteral("BYSETPOS"),  QStringLiteral("WKST"),     QStringLiteral("RSCALE"),
        QStringLiteral("SKIP")};
    static const QSet<QString> refused = {QStringLiteral("BYSECOND"), QStringLiteral("BYMINUTE"),
                                          QStringLiteral("BYHOUR"), QStringLiteral("BYYEARDAY"),
                                          QStringLiteral("BYWEEKNO")};
    QSet<QString> seen;
    QString unsupported;
    for (const QString &part : text.split(u';')) {
        const qsizetype equals = part.indexOf(u'=');
        if (equals <= 0 || equals == part.size() - 1)
            return unreadable(QStringLiteral("“%1”不是“名称=值”。").arg(part));
        const QString name = part.left(equals).trimmed().toUpper();
        const QString value = part.mid(equals + 1).trimmed();
        if (!known.contains(name))
            return unreadable(QStringLiteral("不认识“%1”。").arg(name));
        if (seen.contains(name))
            return unreadable(QStringLiteral("“%1”出现了不止一次。").arg(name));
        seen.insert(name);
        if (name == u"COUNT" || name == u"INTERVAL") {
            const qint64 limit = name == u"COUNT" ? kMaxRepeatCount : kMaxRepeatInterval;
            bool digits = !value.isEmpty() && value.size() <= 10;
            for (const QChar c : value)
                digits = digits && c >= u'0' && c <= u'9';
            const qint64 number = digits ? value.toLongLong() : 0;
            if (number < 1 || number > limit)
                return unreadable(QStringLiteral("%1应为1到%2。").arg(name).arg(limit));
        }
        if (refused.contains(name) && unsupported.isEmpty())
            unsupported = name;
    }
    if (!seen.contains(QStringLiteral("FREQ")))
        return unreadable(QStringLiteral("缺少FREQ。"));
    if (!seen.contains(QStringLiteral("RSCALE")) && seen.contains(QStringLiteral("SKIP")))
        return unreadable(QStringLiteral("SKIP只能与RSCALE一起用。"));
    if (!unsupported.isEmpty())
        return Failure(RuleError::Unsupported,
                       Unsupported(
                           QStringLiteral("按%1重复（提醒的时刻取第一次的时刻，一天至多一次）。")
                               .arg(unsupported)));
    return std::nullopt;
}

// libical's until as the local date-time it stands for.
std::optional<LocalDateTime> UntilOf(const icaltimetype &until)
{
    if (icaltime_is_null_time(until))
        return std::nullopt;
    if (until.is_date)
        return LocalDateTime{until.year, until.month, until.day, 23, 59, 59};
    if (icaltime_is_utc(until))
        return TimeToLocal(
            TimeValue(icaltime_as_timet_with_zone(until, icaltimezone_get_utc_timezone())));
    return LocalDateTime{until.year, until.month,  until.day,
                         until.hour, until.minute, until.second};
}

struct Shape
{
    std::vector<int> byDay, byMonthDay, byMonth, bySetPos;
    bool plainDays = true; // no BYDAY with a position (2SU)
    quint8 weekdays = 0;
    bool skipBackward = false;
};

Shape ShapeOf(const icalrecurrencetype &r)
{
    Shape s;
    s.byDay = Values(r.by_day);
    s.byMonthDay = Values(r.by_month_day);
    s.byMonth = Values(r.by_month);
    s.bySetPos = Values(r.by_set_pos);
    for (const int v : s.byDay) {
        if (icalrecurrencetype_day_position(short(v)) != 0)
            s.plainDays = false;
        const int weekday = int(icalrecurrencetype_day_day_of_week(short(v))) - 1; // SU = 1
        if (weekday >= 0 && weekday <= 6)
            s.weekdays |= WeekdayBit(weekday);
    }
    s.skipBackward = r.skip == ICAL_SKIP_BACKWARD;
    return s;
}

// What RFC 5545 and RFC 7529 forbid, and positions no period holds, which libical would walk
// to its last year looking for. Nothing when good.
std::optional<RuleReading> CheckShape(const icalrecurrencetype &r, const Shape &s, bool chinese)
{
    const auto unreadable = [](const QString &why) {
        return Failure(RuleError::Unreadable, Unreadable(why));
    };
    const bool yearly = r.freq == ICAL_YEARLY_RECURRENCE;
    const bool monthly = r.freq == ICAL_MONTHLY_RECURRENCE;
    if (!s.plainDays && !yearly && !monthly)
        return unreadable(QStringLiteral("BYDAY带序号只能用于每月或每年的规则。"));
    if (!s.byMonthDay.empty() && r.freq == ICAL_WEEKLY_RECURRENCE)
        return unreadable(QStringLiteral("每周的规则不能有BYMONTHDAY。"));
    const int days = yearly ? 366 : monthly ? 31 : r.freq == ICAL_WEEKLY_RECURRENCE ? 7 : 1;
    for (const int position : s.bySetPos)
        if (std::abs(position) > days)
            return unreadable(QStringLiteral("BYSETPOS超出了周期的天数。"));
    const int weeks = yearly && s.byMonth.empty() ? 53 : 5;
    for (const int day : s.byDay)
        if (std::abs(icalrecurrencetype_day_position(short(day))) > weeks)
            return unreadable(QStringLiteral("BYDAY的序号超出了周期的周数。"));
    if (!chinese)
        for (const int month : s.byMonth)
            if (icalrecurrencetype_month_is_leap(short(month)))
                return unreadable(QStringLiteral("闰月只能用于农历规则。"));
    return std::nullopt;
}

// The editor's kind a solar rule amounts to for a first occurrence on date, or Once for none
// (then General).
RepeatKind SolarKind(const icalrecurrencetype &r, const Shape &s, CalendarDate date,
                     bool gregorian)
{
    const bool clampBySkip = gregorian && s.skipBackward;
    const bool noBy =
        s.byDay.empty() && s.byMonthDay.empty() && s.byMonth.empty() && s.bySetPos.empty();
    const std::vector<int> onlyDay{int(date.day)};
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (noBy)
            return RepeatKind::Daily;
        if (r.interval == 1 && !s.byDay.empty() && s.plainDays && s.byMonthDay.empty()
            && s.byMonth.empty() && s.bySetPos.empty())
            return RepeatKind::Weekly; // every day of those weekdays: a weekly rule
        return RepeatKind::Once;
    case ICAL_WEEKLY_RECURRENCE:
        if (s.plainDays && s.byMonthDay.empty() && s.byMonth.empty() && s.bySetPos.empty())
            return RepeatKind::Weekly;
        return RepeatKind::Once;
    case ICAL_MONTHLY_RECURRENCE: {
        if (!s.byDay.empty() || !s.byMonth.empty())
            return RepeatKind::Once;
        const bool dayAlways = date.day <= 28 || clampBySkip;
        if (s.bySetPos.empty() && (s.byMonthDay.empty() || s.byMonthDay == onlyDay) && dayAlways)
            return RepeatKind::Monthly;
        std::vector<int> lastDays;
        for (int d = 28; d <= date.day; ++d)
            lastDays.push_back(d);
        if (date.day >= 29 && Sorted(s.byMonthDay) == lastDays
            && s.bySetPos == std::vector<int>{-1})
            return RepeatKind::Monthly;
        return RepeatKind::Once;
    }
    case ICAL_YEARLY_RECURRENCE: {
        if (!s.byDay.empty())
            return RepeatKind::Once;
        const bool leapDay = date.month == 2 && date.day == 29;
        const bool monthFits = s.byMonth.empty() || s.byMonth == std::vector<int>{int(date.month)};
        const bool dayFits = s.byMonthDay.empty() || s.byMonthDay == onlyDay;
        // BYMONTHDAY without BYMONTH in a yearly rule is that day of every month.
        const bool dayWithMonth = s.byMonthDay.empty() || !s.byMonth.empty();
        if (s.bySetPos.empty() && monthFits && dayFits && dayWithMonth && (!leapDay || clampBySkip))
            return RepeatKind::Yearly;
        if (leapDay && s.byMonth == std::vector<int>{2}
            && Sorted(s.byMonthDay) == std::vector<int>{28, 29}
            && s.bySetPos == std::vector<int>{-1})
            return RepeatKind::Yearly;
        return RepeatKind::Once;
    }
    default:
        return RepeatKind::Once;
    }
}

} // namespace

StoredRule ToStored(const RepeatRule &rule, const LocalDateTime &first)
{
    const CalendarDate date = DateOf(first);
    const QString k = Interval(rule.interval);
    QString text;
    int workdays = 0;
    switch (rule.kind) {
    case RepeatKind::Once:
        return {};
    case RepeatKind::Daily:
        text = QStringLiteral("FREQ=DAILY") + k;
        break;
    case RepeatKind::Workdays:
        text = QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR");
        workdays = rule.interval;
        break;
    case RepeatKind::Weekly:
        text = QStringLiteral("FREQ=WEEKLY") + k;
        if (rule.weekdays != 0)
            text += ByDay(rule.weekdays);
        if (rule.weekStart != 1 && rule.weekStart >= 0 && rule.weekStart <= 6)
            text += QStringLiteral(";WKST=") + QLatin1String(kDayCodes[rule.weekStart]);
        break;
    case RepeatKind::Monthly:
        text = QStringLiteral("FREQ=MONTHLY") + k;
        if (date.day >= 29)
            text += LastOfMonthDays(date.day);
        break;
    case RepeatKind::Yearly:
        text = QStringLiteral("FREQ=YEARLY") + k;
        if (date.month == 2 && date.day == 29)
            text += QStringLiteral(";BYMONTH=2") + LastOfMonthDays(29);
        break;
    case RepeatKind::LunarMonthly:
    case RepeatKind::LunarYearly: {
        const bool yearly = rule.kind == RepeatKind::LunarYearly;
        text = QStringLiteral("RSCALE=CHINESE;FREQ=")
            + (yearly ? QStringLiteral("YEARLY") : QStringLiteral("MONTHLY")) + k;
        const std::optional<LunarDate> lunar = ToLunar(date);
        if (lunar && (lunar->day == 30 || (yearly && lunar->leap)))
            text += QStringLiteral(";SKIP=BACKWARD");
        break;
    }
    case RepeatKind::General:
        text = rule.general;
        break;
    }
    return StoredRule{text + End(rule), workdays};
}

// What ReadText makes of a text: a refusal, or libical's reading and its shape.
struct ParsedRule::Data
{
    std::optional<RuleReading> refused;
    std::unique_ptr<IcalRule> read;
    QString rscale;
    Shape shape;
    int workdays = 0;
};

ParsedRule::ParsedRule(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

ParsedRule ParsedRule::Read(const StoredRule &stored)
{
    auto data = std::make_shared<Data>();
    data->workdays = stored.workdays;
    const auto refuse = [&](RuleReading reading) {
        data->refused = std::move(reading);
        return ParsedRule(std::move(data));
    };
    if (stored.rrule.size() > kMaxTextLength)
        return refuse(Failure(RuleError::Unreadable, Unreadable(QStringLiteral("规则太长。"))));
    QString text = stored.rrule.trimmed();
    if (text.startsWith(QLatin1String("RRULE:"), Qt::CaseInsensitive))
        text = text.mid(6);
    if (std::optional<RuleReading> refused = CheckParts(text))
        return refuse(std::move(*refused));

    data->read = IcalRule::Read(text.toLatin1());
    if (!data->read)
        return refuse(Failure(RuleError::Unreadable,
                              Unreadable(QStringLiteral("“%1”不是有效的规则。").arg(text))));
    const icalrecurrencetype &r = data->read->Get();
    if (r.freq != ICAL_DAILY_RECURRENCE && r.freq != ICAL_WEEKLY_RECURRENCE
        && r.freq != ICAL_MONTHLY_RECURRENCE && r.freq != ICAL_YEARLY_RECURRENCE)
        return refuse(
            Failure(RuleError::Unsupported, Unsupported(QStringLiteral("一天之内多次重复。"))));
    data->rscale = r.rscale ? QString::fromLatin1(r.rscale).toUpper() : QString();
    if (!data->rscale.isEmpty() && data->rscale != u"CHINESE" && data->rscale != u"GREGORIAN")
        return refuse(Failure(RuleError::Unsupported,
                              Unsupported(QStringLiteral("按%1历重复。").arg(data->rscale))));
    data->shape = ShapeOf(r);
    if (std::optional<RuleReading> refused = CheckShape(r, data->shape, data->rscale == u"CHINESE"))
        return refuse(std::move(*refused));
    return ParsedRule(std::move(data));
}

RuleReading ParsedRule::For(const LocalDateTime &first, FitCheck check) const
{
    if (m_data->refused)
        return *m_data->refused;
    const IcalRule *const read = m_data->read.get();
    const icalrecurrencetype &r = read->Get();
    const QString &rscale = m_data->rscale;
    const Shape &shape = m_data->shape;
    const int workdays = m_data->workdays;

    RepeatRule rule;
    rule.interval = r.interval;
    if (r.count > 0) {
        rule.EndAfter(r.count);
    } else if (const std::optional<LocalDateTime> until = UntilOf(r.until)) {
        const LocalDateTime &u = *until;
        if (u.year < 1 || u.year > 9999 || u.month < 1 || u.month > 12 || u.day < 1
            || u.day > DaysInMonth(u.month, quint16(u.year)) || u.hour > 23 || u.minute > 59
            || u.second > 59)
            return Failure(RuleError::Unreadable,
                           Unreadable(QStringLiteral("UNTIL不是有效的日期。")));
        rule.end = RepeatEnd::OnDate;
        rule.until = u;
    }
    const CalendarDate date = DateOf(first);

    if (workdays != 0) {
        const bool fits = workdays >= 1 && workdays <= kMaxRepeatInterval
            && rscale.isEmpty() && r.freq == ICAL_DAILY_RECURRENCE && r.interval == 1
            && shape.plainDays && shape.byDay.size() == 5 && shape.weekdays == kMondayToFriday
            && shape.byMonthDay.empty() && shape.byMonth.empty() && shape.bySetPos.empty();
        if (!fits)
            return Failure(RuleError::Unreadable,
                           Unreadable(QStringLiteral("工作日规则与它的文字不符。")));
        rule.kind = RepeatKind::Workdays;
        rule.interval = workdays;
    } else if (rscale == u"CHINESE") {
        const bool yearly = r.freq == ICAL_YEARLY_RECURRENCE;
        rule.kind = yearly ? RepeatKind::LunarYearly : RepeatKind::LunarMonthly;
        // A first occurrence outside the lunar layer is told below, as the rule not fitting it.
        if (const std::optional<LunarDate> lunar = ToLunar(date)) {
            const bool dayFits = shape.byMonthDay.empty()
                || shape.byMonthDay == std::vector<int>{lunar->day};
            bool monthFits = shape.byMonth.empty();
            if (shape.byMonth.size() == 1) {
                const short month = short(shape.byMonth[0]);
                monthFits = yearly && icalrecurrencetype_month_month(month) == lunar->month
                    && (icalrecurrencetype_month_is_leap(month) != 0) == lunar->leap;
            }
            const bool needsBackward = lunar->day == 30 || (yearly && lunar->leap);
            if ((r.freq != ICAL_MONTHLY_RECURRENCE && !yearly) || !shape.byDay.empty()
                || !shape.bySetPos.empty() || !dayFits || !monthFits
                || (needsBackward && !shape.skipBackward))
                return Failure(
                    RuleError::Unsupported,
                    Unsupported(QStringLiteral("农历规则只支持每月或每年的同一农历日期。")));
        }
    } else {
        rule.kind = SolarKind(r, shape, date, rscale == u"GREGORIAN");
        if (rule.kind == RepeatKind::Weekly) {
            if (!shape.byDay.empty())
                rule.weekdays = shape.weekdays;
            rule.weekStart = int(r.week_start) - 1; // SU = 1
            if (rule.weekStart < 0 || rule.weekStart > 6)
                rule.weekStart = 1;
        }
        if (rule.kind == RepeatKind::Once) {
            rule.kind = RepeatKind::General;
            rule.general = QString::fromLatin1(read->BodyText());
        }
    }

    if (check == FitCheck::Stored)
        return RuleReading{rule, RuleError::None, {}};
    const std::optional<TimeValue> begin = LocalToTime(first);
    const QString problem =
        begin ? RuleProblem(rule, *begin, *begin) : QStringLiteral("第一次提醒的时间无效。");
    if (!problem.isEmpty())
        return Failure(
            rule.kind == RepeatKind::General ? RuleError::Unreadable : RuleError::DoesNotFit,
            problem);
    return RuleReading{rule, RuleError::None, {}};
}

RuleReading ReadStored(const StoredRule &stored, const LocalDateTime &first)
{
    return ParsedRule::Read(stored).For(first);
}
