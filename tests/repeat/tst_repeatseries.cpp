#include "almanac/lunardate.h"
#include "repeat/repeatseries.h"
#include "repeat/ruletext.h"
#include "tests/repeat/repeattest.h"
#include "tests/support/suiteguard.h"

#include <QTest>

#include <bit>
#include <limits>
#include <thread>
#include <optional>

// What a series promises beyond the expansion itself: the first occurrence always stands, the
// identity of an occurrence, the ends of the time line, the lengths the editor refuses, and
// rules of every kind far longer than any range asked for.

Q_DECLARE_METATYPE(RepeatRule)

namespace {

RepeatRule Rule(RepeatKind kind, int interval = 1, quint8 weekdays = 0)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    rule.weekdays = weekdays;
    return rule;
}

RepeatRule Count(RepeatRule rule, qint64 count)
{
    rule.EndAfter(count);
    return rule;
}

// The days of the imported rules below, worked out with QDate from the first one's day: the
// second Sunday of each month (FREQ=MONTHLY;BYDAY=2SU), the 1st, 11th and 21st (FREQ=DAILY;
// BYMONTHDAY=1,11,21), the Sundays of March (FREQ=YEARLY;BYMONTH=3;BYDAY=SU), the Mondays of
// January (FREQ=WEEKLY;BYDAY=MO;BYMONTH=1); count of them at most, up to the last year libical
// expands.
std::vector<QDate> ExpectedDays(const QString &rule, QDate first, qint64 count)
{
    const auto takes = [&rule](QDate d) {
        if (rule.contains(QStringLiteral("2SU")))
            return d.dayOfWeek() == 7 && d.day() >= 8 && d.day() <= 14;
        if (rule.contains(QStringLiteral("BYMONTH=3;BYDAY=SU")))
            return d.month() == 3 && d.dayOfWeek() == 7;
        if (rule.contains(QStringLiteral("BYDAY=MO;BYMONTH=1")))
            return d.month() == 1 && d.dayOfWeek() == 1;
        return d.day() == 1 || d.day() == 11 || d.day() == 21;
    };
    std::vector<QDate> days;
    for (QDate day = first; day <= QDate(2582, 12, 31) && qint64(days.size()) < count; day = day.addDays(1))
        if (takes(day))
            days.push_back(day);
    return days;
}

// How a series' DayMask of a window differs from the walk of its days there (DaysBetween);
// empty when it does not.
QString MaskMismatch(const RepeatSeries &series, QDate from, int days, int *found = nullptr)
{
    const QDate last = from.addDays(days - 1);
    quint64 expected = 0;
    if (days > 0)
        for (const CalendarDate &d : series.DaysBetween(Day(from.year(), from.month(), from.day()),
                                                        Day(last.year(), last.month(), last.day())))
            expected |= quint64(1) << from.daysTo(ToQDate(d));
    if (found)
        *found += std::popcount(expected);
    const quint64 mask = series.DayMask(Day(from.year(), from.month(), from.day()), days);
    if (mask == expected)
        return {};
    return QStringLiteral("%1 days from %2: %3, not %4")
        .arg(days)
        .arg(from.toString(Qt::ISODate))
        .arg(mask, 0, 2)
        .arg(expected, 0, 2);
}

// The first day from `from` on whose lunar date is day `day` of a leap month (leap) or of
// lunar month `month` (0: any month).
QDate FirstLunarDay(QDate from, int day, bool leap, int month = 0)
{
    for (QDate d = from;; d = d.addDays(1)) {
        const std::optional<LunarDate> lunar = ToLunar(Day(d.year(), d.month(), d.day()));
        if (lunar && lunar->day == day && lunar->leap == leap && (month == 0 || lunar->month == month))
            return d;
    }
}

constexpr TimeValue kMin = std::numeric_limits<TimeValue>::min();
constexpr TimeValue kMax = std::numeric_limits<TimeValue>::max();
constexpr quint8 kMon = WeekdayBit(1), kTue = WeekdayBit(2), kWed = WeekdayBit(3), kFri = WeekdayBit(5);

} // namespace

