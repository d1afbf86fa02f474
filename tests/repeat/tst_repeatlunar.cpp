#include "store/calendardate.h"
#include "almanac/lunardate.h"
#include "repeat/repeatseries.h"
#include "repeat/repeatwords.h"
#include "repeat/ruletext.h"
#include "tests/repeat/repeattest.h"
#include "tests/support/suiteguard.h"

#include <QFile>
#include <QTest>

#include <optional>

// The lunar rules against published dates: the Mid-Autumn Festivals of the State Council's
// holiday notices, Buddha's Birthday (四月初八) of Hong Kong's gazetted public holidays, the
// Hong Kong Observatory's month starts of 2020, and two month tables kept apart from the lunar
// layer's (tests/data/lunar: lunar-javascript's astronomical month starts, python3-lunardate's
// Spring Festivals).

namespace {

QList<QStringList> DataLines(const char *name)
{
    QFile file(QStringLiteral(QUANDEL_ALMANAC_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line.split(u' ', Qt::SkipEmptyParts));
    }
    return lines;
}

RepeatRule Lunar(RepeatKind kind, int interval = 1)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.interval = interval;
    return rule;
}

QStringList IsoDates(std::initializer_list<const char *> dates)
{
    QStringList list;
    for (const char *d : dates)
        list.append(QLatin1String(d));
    return list;
}

} // namespace

