#include "store/calendardate.h"
#include "almanac/holidaytable.h"
#include "repeat/repeatseries.h"
#include "repeat/repeatwords.h"
#include "repeat/workdaycalendar.h"
#include "tests/repeat/repeattest.h"
#include "tests/support/suiteguard.h"

#include <QSet>
#include <QTest>

#include <bit>
#include <memory>
#include <optional>

// 每个工作日 over the shipped holiday table (every 休 on a weekday skipped, every 班 on a weekend
// kept), over years the table lacks, and over a source with statutory holidays only.

namespace {

// A day-by-day reading of the table: what the workday rule must give.
bool NaiveWorkday(const HolidayTable &table, QDate date)
{
    const std::optional<HolidayDay> mark = table.Find(Day(date.year(), date.month(), date.day()));
    const bool weekend = date.dayOfWeek() >= 6;
    if (mark && mark->kind == HolidayKind::Off)
        return false;
    if (mark && mark->kind == HolidayKind::Workday)
        return true;
    return !weekend;
}

QStringList NaiveWorkdays(const HolidayTable &table, QDate from, QDate to, int step = 1,
                          qint64 limit = -1)
{
    QStringList days;
    int seen = 0;
    for (QDate d = from; d <= to && limit != 0; d = d.addDays(1)) {
        if (!NaiveWorkday(table, d))
            continue;
        if (seen++ % step == 0) {
            days.append(d.toString(Qt::ISODate));
            --limit;
        }
    }
    return days;
}

RepeatRule Workdays(int step = 1)
{
    RepeatRule rule;
    rule.kind = RepeatKind::Workdays;
    rule.interval = step;
    return rule;
}

// Statutory holidays of a year without a notice: days off, no make-up workdays.
class StatutoryOnly final : public WorkdaySource
{
public:
    QList<int> Years() const override { return {2030}; }
    std::optional<WorkdayMark> Mark(CalendarDate date) const override
    {
        if (date.year == 2030 && date.month == 10 && date.day <= 3)
            return WorkdayMark{HolidayKind::Off, false};
        if (date.year == 2030 && date.month == 1 && date.day == 1)
            return WorkdayMark{HolidayKind::Off, false};
        return std::nullopt;
    }
};

// Every Saturday of 2030 worked: more workdays than Monday to Friday has.
class SaturdaysWorked final : public WorkdaySource
{
public:
    QList<int> Years() const override { return {2030}; }
    std::optional<WorkdayMark> Mark(CalendarDate date) const override
    {
        if (date.year == 2030 && DayOfWeek(date.year, date.month, date.day) == 6)
            return WorkdayMark{HolidayKind::Workday, true};
        return std::nullopt;
    }
};

} // namespace

class TestRepeatWorkdays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
        QList<HolidayLineError> errors;
        m_table = LoadHolidayTable(QString(), &errors);
        QVERIFY(errors.isEmpty());
        QCOMPARE(m_table.Years(), (QList<int>{2021, 2022, 2023, 2024, 2025, 2026}));
        m_calendar = std::make_shared<WorkdayCalendar>(HolidayTableWorkdays(m_table));
    }
    void cleanupTestCase() { m_pinned.reset(); }
    void knownDays_data();
    void knownDays();
    void everyDayOfTheShippedYears_data();
    void everyDayOfTheShippedYears();
    void yearsWithoutArrangement();
    void countedEnd();
    void firstOnADayOff();
    void begunLongAgo();
    void statutoryHolidaysOnly();
    void moreWorkdaysThanMondayToFriday();
    void dayMaskOfEachCalendar();
    void onEveryDay_data();
    void onEveryDay();

private:
    std::optional<SuiteGuard> m_pinned;
    HolidayTable m_table;
    std::shared_ptr<const WorkdayCalendar> m_calendar;
};