class TestRepeatSeries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void firstOccurrenceAlwaysStands();
    void endsAtTheFirst_data();
    void endsAtTheFirst();
    void identitySurvivesReloadAndZone();
    void endsOfTheTimeLine();
    void nextChange_data();
    void nextChange();
    void repeatProblem_data();
    void repeatProblem();
    void dayMaskMatchesDays_data();
    void dayMaskMatchesDays();
    void dayMaskOverTheYears_data();
    void dayMaskOverTheYears();
    void millionTimesOfEveryKind_data();
    void millionTimesOfEveryKind();
    void countedGeneralNearItsEnd_data();
    void countedGeneralNearItsEnd();
    void countedGeneralFromThreads();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRepeatSeries::firstOccurrenceAlwaysStands()
{
    // Monday and Wednesday, made on Tuesday 2026-03-03: the row is occurrence 0 and counts.
    const TimeValue begin = At(2026, 3, 3, 9);
    const RepeatSeries series(Count(Rule(RepeatKind::Weekly, 1, kMon | kWed), 3), begin, begin + 600);
    QCOMPARE(Dates(series.Meeting(At(2026, 3, 1), At(2026, 3, 31))),
             (QStringList{QStringLiteral("2026-03-03"), QStringLiteral("2026-03-04"), QStringLiteral("2026-03-09")}));
    QCOMPARE(series.First().begin, begin);
    QCOMPARE(series.First().end, begin + 600);
    QCOMPARE(series.CountUpTo(At(2026, 3, 4, 9)), 2);
    QCOMPARE(ToQDate(series.Last().date), QDate(2026, 3, 9));
    QVERIFY(!series.On(Day(2026, 3, 10)));
    QVERIFY(!series.IsLast(Occurrence{Day(2026, 3, 10), At(2026, 3, 10, 9), At(2026, 3, 10, 9)}));
}

void TestRepeatSeries::endsAtTheFirst_data()
{
    QTest::addColumn<RepeatRule>("rule");
    RepeatRule before = Rule(RepeatKind::Daily);
    before.EndOnDay(1900, 1, 1);
    QTest::newRow("until a day long before the first") << before;
    RepeatRule sameDayEarlier = Rule(RepeatKind::Daily);
    sameDayEarlier.end = RepeatEnd::OnDate;
    sameDayEarlier.until = LocalDateTime{2026, 3, 2, 8, 59, 59};
    QTest::newRow("until a second before the next one's begin") << sameDayEarlier;
    QTest::newRow("a count of 1") << Count(Rule(RepeatKind::Monthly), 1);
    QTest::newRow("every 32767 years") << Rule(RepeatKind::Yearly, kMaxRepeatInterval);
    QTest::newRow("once") << Rule(RepeatKind::Once);
}

void TestRepeatSeries::endsAtTheFirst()
{
    QFETCH(RepeatRule, rule);
    const TimeValue begin = At(2026, 3, 1, 9);
    const RepeatSeries series(rule, begin, begin + 600);
    QCOMPARE(series.Meeting(kMin, kMax), std::vector<Occurrence>{series.First()});
    QCOMPARE(series.Last(), series.First());
    QVERIFY(series.IsLast(series.First()));
    QCOMPARE(series.NextAtOrAfter(begin + 1), std::nullopt);
    QCOMPARE(series.CountUpTo(kMax), 1);
}

void TestRepeatSeries::identitySurvivesReloadAndZone()
{
    // An occurrence is found again by its day after the rule is stored and read back, and
    // after the zone changes, where it keeps its local time and moves in absolute time.
    const TimeValue begin = At(2026, 3, 2, 9);
    const RepeatRule rule = Rule(RepeatKind::Workdays);
    const StoredRule stored = ToStored(rule, TimeToLocal(begin));
    const RuleReading reading = ReadStored(stored, TimeToLocal(begin));
    QVERIFY(reading.rule);
    const std::optional<Occurrence> here = RepeatSeries(*reading.rule, begin, begin + 600).On(Day(2026, 3, 20));
    QVERIFY(here);
    QCOMPARE(FormatTime(here->begin), QStringLiteral("2026-03-20 09:00:00"));

    TimeZoneGuard berlin("Europe/Berlin");
    const RepeatSeries moved(*reading.rule, begin, begin + 600);
    const std::optional<Occurrence> there = moved.On(Day(2026, 3, 20));
    QVERIFY(there);
    QCOMPARE(there->date, here->date);
    QCOMPARE(FormatTime(there->begin), QStringLiteral("2026-03-20 02:00:00"));
    // A series made before the change gives the new zone's times.
    QCOMPARE(RepeatSeries(*reading.rule, begin, begin + 600).On(Day(2026, 3, 23))->begin - there->begin,
             3 * 86400);
}

