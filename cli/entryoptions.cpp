#include "cli/entryoptions.h"

#include "editor/reminderentry.h"
#include "editor/repeatentry.h"
#include "editor/warningentry.h"

#include <QRegularExpression>

namespace {

QString Say(bool chinese, const QString &english, const QString &inChinese)
{
    return chinese ? inChinese : english;
}

LocalDateTime LocalOf(const QDate &day, const QTime &time)
{
    return {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()};
}

// The English word of each kind that has one, the editor's name being RepeatKindName.
struct KindWord
{
    RepeatKind kind;
    const char *english;
};
constexpr KindWord kKindWords[] = {
    {RepeatKind::Once, "once"},
    {RepeatKind::Daily, "daily"},
    {RepeatKind::Workdays, "workdays"},
    {RepeatKind::Weekly, "weekly"},
    {RepeatKind::Monthly, "monthly"},
    {RepeatKind::Yearly, "yearly"},
    {RepeatKind::LunarMonthly, "lunar-monthly"},
    {RepeatKind::LunarYearly, "lunar-yearly"},
};

// "mo" .. "su", 0 = Sunday as WeekdayBit counts.
constexpr const char *kWeekdayWords[] = {"su", "mo", "tu", "we", "th", "fr", "sa"};

// A whole number for an interval or a count: digits alone. A number too large for its field
// reads as one past the largest the field takes, so that the editor's check refuses it in its
// words; nothing for a text that is no number.
std::optional<qint64> ReadCount(const QString &text, qint64 largest)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok && number <= largest ? number : largest + 1;
}