void TestRepeatWorkdays::knownDays_data()
{
    // The State Council's notices of those years.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("workday");
    QTest::newRow("2021-02-07, a Sunday worked before 春节") << QDate(2021, 2, 7) << true;
    QTest::newRow("2023-10-07, a Saturday worked after 国庆") << QDate(2023, 10, 7) << true;
    QTest::newRow("2024-09-29, a Sunday worked before 国庆") << QDate(2024, 9, 29) << true;
    QTest::newRow("2024-10-07, a Monday of 国庆") << QDate(2024, 10, 7) << false;
    QTest::newRow("2024-10-08, the Tuesday after it") << QDate(2024, 10, 8) << true;
    QTest::newRow("2025-01-28, 除夕 off") << QDate(2025, 1, 28) << false;
    QTest::newRow("2026-01-02, a Friday of 元旦") << QDate(2026, 1, 2) << false;
    QTest::newRow("2026-01-03, a Saturday of 元旦") << QDate(2026, 1, 3) << false;
    QTest::newRow("2026-01-04, a Sunday worked after 元旦") << QDate(2026, 1, 4) << true;
    QTest::newRow("2026-02-14, a Saturday worked before 春节") << QDate(2026, 2, 14) << true;
    QTest::newRow("2026-02-16, a Monday of 春节") << QDate(2026, 2, 16) << false;
    QTest::newRow("2026-02-24, the Tuesday after 春节") << QDate(2026, 2, 24) << true;
    QTest::newRow("2026-03-07, a plain Saturday") << QDate(2026, 3, 7) << false;
    QTest::newRow("2027-10-01, 国庆 by the law in a year without a notice") << QDate(2027, 10, 1) << false;
    QTest::newRow("2027-10-04, the Monday after it") << QDate(2027, 10, 4) << true;
    QTest::newRow("2027-09-26, a Sunday: no make-up day without a notice") << QDate(2027, 9, 26) << false;
}

void TestRepeatWorkdays::knownDays()
{
    QFETCH(QDate, date);
    QFETCH(bool, workday);
    const CalendarDate day = Day(date.year(), date.month(), date.day());
    QCOMPARE(m_calendar->IsWorkday(day), workday);
    const TimeValue begin = At(2021, 1, 4, 9);
    const RepeatSeries series(Workdays(), begin, begin + 1800, m_calendar);
    QCOMPARE(series.On(day).has_value(), workday);
}

void TestRepeatWorkdays::everyDayOfTheShippedYears_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("every workday") << 1;
    QTest::newRow("every 2nd workday") << 2;
    QTest::newRow("every 7th workday") << 7;
    QTest::newRow("every 23rd workday, found by the count") << 23;
}

void TestRepeatWorkdays::everyDayOfTheShippedYears()
{
    QFETCH(int, step);
    const TimeValue begin = At(2021, 1, 4, 9);
    const RepeatSeries series(Workdays(step), begin, begin + 1800, m_calendar);
    const QStringList expected = NaiveWorkdays(m_table, QDate(2021, 1, 4), QDate(2027, 12, 31), step);
    QCOMPARE(Dates(series.DaysBetween(Day(2021, 1, 1), Day(2027, 12, 31))), expected);
    // Counted from the first, through the years of the table, and each found again by its day.
    QCOMPARE(series.CountUpTo(At(2027, 12, 31, 23)), qint64(expected.size()));
    const QDate mid = QDate::fromString(expected[expected.size() / 2], Qt::ISODate);
    const std::optional<Occurrence> o = series.On(Day(mid.year(), mid.month(), mid.day()));
    QVERIFY(o);
    QCOMPARE(series.CountUpTo(o->begin), qint64(expected.size() / 2 + 1));
    QCOMPARE(FormatTime(o->begin).mid(11), QStringLiteral("09:00:00"));

    // The bits of a month grid, and of windows of 64 days and of one, give the same days
    // wherever they fall among the table's 休 and 班.
    QSet<QDate> days;
    for (const QString &day : expected)
        days.insert(QDate::fromString(day, Qt::ISODate));
    for (const int length : {42, 64, 1}) {
        for (QDate from(2020, 12, 20); from.addDays(length - 1).year() <= 2027;
             from = from.addDays(length == 1 ? 3 : 23)) {
            const quint64 mask = series.DayMask(Day(from.year(), from.month(), from.day()), length);
            quint64 naive = 0;
            for (int i = 0; i < length; ++i)
                if (days.contains(from.addDays(i)))
                    naive |= quint64(1) << i;
            if (mask != naive)
                QFAIL(qPrintable(QStringLiteral("%1 days from %2: %3, not %4")
                                     .arg(length)
                                     .arg(from.toString(Qt::ISODate))
                                     .arg(mask, 0, 2)
                                     .arg(naive, 0, 2)));
        }
    }
}