void TestRepeatSeries::endsOfTheTimeLine()
{
    const TimeValue begin = At(2026, 3, 1, 9);
    const RepeatSeries counted(Count(Rule(RepeatKind::Daily, 2), 10), begin, begin + 600);
    QCOMPARE(counted.Meeting(kMin, kMax).size(), std::size_t(10));
    QCOMPARE(counted.CountUpTo(kMin), 0);
    QCOMPARE(counted.CountUpTo(kMax), 10);
    QCOMPARE(counted.NextAtOrAfter(kMin), counted.First());
    QCOMPARE(counted.NextAtOrAfter(kMax), std::nullopt);
    QVERIFY(counted.Meeting(kMax - 1, kMax).empty());
    QVERIFY(counted.Meeting(kMin, kMin + 1).empty());

    // Without an end, a daily rule runs to the last day times are formed for.
    const RepeatSeries endless(Rule(RepeatKind::Daily), begin, begin + 600);
    QCOMPARE(ToQDate(endless.Last().date), QDate(3000, 12, 31));
    QCOMPARE(endless.CountUpTo(kMax), QDate(2026, 3, 1).daysTo(QDate(3000, 12, 31)) + 1);
    QVERIFY(endless.Meeting(At(3000, 12, 31, 23), kMax).empty());
    QCOMPARE(endless.NextAtOrAfter(At(3000, 12, 31, 9, 0, 1)), std::nullopt);
}

void TestRepeatSeries::nextChange_data()
{
    // Daily 09:00 to 09:30, three times from 2026-03-01.
    QTest::addColumn<TimeValue>("now");
    QTest::addColumn<TimeValue>("change");
    QTest::newRow("long before: the first begin") << At(2000, 1, 1) << At(2026, 3, 1, 9);
    QTest::newRow("a second before the first") << At(2026, 3, 1, 8, 59, 59) << At(2026, 3, 1, 9);
    QTest::newRow("at the first's begin: past its end") << At(2026, 3, 1, 9) << At(2026, 3, 1, 9, 30, 1);
    QTest::newRow("at its last second") << At(2026, 3, 1, 9, 30) << At(2026, 3, 1, 9, 30, 1);
    QTest::newRow("after it: the next day's begin") << At(2026, 3, 1, 9, 30, 1) << At(2026, 3, 2, 9);
    QTest::newRow("in the last: past its end") << At(2026, 3, 3, 9, 10) << At(2026, 3, 3, 9, 30, 1);
    QTest::newRow("after the last: never") << At(2026, 3, 3, 9, 30, 1) << RepeatSeries::kNever;
    QTest::newRow("at the end of time") << RepeatSeries::kNever << RepeatSeries::kNever;
}

void TestRepeatSeries::nextChange()
{
    QFETCH(TimeValue, now);
    QFETCH(TimeValue, change);
    const TimeValue begin = At(2026, 3, 1, 9);
    const RepeatSeries series(Count(Rule(RepeatKind::Daily), 3), begin, begin + 1800);
    QCOMPARE(series.NextChangeAfter(now), change);
}