class TestRepeatLunar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void midAutumnForTwentyYears();
    void publishedDates_data();
    void publishedDates();
    void monthlyCountsLeapMonthsAgainstAstronomy_data();
    void monthlyCountsLeapMonthsAgainstAstronomy();
    void leapMonthRuleInAYearWithThatLeapMonth();
    void newYearsEveAgainstSpringFestivals();
    void endsWithTheLunarLayer();
    void outsideTheLunarLayer_data();
    void outsideTheLunarLayer();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRepeatLunar::midAutumnForTwentyYears()
{
    // 中秋节 of the State Council's notices and of every calendar, 2006-2025.
    const QStringList published = IsoDates(
        {"2006-10-06", "2007-09-25", "2008-09-14", "2009-10-03", "2010-09-22", "2011-09-12",
         "2012-09-30", "2013-09-19", "2014-09-08", "2015-09-27", "2016-09-15", "2017-10-04",
         "2018-09-24", "2019-09-13", "2020-10-01", "2021-09-21", "2022-09-10", "2023-09-29",
         "2024-09-17", "2025-10-06"});
    const LocalDateTime first{2006, 10, 6, 20, 0, 0};
    const RuleReading reading =
        ReadStored(StoredRule{QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;COUNT=20"), 0}, first);
    QVERIFY2(reading.rule, qPrintable(reading.message));
    QCOMPARE(reading.rule->kind, RepeatKind::LunarYearly);
    QCOMPARE(DescribeRepeat(*reading.rule, first), QStringLiteral("每年农历八月十五，共20次"));

    const RepeatSeries series(*reading.rule, At(2006, 10, 6, 20), At(2006, 10, 6, 21));
    const std::vector<Occurrence> all = series.Meeting(At(2000, 1, 1), At(2040, 1, 1));
    QCOMPARE(Dates(all), published);
    for (const Occurrence &o : all) {
        QCOMPARE(TimeToLocal(o.begin).hour, 20);
        QCOMPARE(o.end - o.begin, 3600);
    }
    QCOMPARE(ToQDate(series.Last().date), QDate(2025, 10, 6));
    QCOMPARE(series.CountUpTo(At(2016, 9, 15, 20)), 11);
}

void TestRepeatLunar::publishedDates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("expected"); // the first occurrences, the first one included
    QTest::addColumn<QString>("words");
    // Buddha's Birthday, Hong Kong's public holidays of 2021-2025; 2023 had 闰二月, which moves
    // 四月 a month later in the Gregorian year.
    QTest::newRow("made on 闰四月初八 2020: 四月初八 in years without 闰四月")
        << int(RepeatKind::LunarYearly) << QDate(2020, 5, 30) << 1
        << IsoDates({"2020-05-30", "2021-05-19", "2022-05-08", "2023-05-26", "2024-05-15", "2025-05-05"})
        << QStringLiteral("每年农历闰四月初八（没有闰四月的年份为四月初八）");
    QTest::newRow("made on 四月初八 2019: not again in 闰四月 2020")
        << int(RepeatKind::LunarYearly) << QDate(2019, 5, 12) << 1
        << IsoDates({"2019-05-12", "2020-04-30", "2021-05-19", "2022-05-08", "2023-05-26"})
        << QStringLiteral("每年农历四月初八");
    // Month starts of the Hong Kong Observatory's 2020 table: 四月 04-23, 闰四月 05-23,
    // 五月 06-21, 六月 07-21, 七月 08-19.
    QTest::newRow("农历每月 counts 闰四月 2020 as a month")
        << int(RepeatKind::LunarMonthly) << QDate(2020, 4, 23) << 1
        << IsoDates({"2020-04-23", "2020-05-23", "2020-06-21", "2020-07-21", "2020-08-19"})
        << QStringLiteral("农历每月初一");
    QTest::newRow("every 2 lunar months over 闰四月 2020")
        << int(RepeatKind::LunarMonthly) << QDate(2020, 4, 23) << 2
        << IsoDates({"2020-04-23", "2020-06-21", "2020-08-19"})
        << QStringLiteral("农历每2个月的初一");
    // 2025-07-25 is 闰六月初一; 2026 has no leap month: 六月初一 2026-07-14.
    QTest::newRow("made on 闰六月初一 2025: 六月初一 in 2026")
        << int(RepeatKind::LunarYearly) << QDate(2025, 7, 25) << 1
        << IsoDates({"2025-07-25", "2026-07-14"})
        << QStringLiteral("每年农历闰六月初一（没有闰六月的年份为六月初一）");
    // 除夕 of the notices: 2022-01-31 (腊月廿九), 2023-01-21 (腊月三十), 2024-02-09
    // (腊月三十), 2025-01-28 (腊月廿九), 2026-02-16 (腊月廿九).
    QTest::newRow("腊月三十 made in 2021 falls on every 除夕")
        << int(RepeatKind::LunarYearly) << QDate(2021, 2, 11) << 1
        << IsoDates({"2021-02-11", "2022-01-31", "2023-01-21", "2024-02-09", "2025-01-28", "2026-02-16"})
        << QStringLiteral("每年农历腊月三十（小月为廿九）");
    QTest::newRow("农历每月三十, the 29th of a 29-day month")
        << int(RepeatKind::LunarMonthly) << QDate(2024, 2, 9) << 1
        << IsoDates({"2024-02-09", "2024-03-09", "2024-04-08", "2024-05-07"})
        << QStringLiteral("农历每月三十（小月为廿九）");
}

void TestRepeatLunar::publishedDates()
{
    QFETCH(int, kind);
    QFETCH(QDate, first);
    QFETCH(int, interval);
    QFETCH(QStringList, expected);
    QFETCH(QString, words);
    const RepeatRule rule = Lunar(RepeatKind(kind), interval);
    const LocalDateTime local{first.year(), first.month(), first.day(), 8, 0, 0};
    QCOMPARE(DescribeRepeat(rule, local), words);
    const TimeValue begin = At(first.year(), first.month(), first.day(), 8);
    const RepeatSeries series(rule, begin, begin + 600);
    const QDate lastExpected = QDate::fromString(expected.last(), Qt::ISODate);
    const std::vector<Occurrence> met =
        series.Meeting(begin, At(lastExpected.year(), lastExpected.month(), lastExpected.day(), 23));
    QCOMPARE(Dates(met), expected);

    // The stored form reads back as the same rule.
    const StoredRule stored = ToStored(rule, local);
    const RuleReading reading = ReadStored(stored, local);
    QVERIFY2(reading.rule, qPrintable(stored.rrule + u' ' + reading.message));
    QCOMPARE(*reading.rule, rule);
}

void TestRepeatLunar::monthlyCountsLeapMonthsAgainstAstronomy_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QStringList>("disagreements");
    // The lunar layer keeps the published table where lunar-javascript's computation parts from
    // it (almanac/lunardate.cpp): 六月 1933 begins a day earlier, 七月 2097 a day later.
    QTest::newRow("初八 of every month") << 8 << IsoDates({"1933-07-30", "2097-08-14"});
    // 闰五月 1933 and 六月 2097 end on another day.
    QTest::newRow("三十 of every month, or its 29th")
        << 30 << IsoDates({"1933-07-22", "2097-08-06"});
}