void TestRepeatWorkdays::yearsWithoutArrangement()
{
    const TimeValue begin = At(2026, 3, 2, 9);
    const RepeatSeries series(Workdays(), begin, begin + 1800, m_calendar);
    QCOMPARE(series.FirstYearWithoutArrangement(Day(2026, 6, 1)), 2027);
    // The shipped table holds no notice for 2027: its days off come from the law alone.
    QCOMPARE(ArrangementNote(*m_calendar, 2027),
             QStringLiteral("2027年的调休安排尚未公布，这样的年份只跳过法定节假日，周末不调休上班。"));
    QStringList lawOnly;
    for (QDate d(2027, 1, 1); d.year() == 2027; d = d.addDays(1))
        if (d.dayOfWeek() <= 5 && !m_table.Find(Day(d.year(), d.month(), d.day())))
            lawOnly.append(d.toString(Qt::ISODate));
    QVERIFY(!lawOnly.contains(QStringLiteral("2027-01-01")));  // 元旦
    QVERIFY(!lawOnly.contains(QStringLiteral("2027-02-08")));  // 正月初三
    QVERIFY(lawOnly.contains(QStringLiteral("2027-02-09")));
    QCOMPARE(Dates(series.DaysBetween(Day(2027, 1, 1), Day(2027, 12, 31))), lawOnly);

    // A year before the law's, with no notice: plain Monday to Friday.
    QCOMPARE(ArrangementNote(*m_calendar, 2019),
             QStringLiteral("2019年的放假安排不在节假日表中，这样的年份按周一至周五提醒。"));
    const TimeValue then = At(2019, 1, 1, 9);
    QStringList mondayToFriday;
    for (QDate d(2019, 1, 1); d.month() == 1; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            mondayToFriday.append(d.toString(Qt::ISODate));
    QCOMPARE(Dates(RepeatSeries(Workdays(), then, then + 60, m_calendar)
                       .DaysBetween(Day(2019, 1, 1), Day(2019, 1, 31))),
             mondayToFriday);

    // Begun in a year before the table: that year; ending inside the table: none.
    const TimeValue early = At(2019, 6, 3, 9);
    QCOMPARE(RepeatSeries(Workdays(), early, early + 60, m_calendar).FirstYearWithoutArrangement(Day(2019, 1, 1)),
             2019);
    RepeatRule bounded = Workdays();
    bounded.EndOnDay(2026, 12, 31);
    QCOMPARE(RepeatSeries(bounded, begin, begin + 60, m_calendar).FirstYearWithoutArrangement(Day(2026, 1, 1)),
             std::nullopt);
    // Not a question for other rules.
    RepeatRule daily;
    daily.kind = RepeatKind::Daily;
    QCOMPARE(RepeatSeries(daily, begin, begin + 60, m_calendar).FirstYearWithoutArrangement(Day(2026, 1, 1)),
             std::nullopt);
}

void TestRepeatWorkdays::countedEnd()
{
    RepeatRule rule = Workdays();
    rule.EndAfter(250);
    const TimeValue begin = At(2026, 1, 5, 9);
    const RepeatSeries series(rule, begin, begin + 1800, m_calendar);
    const QStringList expected = NaiveWorkdays(m_table, QDate(2026, 1, 5), QDate(2027, 12, 31), 1, 250);
    QCOMPARE(expected.size(), 250);
    QCOMPARE(ToQDate(series.Last().date).toString(Qt::ISODate), expected.last());
    QVERIFY(series.IsLast(series.Last()));
    QCOMPARE(series.NextAtOrAfter(series.Last().begin + 1), std::nullopt);
    QCOMPARE(series.CountUpTo(series.Last().begin), 250);
    QCOMPARE(Dates(series.DaysBetween(Day(2026, 1, 1), Day(2027, 12, 31))), expected);
}

void TestRepeatWorkdays::firstOnADayOff()
{
    // Made on the Monday of 春节 2026: the first occurrence stands, the next is the first
    // workday after the holiday, the 2nd-workday rule the second one.
    const TimeValue begin = At(2026, 2, 16, 9);
    QCOMPARE(Dates(RepeatSeries(Workdays(), begin, begin + 60, m_calendar)
                       .DaysBetween(Day(2026, 2, 1), Day(2026, 2, 26))),
             (QStringList{QStringLiteral("2026-02-16"), QStringLiteral("2026-02-24"),
                          QStringLiteral("2026-02-25"), QStringLiteral("2026-02-26")}));
    QCOMPARE(Dates(RepeatSeries(Workdays(2), begin, begin + 60, m_calendar)
                       .DaysBetween(Day(2026, 2, 1), Day(2026, 3, 2))),
             (QStringList{QStringLiteral("2026-02-16"), QStringLiteral("2026-02-25"),
                          QStringLiteral("2026-02-27"), QStringLiteral("2026-03-02")}));
}

void TestRepeatWorkdays::begunLongAgo()
{
    // Begun in 1926, a month of the table's years comes out as the naive walk from 1926 has it.
    const TimeValue begin = At(1926, 3, 1, 9);
    const RepeatSeries series(Workdays(3), begin, begin + 60, m_calendar);
    const QStringList all = NaiveWorkdays(m_table, QDate(1926, 3, 1), QDate(2026, 2, 28), 3);
    QStringList february;
    for (const QString &d : all)
        if (d.startsWith(QLatin1String("2026-02")))
            february.append(d);
    QCOMPARE(Dates(series.DaysBetween(Day(2026, 2, 1), Day(2026, 2, 28))), february);
    QCOMPARE(series.CountUpTo(At(2026, 2, 28, 23)), qint64(all.size()));
}

void TestRepeatWorkdays::statutoryHolidaysOnly()
{
    const auto calendar = std::make_shared<WorkdayCalendar>(StatutoryOnly());
    QVERIFY(!calendar->HasArrangement(2030));
    QVERIFY(calendar->HasStatutoryDaysOnly(2030));
    QVERIFY(!calendar->HasStatutoryDaysOnly(2031));
    const TimeValue begin = At(2030, 9, 30, 9); // a Monday
    const RepeatSeries series(Workdays(), begin, begin + 60, calendar);
    // 10-01..03 (Tuesday to Thursday) skipped; the weekend after is not worked.
    QCOMPARE(Dates(series.DaysBetween(Day(2030, 9, 30), Day(2030, 10, 8))),
             (QStringList{QStringLiteral("2030-09-30"), QStringLiteral("2030-10-04"),
                          QStringLiteral("2030-10-07"), QStringLiteral("2030-10-08")}));
    QCOMPARE(series.FirstYearWithoutArrangement(Day(2030, 9, 30)), 2030);
    QCOMPARE(ArrangementNote(*calendar, 2030),
             QStringLiteral("2030年的调休安排尚未公布，这样的年份只跳过法定节假日，周末不调休上班。"));
}

void TestRepeatWorkdays::moreWorkdaysThanMondayToFriday()
{
    const auto calendar = std::make_shared<WorkdayCalendar>(SaturdaysWorked());
    const TimeValue begin = At(2029, 12, 31, 9);
    RepeatRule rule = Workdays(5);
    rule.EndAfter(70);
    const RepeatSeries series(rule, begin, begin + 60, calendar);
    QStringList expected;
    int seen = 0;
    for (QDate d(2029, 12, 31); expected.size() < 70; d = d.addDays(1)) {
        const bool workday = d.year() == 2030 ? d.dayOfWeek() <= 6 : d.dayOfWeek() <= 5;
        if (workday && seen++ % 5 == 0)
            expected.append(d.toString(Qt::ISODate));
    }
    QCOMPARE(Dates(series.DaysBetween(Day(2029, 1, 1), Day(2031, 12, 31))), expected);
    QCOMPARE(ToQDate(series.Last().date).toString(Qt::ISODate), expected.last());
}

void TestRepeatWorkdays::dayMaskOfEachCalendar()
{
    // Series of three calendars asked in turn for one window around 1 October 2030, then one of
    // a calendar made after another went (where it was, as likely as not): each gives its own
    // calendar's workdays, as its walk of the days has them.
    const TimeValue begin = At(2029, 12, 31, 9);
    const CalendarDate from = Day(2030, 9, 22);
    const auto walked = [&](const RepeatSeries &series) {
        quint64 bits = 0;
        for (const CalendarDate &d : series.DaysBetween(from, AddDays(from, 41)))
            bits |= quint64(1) << QDate(from.year, from.month, from.day).daysTo(ToQDate(d));
        return bits;
    };
    std::shared_ptr<const WorkdayCalendar> saturdays(new WorkdayCalendar(SaturdaysWorked()));
    const auto statutory = std::make_shared<const WorkdayCalendar>(StatutoryOnly());
    std::optional<RepeatSeries> gone(std::in_place, Workdays(), begin, begin + 60, saturdays);
    const RepeatSeries holidays(Workdays(), begin, begin + 60, statutory);
    const RepeatSeries plain(Workdays(), begin, begin + 60);
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(gone->DayMask(from, 42), walked(*gone));
        QCOMPARE(holidays.DayMask(from, 42), walked(holidays));
        QCOMPARE(plain.DayMask(from, 42), walked(plain));
    }
    QCOMPARE(std::popcount(gone->DayMask(from, 42)), 36);
    QCOMPARE(std::popcount(holidays.DayMask(from, 42)), 27);
    QCOMPARE(std::popcount(plain.DayMask(from, 42)), 30);

    gone.reset();
    saturdays.reset();
    const std::shared_ptr<const WorkdayCalendar> later(new WorkdayCalendar(StatutoryOnly()));
    const RepeatSeries after(Workdays(), begin, begin + 60, later);
    QCOMPARE(after.DayMask(from, 42), holidays.DayMask(from, 42));
}