void TestRepeatSeries::repeatProblem_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<int>("minutes"); // the first occurrence's length
    QTest::addColumn<QString>("problem");
    const QString overlap = QStringLiteral("提醒的时长应短于两次重复之间的间隔，否则前后两次提醒会重叠。");
    QTest::newRow("daily, an hour long") << Rule(RepeatKind::Daily) << 60 << QString();
    QTest::newRow("daily, a whole day less a second") << Rule(RepeatKind::Daily) << 24 * 60 - 1 << QString();
    QTest::newRow("daily, 24 hours") << Rule(RepeatKind::Daily) << 24 * 60 << overlap;
    QTest::newRow("every 3 days, 71 hours") << Rule(RepeatKind::Daily, 3) << 71 * 60 << QString();
    QTest::newRow("weekly on Monday and Tuesday, 2 days") << Rule(RepeatKind::Weekly, 1, kMon | kTue) << 48 * 60
                                                          << overlap;
    QTest::newRow("weekly on Monday and Friday, 71 hours") << Rule(RepeatKind::Weekly, 1, kMon | kFri) << 71 * 60
                                                           << QString();
    QTest::newRow("weekly on Monday and Friday, 72 hours, Friday to Monday")
        << Rule(RepeatKind::Weekly, 1, kMon | kFri) << 72 * 60 << overlap;
    QTest::newRow("weekly on Wednesday made on Monday, 2 days")
        << Rule(RepeatKind::Weekly, 1, kWed) << 48 * 60 << overlap;
    QTest::newRow("monthly, 27 days") << Rule(RepeatKind::Monthly) << 27 * 24 * 60 << QString();
    QTest::newRow("monthly, 28 days") << Rule(RepeatKind::Monthly) << 28 * 24 * 60 << overlap;
    QTest::newRow("every workday, a day") << Rule(RepeatKind::Workdays) << 24 * 60 << overlap;
    RepeatRule early = Rule(RepeatKind::Daily);
    early.EndOnDay(2026, 3, 1);
    QTest::newRow("until the day before") << early << 60 << QStringLiteral("重复的结束日期早于第一次提醒。");
    QTest::newRow("interval 0") << Rule(RepeatKind::Daily, 0) << 60 << QStringLiteral("重复间隔应为1到32767。");
    QTest::newRow("interval 32768") << Rule(RepeatKind::Daily, 32768) << 60 << QStringLiteral("重复间隔应为1到32767。");
    QTest::newRow("count 0") << Count(Rule(RepeatKind::Daily), 0) << 60
                             << QStringLiteral("重复次数应为1到2147483647次。");
    QTest::newRow("a weekday bit past Saturday") << Rule(RepeatKind::Weekly, 1, 0x80) << 60
                                                 << QStringLiteral("每周重复的星期无效。");
    QTest::newRow("once, a week long") << Rule(RepeatKind::Once) << 7 * 24 * 60 << QString();
}

void TestRepeatSeries::repeatProblem()
{
    QFETCH(RepeatRule, rule);
    QFETCH(int, minutes);
    QFETCH(QString, problem);
    const TimeValue begin = At(2026, 3, 2, 9); // a Monday
    QCOMPARE(RepeatProblem(rule, begin, begin + minutes * 60), problem);
}

void TestRepeatSeries::dayMaskMatchesDays_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<QDate>("first");
    QTest::newRow("every 2 days") << Rule(RepeatKind::Daily, 2) << QDate(2026, 2, 20);
    QTest::newRow("every 70 days: one at most a window") << Rule(RepeatKind::Daily, 70) << QDate(2025, 6, 1);
    QTest::newRow("daily, 30 times") << Count(Rule(RepeatKind::Daily), 30) << QDate(2026, 2, 20);
    QTest::newRow("every workday") << Rule(RepeatKind::Workdays) << QDate(2026, 2, 2);
    QTest::newRow("every 3rd workday, 15 times") << Count(Rule(RepeatKind::Workdays, 3), 15) << QDate(2026, 1, 7);
    QTest::newRow("weekly on Monday and Wednesday") << Rule(RepeatKind::Weekly, 1, kMon | kWed) << QDate(2026, 2, 2);
    QTest::newRow("every 2 weeks on Monday, Wednesday, Friday, 10 times")
        << Count(Rule(RepeatKind::Weekly, 2, kMon | kWed | kFri), 10) << QDate(2026, 1, 14);
    RepeatRule sundayWeeks = Rule(RepeatKind::Weekly, 3, kTue | kFri | WeekdayBit(0));
    sundayWeeks.weekStart = 0;
    QTest::newRow("every 3 weeks from Sunday, first on another day")
        << sundayWeeks << QDate(2026, 1, 8);
    QTest::newRow("every 10 weeks on Tuesday") << Rule(RepeatKind::Weekly, 10, kTue) << QDate(2025, 12, 30);
    RepeatRule until = Rule(RepeatKind::Weekly, 1, kTue | kFri);
    until.EndOnDay(2026, 3, 20);
    QTest::newRow("weekly until 20 March") << until << QDate(2026, 1, 2);
    QTest::newRow("monthly on the 31st") << Rule(RepeatKind::Monthly) << QDate(2026, 1, 31);
    QTest::newRow("every 2 months on the 30th, 4 times") << Count(Rule(RepeatKind::Monthly, 2), 4) << QDate(2025, 10, 30);
    QTest::newRow("yearly on 29 February") << Rule(RepeatKind::Yearly) << QDate(2024, 2, 29);
    QTest::newRow("农历每月初一") << Rule(RepeatKind::LunarMonthly) << QDate(2026, 2, 17);
    QTest::newRow("every 2 lunar months on the 30th") << Rule(RepeatKind::LunarMonthly, 2) << QDate(2025, 12, 19);
    QTest::newRow("每年农历正月初五") << Rule(RepeatKind::LunarYearly) << QDate(2025, 2, 2);
    QTest::newRow("first inside the grid") << Rule(RepeatKind::Daily, 5) << QDate(2026, 3, 10);
}