std::optional<quint8> ReadWeekdays(const QString &text)
{
    quint8 weekdays = 0;
    for (const QString &word : text.split(u',', Qt::SkipEmptyParts)) {
        const QString name = word.trimmed().toLower();
        bool known = false;
        for (int weekday = 0; weekday < 7; ++weekday) {
            if (name == QLatin1String(kWeekdayWords[weekday])) {
                weekdays |= WeekdayBit(weekday);
                known = true;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return weekdays;
}

AddReading Usage(const QString &message)
{
    return {AddReading::Outcome::Usage, message, {}};
}

AddReading Refused(const QString &message)
{
    return {AddReading::Outcome::Refused, message, {}};
}

} // namespace

std::optional<QDate> ParseDay(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::optional<TypedMoment> ParseMoment(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\S+?)(?:[ T]+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<QDate> day = ParseDay(match.captured(1));
    if (!day)
        return std::nullopt;
    if (match.captured(2).isEmpty())
        return TypedMoment{*day, std::nullopt};
    const QTime time(match.captured(2).toInt(), match.captured(3).toInt(),
                     match.captured(4).isEmpty() ? 0 : match.captured(4).toInt());
    if (!time.isValid())
        return std::nullopt;
    return TypedMoment{*day, time};
}

QString ShownContent(const QString &stored)
{
    QString shown = stored;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

std::optional<RepeatKind> RepeatKindOfName(const QString &name)
{
    const QString word = name.trimmed();
    for (const KindWord &known : kKindWords) {
        if (word == RepeatKindName(known.kind)
            || word.compare(QLatin1String(known.english), Qt::CaseInsensitive) == 0)
            return known.kind;
    }
    return std::nullopt;
}

bool IsRruleText(const QString &text)
{
    return text.contains(QStringLiteral("FREQ="), Qt::CaseInsensitive);
}

AddReading ReadAdd(const AddOptions &options, const QDate &today, bool chinese)
{
    const auto badDate = [chinese](const QString &option, const QString &text) {
        return Usage(Say(chinese, QStringLiteral("%1: '%2' is no date (YYYY-MM-DD [HH:MM])"),
                         QStringLiteral("%1：“%2”不是日期（YYYY-MM-DD [HH:MM]）"))
                         .arg(option, text));
    };
    std::optional<TypedMoment> begin, end;
    if (options.begin && !(begin = ParseMoment(*options.begin)))
        return badDate(QStringLiteral("--begin"), *options.begin);
    if (options.end && !(end = ParseMoment(*options.end)))
        return badDate(QStringLiteral("--end"), *options.end);
    std::optional<QDate> wholeDayDate;
    if (options.wholeDayDate && !options.wholeDayDate->isEmpty()
        && !(wholeDayDate = ParseDay(*options.wholeDayDate)))
        return badDate(QStringLiteral("--whole-day"), *options.wholeDayDate);

    // The days: the whole day's own, else those given, else today; the end on the begin's day.
    const QDate beginDay = wholeDayDate ? *wholeDayDate : begin ? begin->day : today;
    const QDate endDay = end ? end->day : beginDay;
    LocalDateTime beginLocal, endLocal;
    if (options.wholeDay) {
        beginLocal = LocalOf(beginDay, QTime(0, 0, 0));
        endLocal = LocalOf(wholeDayDate && !end ? *wholeDayDate : endDay, QTime(23, 59, 59));
    } else {
        const QTime beginTime = begin && begin->time ? *begin->time : QTime(8, 0, 0);
        beginLocal = LocalOf(beginDay, beginTime);
        if (end && end->time)
            endLocal = LocalOf(endDay, *end->time);
        else if (!end && beginTime > QTime(17, 0, 0))
            endLocal = beginLocal;
        else
            endLocal = LocalOf(endDay, QTime(17, 0, 0));
    }

    // The repeat's words, read before the checks so that a word that says nothing is a usage
    // error whatever else is wrong.
    const bool ruleOptions = options.every || options.until || options.count || options.weekdays;
    std::optional<RepeatKind> kind;
    const bool rrule = options.repeat && IsRruleText(*options.repeat);
    if (options.repeat && !rrule && !(kind = RepeatKindOfName(*options.repeat)))
        return Usage(Say(chinese,
                         QStringLiteral("--repeat: unknown rule '%1' (daily, workdays, weekly, "
                                        "monthly, yearly, lunar-monthly, lunar-yearly or an RRULE)"),
                         QStringLiteral("--repeat：未知的重复规则“%1”（每天 每个工作日 每周 每月 每年 "
                                        "农历每月 农历每年，或 RRULE）"))
                         .arg(*options.repeat));
    if (ruleOptions && (!options.repeat || rrule || kind == RepeatKind::Once))
        return Usage(Say(chinese,
                         QStringLiteral("--every, --until, --count and --weekdays go with a "
                                        "--repeat rule name"),
                         QStringLiteral("--every、--until、--count 和 --weekdays 须与 --repeat 的规则名一起使用")));
    if (options.until && options.count)
        return Usage(Say(chinese, QStringLiteral("--until and --count exclude each other"),
                         QStringLiteral("--until 与 --count 只能选一个")));
    if (options.weekdays && kind != RepeatKind::Weekly)
        return Usage(Say(chinese, QStringLiteral("--weekdays goes with a weekly repeat"),
                         QStringLiteral("--weekdays 只用于每周重复")));
    RepeatRule rule;
    if (kind && *kind != RepeatKind::Once) {
        rule.kind = *kind;
        if (options.every) {
            const std::optional<qint64> every = ReadCount(*options.every, kMaxRepeatInterval);
            if (!every)
                return Usage(Say(chinese, QStringLiteral("--every: '%1' is no whole number"),
                                 QStringLiteral("--every：“%1”不是整数"))
                                 .arg(*options.every));
            rule.interval = int(*every);
        }
        if (options.count) {
            const std::optional<qint64> count = ReadCount(*options.count, kMaxRepeatCount);
            if (!count)
                return Usage(Say(chinese, QStringLiteral("--count: '%1' is no whole number"),
                                 QStringLiteral("--count：“%1”不是整数"))
                                 .arg(*options.count));
            rule.EndAfter(*count);
        }
        if (options.until) {
            const std::optional<QDate> until = ParseDay(*options.until);
            if (!until)
                return badDate(QStringLiteral("--until"), *options.until);
            rule.EndOnDay(until->year(), until->month(), until->day());
        }
        if (options.weekdays) {
            const std::optional<quint8> weekdays = ReadWeekdays(*options.weekdays);
            if (!weekdays)
                return Usage(Say(chinese,
                                 QStringLiteral("--weekdays: '%1' is not a list of mo, tu, we, "
                                                "th, fr, sa, su"),
                                 QStringLiteral("--weekdays：“%1”不是 mo、tu、we、th、fr、sa、su 的列表"))
                                 .arg(*options.weekdays));
            rule.weekdays = *weekdays;
        }
    }

    AddEntry entry;
    entry.title = options.title;
    // Every kind of line break typed is one line break, stored as the editor stores it.
    entry.content = StoredContent(ShownContent(options.content.value_or(QString())));
    entry.wholeDay = options.wholeDay;
    const EntryCheck check = CheckEntry(entry.title, entry.content, beginLocal, endLocal);
    if (check.fault != EntryFault::None)
        return Refused(check.message);
    entry.begin = check.begin;
    entry.end = check.end;

    const LocalDateTime first = TimeToLocal(check.begin);
    if (rrule) {
        const RuleReading reading = ReadStored(StoredRule{options.repeat->trimmed(), 0}, first);
        if (!reading.rule)
            return Refused(reading.message);
        rule = *reading.rule;
    }
    if (options.weekdays && rule.weekdays == 0)
        return Refused(NoWeekdayTicked().message);
    const RepeatCheck repeatCheck = CheckRepeat(rule, check.begin, check.end);
    if (repeatCheck.fault != RepeatFault::None)
        return Refused(repeatCheck.message);
    entry.rule = rule;
    if (rule.Repeats())
        entry.stored = ToStored(rule, first);

    if (options.warn && options.warn->trimmed() != u"0") {
        const WarningCheck warning = CheckWarningMinutes(*options.warn);
        if (!warning.message.isEmpty())
            return Refused(warning.message);
        entry.warningMinutes = warning.minutes;
    }
    return {AddReading::Outcome::Ok, {}, entry};
}