void TestRepeatWorkdays::onEveryDay_data()
{
    QTest::addColumn<int>("calendar"); // 0: the shipped table, 1: none, 2: statutory days only
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("count"); // 0: no end
    QTest::newRow("the table, every workday") << 0 << 1 << qint64(0);
    QTest::newRow("the table, every 3rd workday") << 0 << 3 << qint64(0);
    QTest::newRow("the table, every 2nd workday, 400 times") << 0 << 2 << qint64(400);
    QTest::newRow("Monday to Friday, every workday") << 1 << 1 << qint64(0);
    QTest::newRow("Monday to Friday, every 4th workday") << 1 << 4 << qint64(0);
    QTest::newRow("statutory days only, every 2nd workday") << 2 << 2 << qint64(0);
}

void TestRepeatWorkdays::onEveryDay()
{
    // Each day from a year before the table's to one after it, through every 休 and 班 between:
    // an occurrence on exactly the days the walk from the first one reaches, at its time.
    QFETCH(int, calendar);
    QFETCH(int, step);
    QFETCH(qint64, count);
    std::shared_ptr<const WorkdayCalendar> workdays;
    if (calendar == 0)
        workdays = m_calendar;
    else if (calendar == 2)
        workdays = std::make_shared<const WorkdayCalendar>(StatutoryOnly());
    RepeatRule rule = Workdays(step);
    if (count > 0)
        rule.EndAfter(count);
    const TimeValue begin = At(2020, 1, 1, 9); // a Wednesday, 元旦
    const RepeatSeries series(rule, begin, begin + 1800, workdays);
    const QDate last(2030, 12, 31);
    QSet<QDate> walked;
    for (const CalendarDate &d : series.DaysBetween(Day(2020, 1, 1), Day(last.year(), last.month(), last.day())))
        walked.insert(ToQDate(d));
    QVERIFY(walked.size() > 100);
    for (QDate d(2019, 12, 1); d <= last; d = d.addDays(1)) {
        const std::optional<Occurrence> o = series.On(Day(d.year(), d.month(), d.day()));
        if (o.has_value() != walked.contains(d))
            QFAIL(qPrintable(d.toString(Qt::ISODate) + (o ? QStringLiteral(": an occurrence not walked")
                                                           : QStringLiteral(": no occurrence, walked"))));
        if (o) {
            QCOMPARE(ToQDate(o->date), d);
            QCOMPARE(FormatTime(o->begin).mid(11), QStringLiteral("09:00:00"));
        }
    }
}

QTEST_APPLESS_MAIN(TestRepeatWorkdays)
#include "tst_repeatworkdays.moc"