void TestRepeatSeries::dayMaskMatchesDays()
{
    // Windows around the grid of March 2026 (2026-03-01 to 2026-04-11): the grid, 64 days
    // before and across it, single days, none.
    QFETCH(RepeatRule, rule);
    QFETCH(QDate, first);
    const TimeValue begin = At(first.year(), first.month(), first.day(), 9);
    const RepeatSeries series(rule, begin, begin + 60);
    const struct
    {
        QDate from;
        int days;
    } windows[] = {
        {QDate(2026, 3, 1), 42}, {QDate(2026, 3, 1), 64}, {QDate(2026, 1, 1), 64},
        {QDate(2026, 2, 15), 64}, {QDate(2026, 1, 29), 17}, {QDate(2026, 3, 2), 1},
        {QDate(2026, 3, 4), 1}, {QDate(2026, 3, 1), 0},
    };
    int found = 0;
    for (const auto &window : windows) {
        const QString mismatch = MaskMismatch(series, window.from, window.days, &found);
        if (!mismatch.isEmpty())
            QFAIL(qPrintable(mismatch));
    }
    QVERIFY(found > 0);
}

void TestRepeatSeries::dayMaskOverTheYears_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("to"); // the windows run from the first one's year to here
    const QDate solarEnd(2110, 12, 31);
    QTest::newRow("monthly on the 31st") << Rule(RepeatKind::Monthly) << QDate(1999, 1, 31) << solarEnd;
    QTest::newRow("every 5 months on the 30th, 200 times")
        << Count(Rule(RepeatKind::Monthly, 5), 200) << QDate(1999, 11, 30) << solarEnd;
    QTest::newRow("yearly on 29 February") << Rule(RepeatKind::Yearly) << QDate(1996, 2, 29) << solarEnd;
    RepeatRule until = Rule(RepeatKind::Yearly, 3);
    until.EndOnDay(2080, 1, 31);
    QTest::newRow("every 3 years on 31 January until 2080") << until << QDate(1999, 1, 31) << solarEnd;
    QTest::newRow("农历每月初一") << Rule(RepeatKind::LunarMonthly) << FirstLunarDay(QDate(1901, 1, 1), 1, false)
                              << QDate(2100, 12, 31);
    QTest::newRow("every 3 lunar months on the 30th, 500 times")
        << Count(Rule(RepeatKind::LunarMonthly, 3), 500) << FirstLunarDay(QDate(1901, 1, 1), 30, false)
        << QDate(2100, 12, 31);
    QTest::newRow("made on a leap month's 初八: that leap month or the ordinary one")
        << Rule(RepeatKind::LunarYearly) << FirstLunarDay(QDate(1901, 1, 1), 8, true) << QDate(2100, 12, 31);
    QTest::newRow("made on 四月初八 2019: never in 闰四月")
        << Rule(RepeatKind::LunarYearly) << QDate(2019, 5, 12) << QDate(2100, 12, 31);
    QTest::newRow("every 2 lunar years from a leap month's 三十")
        << Rule(RepeatKind::LunarYearly, 2) << FirstLunarDay(QDate(1901, 1, 1), 30, true) << QDate(2100, 12, 31);
    QTest::newRow("腊月三十 every 3 lunar years, 40 times")
        << Count(Rule(RepeatKind::LunarYearly, 3), 40) << FirstLunarDay(QDate(1901, 1, 1), 30, false, 12)
        << QDate(2100, 12, 31);
}