void TestRepeatLunar::monthlyCountsLeapMonthsAgainstAstronomy()
{
    QFETCH(int, day);
    QFETCH(QStringList, disagreements);
    const QList<QStringList> months = DataLines("month-starts.txt");
    QVERIFY(months.size() > 2400);
    // From the first month of the file to the last whole one.
    QList<QDate> starts;
    for (const QStringList &f : months)
        starts.append(QDate::fromString(f[0], Qt::ISODate));
    QList<QDate> expected;
    for (int i = 0; i + 1 < starts.size(); ++i)
        expected.append(std::min(starts[i].addDays(day - 1), starts[i + 1].addDays(-1)));

    const std::optional<LunarDate> firstLunar = ToLunar(Day(starts[0].year(), starts[0].month(), starts[0].day()));
    QVERIFY(firstLunar);
    // The first occurrence on the month's own day of the lunar layer.
    const std::optional<CalendarDate> firstDay = FromLunar(
        {firstLunar->year, firstLunar->month,
         std::min(day, LunarMonthDays(firstLunar->year, firstLunar->month, firstLunar->leap)),
         firstLunar->leap});
    QVERIFY(firstDay);
    const QDate first = ToQDate(*firstDay);
    const RepeatRule rule = Lunar(RepeatKind::LunarMonthly);
    const TimeValue begin = At(first.year(), first.month(), first.day(), 9);
    const RepeatSeries series(rule, begin, begin + 60);
    const std::vector<CalendarDate> got =
        series.DaysBetween(*firstDay, Day(starts.last().year(), 12, 31));
    QVERIFY(got.size() >= std::size_t(expected.size()));

    QStringList differ;
    for (int i = 0; i < expected.size(); ++i)
        if (ToQDate(got[std::size_t(i)]) != expected[i])
            differ.append(expected[i].toString(Qt::ISODate));
    QCOMPARE(differ, disagreements);
}

void TestRepeatLunar::leapMonthRuleInAYearWithThatLeapMonth()
{
    // The next 闰四月 after 2020 is 2058's (lunar-javascript's month starts); the rule made on
    // 闰四月初八 2020 is there again, and not in 四月 of that year.
    QDate leapFourth, fourth;
    for (const QStringList &f : DataLines("month-starts.txt")) {
        if (f[1] == u"2058" && f[2] == u"4")
            (f[3] == u"1" ? leapFourth : fourth) = QDate::fromString(f[0], Qt::ISODate).addDays(7);
    }
    QVERIFY(leapFourth.isValid() && fourth.isValid());
    const TimeValue begin = At(2020, 5, 30, 8);
    const RepeatSeries series(Lunar(RepeatKind::LunarYearly), begin, begin + 60);
    QCOMPARE(Dates(series.DaysBetween(Day(2058, 1, 1), Day(2058, 12, 31))),
             QStringList{leapFourth.toString(Qt::ISODate)});
    QVERIFY(!series.On(Day(fourth.year(), fourth.month(), fourth.day())));
    QVERIFY(series.On(Day(leapFourth.year(), leapFourth.month(), leapFourth.day())));
}