void TestRepeatSeries::dayMaskOverTheYears()
{
    // Windows of a month grid, of 64 days and of one day, from the first one's year to the end
    // of the years the kind reaches, stepped so that they start on every day of the month in
    // turn and cross every year's months, leap months and year ends.
    QFETCH(RepeatRule, rule);
    QFETCH(QDate, first);
    QFETCH(QDate, to);
    const TimeValue begin = At(first.year(), first.month(), first.day(), 9);
    const RepeatSeries series(rule, begin, begin + 60);
    int found = 0;
    for (const int length : {42, 64, 1}) {
        for (QDate from(first.year(), 1, 1); from.addDays(length - 1) <= to;
             from = from.addDays(length == 1 ? 5 : 23)) {
            const QString mismatch = MaskMismatch(series, from, length, &found);
            if (!mismatch.isEmpty())
                QFAIL(qPrintable(mismatch));
        }
    }
    QVERIFY(found > 0);
}

void TestRepeatSeries::millionTimesOfEveryKind_data()
{
    QTest::addColumn<RepeatRule>("rule");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("inMarch"); // occurrences in March 2026
    QTest::addColumn<QDate>("last");  // where the range of times or the lunar layer stops it
    QTest::addColumn<qint64>("total");
    const qint64 million = 1000000;
    QTest::newRow("daily") << Count(Rule(RepeatKind::Daily), million) << QDate(2026, 1, 1) << 31 << QDate(3000, 12, 31)
                           << QDate(2026, 1, 1).daysTo(QDate(3000, 12, 31)) + 1;
    const qint64 thousands = QDate(2023, 6, 29).daysTo(QDate(3000, 12, 31)) / 1000;
    QTest::newRow("every 1000 days") << Count(Rule(RepeatKind::Daily, 1000), million) << QDate(2023, 6, 29) << 1
                                     << QDate(2023, 6, 29).addDays(thousands * 1000) << thousands + 1;
    QTest::newRow("weekly on Monday") << Count(Rule(RepeatKind::Weekly, 1, kMon), million) << QDate(2026, 1, 5) << 5
                                      << QDate(3000, 12, 29) << QDate(2026, 1, 5).daysTo(QDate(3000, 12, 29)) / 7 + 1;
    // 3000 is a common year: 29 February falls on the 28th.
    QTest::newRow("yearly on 29 February") << Count(Rule(RepeatKind::Yearly), million) << QDate(2024, 2, 29) << 0
                                           << QDate(3000, 2, 28) << qint64(3000 - 2024 + 1);
    QTest::newRow("monthly on the 31st") << Count(Rule(RepeatKind::Monthly), million) << QDate(2026, 1, 31) << 1
                                         << QDate(3000, 12, 31) << qint64((3000 - 2026 + 1) * 12);
    QTest::newRow("每年农历八月十五") << Count(Rule(RepeatKind::LunarYearly), million) << QDate(2025, 10, 6) << 0
                                << QDate() << qint64(2100 - 2025 + 1);
    QTest::newRow("农历每月初一") << Count(Rule(RepeatKind::LunarMonthly), million) << QDate(2026, 2, 17) << 1
                            << QDate(2100, 12, 31) << qint64(0);
    QTest::newRow("every workday") << Count(Rule(RepeatKind::Workdays), million) << QDate(2026, 1, 5) << 22
                                   << QDate(3000, 12, 31) << qint64(0);
}

void TestRepeatSeries::millionTimesOfEveryKind()
{
    QFETCH(RepeatRule, rule);
    QFETCH(QDate, first);
    QFETCH(int, inMarch);
    QFETCH(QDate, last);
    QFETCH(qint64, total);
    const TimeValue begin = At(first.year(), first.month(), first.day(), 8);
    const RepeatSeries series(rule, begin, begin + 600);
    QCOMPARE(int(series.Meeting(At(2026, 3, 1), At(2026, 3, 31, 23, 59, 59)).size()), inMarch);
    if (last.isValid())
        QCOMPARE(ToQDate(series.Last().date), last);
    if (total > 0)
        QCOMPARE(series.CountUpTo(kMax), total);
    QCOMPARE(series.NextAtOrAfter(series.Last().begin + 1), std::nullopt);
    QVERIFY(series.IsLast(series.Last()));
}

void TestRepeatSeries::countedGeneralNearItsEnd_data()
{
    // An imported rule with a COUNT, asked about a month near its end or years after its first
    // one, the series fresh each time so that whichever query comes first finds the count.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QDate>("month"); // the month asked about
    const QString sundays = QStringLiteral("FREQ=MONTHLY;BYDAY=2SU");
    const QString tenDays = QStringLiteral("FREQ=DAILY;BYMONTHDAY=1,11,21");
    QTest::newRow("COUNT=1, the month after") << sundays << QDate(2026, 1, 11) << qint64(1) << QDate(2026, 2, 1);
    QTest::newRow("COUNT=1, its own month") << sundays << QDate(2026, 1, 11) << qint64(1) << QDate(2026, 1, 1);
    QTest::newRow("COUNT=20 reached in August 2027") << sundays << QDate(2026, 1, 11) << qint64(20)
                                                     << QDate(2027, 8, 1);
    QTest::newRow("COUNT=20, the month after its last") << sundays << QDate(2026, 1, 11) << qint64(20)
                                                        << QDate(2027, 9, 1);
    QTest::newRow("COUNT=3294 reached in June 2300") << sundays << QDate(2026, 1, 11) << qint64(3294)
                                                     << QDate(2300, 6, 1);
    QTest::newRow("COUNT=400 from 1996, in 2026") << sundays << QDate(1996, 1, 14) << qint64(400)
                                                  << QDate(2026, 3, 1);
    QTest::newRow("COUNT=400 from 1996, a month past its last") << sundays << QDate(1996, 1, 14) << qint64(400)
                                                                << QDate(2029, 5, 1);
    QTest::newRow("COUNT=6684 reached in libical's last month") << sundays << QDate(2026, 1, 11) << qint64(6684)
                                                                << QDate(2582, 12, 1);
    QTest::newRow("COUNT=6685, one more than libical gives") << sundays << QDate(2026, 1, 11) << qint64(6685)
                                                             << QDate(2582, 12, 1);
    QTest::newRow("COUNT=100000, past libical's last year") << sundays << QDate(2026, 1, 11) << qint64(100000)
                                                            << QDate(2582, 12, 1);
    QTest::newRow("COUNT=1000000 from 1926, in 2026") << sundays << QDate(1926, 1, 10) << qint64(1000000)
                                                      << QDate(2026, 3, 1);
    QTest::newRow("three days a month, COUNT=1000 reached on 1953-12-01")
        << tenDays << QDate(1926, 3, 1) << qint64(1000) << QDate(1953, 12, 1);
    QTest::newRow("three days a month, COUNT=1000, in 2026") << tenDays << QDate(1926, 3, 1) << qint64(1000)
                                                             << QDate(2026, 3, 1);
    QTest::newRow("three days a month, COUNT=5000 from 1926, in 2026")
        << tenDays << QDate(1926, 3, 1) << qint64(5000) << QDate(2026, 3, 1);
    const QString marchSundays = QStringLiteral("FREQ=YEARLY;BYMONTH=3;BYDAY=SU");
    QTest::newRow("March's Sundays, COUNT=60 reached on 2039-03-20")
        << marchSundays << QDate(2026, 3, 1) << qint64(60) << QDate(2039, 3, 1);
    QTest::newRow("March's Sundays, COUNT=60, a year before its last")
        << marchSundays << QDate(2026, 3, 1) << qint64(60) << QDate(2038, 3, 1);
    const QString januaryMondays = QStringLiteral("FREQ=WEEKLY;BYDAY=MO;BYMONTH=1");
    QTest::newRow("January's Mondays, COUNT=30 reached on 2032-01-26")
        << januaryMondays << QDate(2026, 1, 5) << qint64(30) << QDate(2032, 1, 1);
    QTest::newRow("January's Mondays, COUNT=30, years past its last")
        << januaryMondays << QDate(2026, 1, 5) << qint64(30) << QDate(2040, 1, 1);
}