void TestRepeatLunar::newYearsEveAgainstSpringFestivals()
{
    // 腊月三十 made on 除夕 2024 (a 30-day 腊月) falls on the eve of every Spring Festival after
    // it, as python3-lunardate gives them, whether 腊月 has 29 or 30 days.
    QStringList eves;
    for (const QStringList &f : DataLines("spring-festivals.txt")) {
        const QDate festival = QDate::fromString(f[1], Qt::ISODate);
        if (festival.year() >= 2024)
            eves.append(festival.addDays(-1).toString(Qt::ISODate));
    }
    QCOMPARE(eves.size(), 2099 - 2024 + 1);
    const TimeValue begin = At(2024, 2, 9, 0);
    const TimeValue end = At(2024, 2, 9, 23, 59, 59);
    const RepeatSeries series(Lunar(RepeatKind::LunarYearly), begin, end);
    QCOMPARE(Dates(series.DaysBetween(Day(2024, 1, 1), Day(2099, 3, 1))), eves);
    // Whole days stay whole days.
    const std::optional<Occurrence> eve2025 = series.On(Day(2025, 1, 28));
    QVERIFY(eve2025);
    QCOMPARE(FormatTime(eve2025->begin), QStringLiteral("2025-01-28 00:00:00"));
    QCOMPARE(FormatTime(eve2025->end), QStringLiteral("2025-01-28 23:59:59"));
}

void TestRepeatLunar::endsWithTheLunarLayer()
{
    // Without an end, a lunar rule stops with the lunar layer's last day; its 2100 occurrence is
    // the last, and nothing comes after it.
    const TimeValue begin = At(2090, 9, 1, 8);
    const RepeatSeries series(Lunar(RepeatKind::LunarYearly), begin, begin + 60);
    const std::optional<LunarDate> lunar = ToLunar(series.Last().date);
    QVERIFY(lunar);
    QCOMPARE(lunar->year, 2100);
    QCOMPARE(series.NextAtOrAfter(series.Last().begin + 1), std::nullopt);
    QVERIFY(series.Meeting(At(2101, 1, 1), At(2200, 1, 1)).empty());

    const RepeatSeries monthly(Lunar(RepeatKind::LunarMonthly), begin, begin + 60);
    QVERIFY(ToQDate(monthly.Last().date) <= QDate(2100, 12, 31));
    QVERIFY(ToQDate(monthly.Last().date) >= QDate(2100, 12, 1));
}

void TestRepeatLunar::outsideTheLunarLayer_data()
{
    QTest::addColumn<QDate>("first");
    QTest::newRow("1900-12-31, a day before the layer") << QDate(1900, 12, 31);
    QTest::newRow("2101-01-01, a day after it") << QDate(2101, 1, 1);
}

void TestRepeatLunar::outsideTheLunarLayer()
{
    QFETCH(QDate, first);
    const LocalDateTime local{first.year(), first.month(), first.day(), 8, 0, 0};
    const TimeValue begin = At(first.year(), first.month(), first.day(), 8);
    const RepeatRule rule = Lunar(RepeatKind::LunarYearly);
    QCOMPARE(RuleProblem(rule, begin, begin), QStringLiteral("农历重复只能用于1901年至2100年的日期。"));
    const RuleReading reading =
        ReadStored(StoredRule{QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY"), 0}, local);
    QCOMPARE(reading.error, RuleError::DoesNotFit);
    QVERIFY(!reading.rule);
    // Made anyway, the series is its first occurrence alone.
    const RepeatSeries series(rule, begin, begin);
    QVERIFY(!series.Repeats());
    QCOMPARE(series.Meeting(begin - 1000000000, begin + 1000000000).size(), std::size_t(1));
}

QTEST_APPLESS_MAIN(TestRepeatLunar)
#include "tst_repeatlunar.moc"