void TestRepeatSeries::countedGeneralNearItsEnd()
{
    QFETCH(QString, rule);
    QFETCH(QDate, first);
    QFETCH(qint64, count);
    QFETCH(QDate, month);
    RepeatRule general = Rule(RepeatKind::General);
    general.general = rule;
    general.EndAfter(count);
    const std::vector<QDate> all = ExpectedDays(rule, first, count);
    QVERIFY(!all.empty() && all.front() == first);
    const QDate monthLast = month.addMonths(1).addDays(-1);
    QStringList inMonth;
    qint64 upToMonthEnd = 0;
    for (const QDate &d : all) {
        if (d >= month && d <= monthLast)
            inMonth.append(d.toString(Qt::ISODate));
        upToMonthEnd += d <= monthLast ? 1 : 0;
    }
    const TimeValue begin = At(first.year(), first.month(), first.day(), 9);
    const TimeValue monthEnd = At(monthLast.year(), monthLast.month(), monthLast.day(), 23, 59, 59);
    const CalendarDate from = Day(month.year(), month.month(), 1);
    const CalendarDate to = Day(monthLast.year(), monthLast.month(), monthLast.day());

    const auto grid = [&](const RepeatSeries &series) {
        QCOMPARE(Dates(series.DaysBetween(from, to)), inMonth);
        QCOMPARE(Dates(series.Meeting(At(month.year(), month.month(), 1), monthEnd)), inMonth);
        const std::optional<Occurrence> next = series.NextAtOrAfter(monthEnd);
        QCOMPARE(next ? ToQDate(next->date) : QDate(), upToMonthEnd < qint64(all.size()) ? all[upToMonthEnd] : QDate());
        QCOMPARE(series.NextChangeAfter(monthEnd), next ? next->begin : RepeatSeries::kNever);
    };
    const auto counts = [&](const RepeatSeries &series) {
        QCOMPARE(series.CountUpTo(monthEnd), upToMonthEnd);
        QCOMPARE(series.CountUpTo(kMax), qint64(all.size()));
    };
    const auto last = [&](const RepeatSeries &series) {
        QCOMPARE(ToQDate(series.Last().date), all.back());
        QVERIFY(series.IsLast(series.Last()));
        QCOMPARE(series.NextAtOrAfter(series.Last().begin + 1), std::nullopt);
        const QDate beyond = all.back().addDays(1);
        QCOMPARE(series.On(Day(beyond.year(), beyond.month(), beyond.day())), std::nullopt);
    };
    // Each query first on a series of its own, then the others; a copy made before any query
    // answers as the series does.
    {
        const RepeatSeries series(general, begin, begin + 600);
        const RepeatSeries copy = series;
        grid(series);
        counts(copy);
        last(series);
    }
    {
        const RepeatSeries series(general, begin, begin + 600);
        last(series);
        grid(series);
        counts(series);
    }
    {
        const RepeatSeries series(general, begin, begin + 600);
        counts(series);
        grid(series);
        last(series);
    }
}

void TestRepeatSeries::countedGeneralFromThreads()
{
    // Copies of one counted imported series asked for their days from threads at once, each
    // from another year, so that the walk that finds the count and the years it fills are
    // shared: every thread gets what a series of its own gives.
    RepeatRule rule = Rule(RepeatKind::General);
    rule.general = QStringLiteral("FREQ=DAILY;BYMONTHDAY=1,11,21");
    rule.EndAfter(3000);
    const TimeValue begin = At(1926, 3, 1, 9);
    const RepeatSeries shared(rule, begin, begin + 600);
    std::vector<std::vector<CalendarDate>> got(8), expected(8);
    const auto years = [](int i) { return std::pair(Day(1926 + 12 * i, 1, 1), Day(1926 + 12 * i + 11, 12, 31)); };
    for (int i = 0; i < 8; ++i) {
        const auto [from, to] = years(i);
        expected[std::size_t(i)] = RepeatSeries(rule, begin, begin + 600).DaysBetween(from, to);
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i, copy = shared] {
            const auto [from, to] = years(i);
            got[std::size_t(i)] = copy.DaysBetween(from, to);
        });
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(Dates(got[std::size_t(i)]), Dates(expected[std::size_t(i)]));
    QVERIFY(!got[6].empty() && got[7].empty()); // the 3000th falls in 2009
}

QTEST_APPLESS_MAIN(TestRepeatSeries)
#include "tst_repeatseries.moc"
