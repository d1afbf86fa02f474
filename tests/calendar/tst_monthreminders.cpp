// What a displayed month shows of the reminder list, against the one day rule (PlansOnDay), and
// how an update follows each part of its key.

#include "almanac/holidaytable.h"
#include "calendar/monthreminders.h"
#include "calendar/occurrenceindex.h"
#include "repeat/planrepeat.h"
#include "tests/support/listsnapshot.h"
#include "tests/support/suiteguard.h"
#include "tests/support/timezoneguard.h"

#include <QDateTime>
#include <QTest>

#include <functional>
#include <optional>

namespace {

constexpr CalendarDate kToday{2026, 12, 24};

TimeValue Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch();
}

PlanItem Plan(qint32 id, TimeValue begin, TimeValue end)
{
    PlanItem p;
    p.ID = id;
    p.Title = QStringLiteral("P%1").arg(id);
    p.BeginDate = begin;
    p.EndDate = end;
    return p;
}

// Latest begin first, as the list keeps them: four today (one of them from 20 November on),
// two on 2 December, one on 3 November.
std::vector<PlanItem> Plans()
{
    return {
        Plan(1, Local(2026, 12, 24, 20), Local(2026, 12, 24, 21)),
        Plan(2, Local(2026, 12, 24, 9), Local(2026, 12, 24, 10)),
        Plan(3, Local(2026, 12, 24, 8), Local(2026, 12, 24, 9)),
        Plan(4, Local(2026, 12, 2, 8), Local(2026, 12, 2, 9)),
        Plan(5, Local(2026, 12, 2, 7), Local(2026, 12, 2, 9)),
        Plan(6, Local(2026, 11, 20, 8), Local(2026, 12, 24, 8)),
        Plan(7, Local(2026, 11, 3, 8), Local(2026, 11, 3, 9)),
    };
}

QList<int> Ids(const std::vector<ShownReminder> &shown)
{
    QList<int> ids;
    for (const ShownReminder &s : shown)
        ids.append(s.plan.ID);
    return ids;
}

// Every cell of the value against the day rule over the same list.
void CheckCells(const MonthReminders &month, const std::vector<PlanItem> &plans)
{
    const MonthReminders::Key &key = month.GetKey();
    for (int cell = 0; cell < kGridCells; ++cell) {
        const std::vector<int> expected = PlansOnDay(plans, CellDate(key.year, key.month, cell));
        QCOMPARE(month.Count(cell), int(expected.size()));
        QCOMPARE(month.ListedCount(cell), std::min(3, int(expected.size())));
        for (int k = 0; k < month.ListedCount(cell); ++k)
            QCOMPARE(month.Listed(cell, k), (ShownReminder{plans[expected[k]], std::nullopt}));
    }
}

// The workdays of the shipped holiday table.
std::shared_ptr<const WorkdayCalendar> ShippedWorkdays()
{
    static const HolidayTable table = LoadHolidayTable(QString(), nullptr);
    static const auto workdays = std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(table));
    return workdays;
}

RepeatRule Rule(RepeatKind kind, quint8 weekdays = 0, qint64 count = 0)
{
    RepeatRule rule;
    rule.kind = kind;
    rule.weekdays = weekdays;
    if (count > 0)
        rule.EndAfter(count);
    return rule;
}

std::shared_ptr<const PlanSeries> Series(const RepeatRule &rule, const PlanItem &row)
{
    auto series = MakeRepeatingPlan(rule, row.BeginDate, row.EndDate, ShippedWorkdays());
    if (!series)
        qFatal("the rule does not repeat");
    return series;
}

QStringList Days(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The cells with at least one reminder, as "day.month" texts.
QStringList MarkedDays(const MonthReminders &month)
{
    QStringList days;
    for (int c = 0; c < kGridCells; ++c) {
        if (month.Count(c) > 0) {
            const CalendarDate d = CellDate(month.GetKey().year, month.GetKey().month, c);
            days << QStringLiteral("%1.%2").arg(d.day).arg(d.month);
        }
    }
    return days;
}

// What belongs to a day by the long way: the one-offs meeting its bounds and the occurrences
// each series gives for them (Meeting, which works out every time), latest begin first, then by
// place in the list (the lists here are in the loaded order).
std::vector<ShownReminder> BruteDay(const PlanSnapshot &plans, CalendarDate date)
{
    std::vector<std::pair<std::size_t, ShownReminder>> all;
    if (const auto bounds = LocalDayBounds(date)) {
        for (std::size_t p = 0; p < plans.Items().size(); ++p) {
            const PlanItem &item = plans.Items()[p];
            if (const PlanSeries *series = plans.SeriesAt(p)) {
                for (const Occurrence &o : series->Meeting(bounds->start, bounds->end))
                    all.push_back({p, {item, o}});
            } else if (PlanOnDay(item, *bounds)) {
                all.push_back({p, {item, std::nullopt}});
            }
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a.second.Begin() != b.second.Begin() ? a.second.Begin() > b.second.Begin()
                                                    : a.first < b.first;
    });
    std::vector<ShownReminder> shown;
    for (const auto &[p, s] : all)
        shown.push_back(s);
    return shown;
}

// Every cell and today's lines against BruteDay.
void CheckAgainstBrute(const MonthReminders &month, const PlanSnapshot &plans)
{
    const MonthReminders::Key &key = month.GetKey();
    for (int cell = 0; cell < kGridCells; ++cell) {
        const CalendarDate date = CellDate(key.year, key.month, cell);
        const std::vector<ShownReminder> expected = BruteDay(plans, date);
        QCOMPARE(month.Count(cell), int(expected.size()));
        QCOMPARE(month.ListedCount(cell), std::min(3, int(expected.size())));
        for (int k = 0; k < month.ListedCount(cell); ++k)
            QCOMPARE(month.Listed(cell, k), expected[std::size_t(k)]);
    }
    QCOMPARE(month.Today(), BruteDay(plans, key.today));
}

} // namespace

class TestMonthReminders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void emptyShowsNothing();
    void cellsAndToday();
    void followsEachPartOfItsKey_data();
    void followsEachPartOfItsKey();
    void occurrenceDays_data();
    void occurrenceDays();
    void stoppedAndInactiveStillShow_data();
    void stoppedAndInactiveStillShow();
    void todayInBeginOrderWithOccurrenceTimes();
    void acrossClockChanges_data();
    void acrossClockChanges();
    void manySeriesAgainstBrute_data();
    void manySeriesAgainstBrute();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestMonthReminders::emptyShowsNothing()
{
    const MonthReminders none;
    for (int cell = 0; cell < kGridCells; ++cell)
        QCOMPARE(none.Count(cell), 0);
    QVERIFY(none.Today().empty());
    QVERIFY(!none.IsFor(2026, 12));
}

void TestMonthReminders::cellsAndToday()
{
    std::shared_ptr<const PlanSnapshot> plans = MakeSnapshot(Plans());
    MonthReminders month;
    month.Update(plans, {kToday, 2026, 12});
    QVERIFY(month.IsFor(2026, 12));
    CheckCells(month, plans->Items());
    QCOMPARE(Ids(month.Today()), (QList<int>{1, 2, 3, 6}));
    // 24 December, after the two leading days of November (1 December is a Tuesday): four,
    // three listed.
    const int cell = 2 + 23;
    QCOMPARE(CellDate(2026, 12, cell), kToday);
    QCOMPARE(month.Count(cell), 4);
    QCOMPARE(month.Listed(cell, 2).plan.ID, 3);

    // Copies: the list may go, the value stays.
    plans.reset();
    QCOMPARE(month.Listed(cell, 0).plan.ID, 1);
    QCOMPARE(month.Today().back().plan.ID, 6);
}

void TestMonthReminders::followsEachPartOfItsKey_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("today");

    QTest::newRow("nothing") << QStringLiteral("nothing") << QList<int>{1, 2, 3, 6};
    QTest::newRow("another month: the same today") << QStringLiteral("month") << QList<int>{1, 2, 3, 6};
    QTest::newRow("another day: the same cells") << QStringLiteral("day") << QList<int>{4, 5, 6};
    QTest::newRow("a new version of the list") << QStringLiteral("version") << QList<int>{2, 3, 6};
    QTest::newRow("another list of the same version") << QStringLiteral("unannounced")
                                                      << QList<int>{2, 3, 6};
    QTest::newRow("the same rows loaded again") << QStringLiteral("reloaded")
                                                << QList<int>{1, 2, 3, 6};
}

void TestMonthReminders::followsEachPartOfItsKey()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, today);

    std::vector<PlanItem> plans = Plans();
    std::shared_ptr<const PlanSnapshot> snapshot = MakeSnapshot(plans, 1);
    MonthReminders month;
    MonthReminders::Key key{kToday, 2026, 12};
    month.Update(snapshot, key);
    const MonthReminders::Identity before = month.GetIdentity();

    if (change == u"month") {
        key.month = 11;
    } else if (change == u"day") {
        key.today = {2026, 12, 2};
    } else if (change == u"version") {
        plans.erase(plans.begin());
        snapshot = MakeSnapshot(plans, 2);
    } else if (change == u"unannounced") {
        // Another list whose version happens to be the same (another store's, a test's).
        plans.erase(plans.begin());
        snapshot = MakeSnapshot(plans, 1);
    } else if (change == u"reloaded") {
        // Equal rows and version are no proof of the same list: the old snapshot goes first, and
        // the one made after it, likely where it was, is not taken for it.
        snapshot.reset();
        snapshot = MakeSnapshot(plans, 1);
    }
    month.Update(snapshot, key);

    QCOMPARE(month.GetIdentity() == before, change == u"nothing");
    QCOMPARE(month.GetKey(), key);
    QCOMPARE(Ids(month.Today()), today);
    CheckCells(month, plans);
}

void TestMonthReminders::occurrenceDays_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("weekdays");
    QTest::addColumn<qint64>("count"); // 0: no end
    QTest::addColumn<TimeValue>("begin");
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<QStringList>("days"); // the marked cells, one reminder each

    const int monWed = WeekdayBit(1) | WeekdayBit(3);
    // The grid of March 2027 runs from 28 February to 10 April.
    QTest::newRow("weekly on Monday and Wednesday, three years on")
        << int(RepeatKind::Weekly) << monWed << qint64(0) << Local(2024, 1, 1, 9)
        << Local(2024, 1, 1, 10) << 2027 << 3
        << Days("1.3 3.3 8.3 10.3 15.3 17.3 22.3 24.3 29.3 31.3 5.4 7.4");
    // The Spring Festival of 2026: 班 on Saturday 14 and Saturday 28 February, 休 from the
    // 15th to the 23rd. The grid runs from 25 January to 7 March.
    QTest::newRow("every workday around the Spring Festival 2026")
        << int(RepeatKind::Workdays) << 0 << qint64(0) << Local(2026, 1, 5, 9)
        << Local(2026, 1, 5, 9, 30) << 2026 << 2
        << Days("26.1 27.1 28.1 29.1 30.1 2.2 3.2 4.2 5.2 6.2 9.2 10.2 11.2 12.2 13.2 14.2 "
                "24.2 25.2 26.2 27.2 28.2 2.3 3.3 4.3 5.3 6.3");
    // 八月十五: 17 September 2024 and 25 September 2026 (the holiday notice's 中秋节).
    QTest::newRow("lunar yearly on 八月十五, two years on")
        << int(RepeatKind::LunarYearly) << 0 << qint64(0) << Local(2024, 9, 17, 19)
        << Local(2024, 9, 17, 21) << 2026 << 9 << Days("25.9");
    // Saturday 20:00 to Sunday 08:00: the one of 24 January, before the grid, covers its first
    // cell; the one of 31 January runs into February.
    QTest::newRow("two days each, across the month's end and into the grid")
        << int(RepeatKind::Weekly) << 0 << qint64(0) << Local(2026, 1, 3, 20)
        << Local(2026, 1, 4, 8) << 2026 << 2
        << Days("25.1 31.1 1.2 7.2 8.2 14.2 15.2 21.2 22.2 28.2 1.3 7.3");
    QTest::newRow("the first occurrence is the row: counted once")
        << int(RepeatKind::Daily) << 0 << qint64(5) << Local(2026, 12, 2, 8)
        << Local(2026, 12, 2, 9) << 2026 << 12 << Days("2.12 3.12 4.12 5.12 6.12");
    QTest::newRow("a whole month each month: every day once")
        << int(RepeatKind::Monthly) << 0 << qint64(0) << Local(2026, 1, 1, 0)
        << Local(2026, 1, 28, 23, 59, 59) << 2026 << 3
        << Days("1.3 2.3 3.3 4.3 5.3 6.3 7.3 8.3 9.3 10.3 11.3 12.3 13.3 14.3 15.3 16.3 17.3 "
                "18.3 19.3 20.3 21.3 22.3 23.3 24.3 25.3 26.3 27.3 28.3 1.4 2.4 3.4 4.4 5.4 6.4 "
                "7.4 8.4 9.4 10.4 11.4");
}

void TestMonthReminders::occurrenceDays()
{
    QFETCH(int, kind);
    QFETCH(int, weekdays);
    QFETCH(qint64, count);
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(QStringList, days);

    const PlanItem row = Plan(1, begin, end);
    const auto plans =
        MakeSnapshot({row}, PlanRepeats{{Series(Rule(RepeatKind(kind), quint8(weekdays), count), row)}, {}, {}});
    MonthReminders shown;
    shown.Update(plans, {kToday, quint16(year), quint16(month)});
    QCOMPARE(MarkedDays(shown), days);
    for (int cell = 0; cell < kGridCells; ++cell)
        QVERIFY(shown.Count(cell) <= 1);
    CheckAgainstBrute(shown, *plans);
}

void TestMonthReminders::stoppedAndInactiveStillShow_data()
{
    QTest::addColumn<bool>("stopToday");
    QTest::addColumn<int>("isValid");
    // A one-off with IsValid 0 keeps its dots and lines; so do a stopped occurrence and the
    // occurrences of a reminder whose row says IsValid 0.
    QTest::newRow("today's occurrence stopped") << true << 1;
    QTest::newRow("the whole reminder stopped (IsValid 0)") << false << 0;
}

void TestMonthReminders::stoppedAndInactiveStillShow()
{
    QFETCH(bool, stopToday);
    QFETCH(int, isValid);

    PlanItem row = Plan(5, Local(2026, 12, 1, 9), Local(2026, 12, 1, 10));
    row.IsValid = isValid;
    PlanRepeats repeats{{Series(Rule(RepeatKind::Daily), row)}, {}, {}};
    if (stopToday)
        repeats.stopped.push_back({5, kToday});
    const auto plans = MakeSnapshot({row}, repeats);
    QCOMPARE(plans->IsStopped(5, kToday), stopToday);
    MonthReminders shown;
    shown.Update(plans, {kToday, 2026, 12});
    QCOMPARE(shown.Count(2 + 23), 1);
    QCOMPARE(shown.Today().size(), std::size_t(1));
    QCOMPARE(shown.Today()[0].occurrence->date, kToday);
    QCOMPARE(shown.Today()[0].plan, row);
    CheckAgainstBrute(shown, *plans);
}

void TestMonthReminders::todayInBeginOrderWithOccurrenceTimes()
{
    // Latest begin first as loaded: two one-offs of today, a daily series from last month and a
    // weekly one from last year; a third one-off tomorrow.
    std::vector<PlanItem> rows{
        Plan(1, Local(2026, 12, 25, 9), Local(2026, 12, 25, 10)),
        Plan(2, Local(2026, 12, 24, 15), Local(2026, 12, 24, 16)),
        Plan(3, Local(2026, 12, 24, 8), Local(2026, 12, 24, 9)),
        Plan(4, Local(2026, 11, 2, 20), Local(2026, 11, 2, 21)),
        Plan(5, Local(2025, 12, 25, 9), Local(2025, 12, 25, 9, 30)),
    };
    PlanRepeats repeats;
    repeats.series.resize(rows.size());
    repeats.series[3] = Series(Rule(RepeatKind::Daily), rows[3]);
    repeats.series[4] = Series(Rule(RepeatKind::Weekly), rows[4]); // Thursdays
    const auto plans = MakeSnapshot(rows, repeats);

    MonthReminders shown;
    shown.Update(plans, {kToday, 2026, 12});
    // 20:00, 15:00, 09:00, 08:00.
    QCOMPARE(Ids(shown.Today()), (QList<int>{4, 2, 5, 3}));
    const ShownReminder &weekly = shown.Today()[2];
    QCOMPARE(weekly.occurrence->date, kToday);
    QCOMPARE(weekly.Begin(), Local(2026, 12, 24, 9));
    QCOMPARE(weekly.End(), Local(2026, 12, 24, 9, 30));
    // What a click opens: the reminder's row, not the occurrence.
    QCOMPARE(weekly.plan, rows[4]);
    QVERIFY(!shown.Today()[1].Repeats());

    const int cell = 2 + 23;
    QCOMPARE(shown.Count(cell), 4);
    QCOMPARE(shown.Listed(cell, 0).plan.ID, 4);
    QCOMPARE(shown.Listed(cell, 2).plan.ID, 5);
    // Tomorrow: the one-off at 09:00 after the daily one at 20:00.
    QCOMPARE(shown.Listed(cell + 1, 0).plan.ID, 4);
    QCOMPARE(shown.Listed(cell + 1, 1).plan.ID, 1);
    CheckAgainstBrute(shown, *plans);

    // Another day: today's lines follow it, the cells stay.
    shown.Update(plans, {{2026, 12, 31}, 2026, 12});
    QCOMPARE(Ids(shown.Today()), (QList<int>{4, 5}));
    CheckAgainstBrute(shown, *plans);
}

void TestMonthReminders::acrossClockChanges_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("change"); // the day the clocks change, today
    QTest::newRow("New York, spring: 02:00 to 03:00") << QByteArray("America/New_York") << QDate(2024, 3, 10);
    QTest::newRow("New York, autumn: 02:00 back to 01:00") << QByteArray("America/New_York") << QDate(2024, 11, 3);
    QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29);
}

void TestMonthReminders::acrossClockChanges()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, change);
    const TimeZoneGuard guard(zone.constData());

    // Made a month before in the zone: daily at 02:30, which the spring change skips; every
    // Saturday from 23:00 to Sunday 01:30, across midnight; every 10th of the month all day;
    // and a one-off over the change.
    const QDate before = change.addMonths(-1);
    const auto at = [](QDate d, int h, int mi = 0, int sec = 0) {
        return Local(d.year(), d.month(), d.day(), h, mi, sec);
    };
    const QDate saturday = before.addDays(6 - before.dayOfWeek() % 7);
    const QDate tenth(before.year(), before.month(), 10);
    std::vector<PlanItem> rows{
        Plan(1, at(change, 1), at(change, 4)),
        Plan(2, at(saturday, 23), at(saturday.addDays(1), 1, 30)),
        Plan(3, at(before.addDays(1), 2, 30), at(before.addDays(1), 3)),
        Plan(4, at(tenth, 0), at(tenth, 23, 59, 59)),
    };
    std::sort(rows.begin(), rows.end(),
              [](const PlanItem &a, const PlanItem &b) { return a.BeginDate > b.BeginDate; });
    PlanRepeats repeats;
    for (const PlanItem &row : rows) {
        const RepeatKind kind = row.ID == 2   ? RepeatKind::Weekly
                                : row.ID == 3 ? RepeatKind::Daily
                                : row.ID == 4 ? RepeatKind::Monthly
                                              : RepeatKind::Once;
        repeats.series.push_back(kind == RepeatKind::Once ? nullptr : Series(Rule(kind), row));
    }
    const auto plans = MakeSnapshot(rows, repeats);
    const CalendarDate today{quint16(change.year()), quint16(change.month()), quint16(change.day())};
    MonthReminders shown;
    shown.Update(plans, {today, today.year, today.month});
    CheckAgainstBrute(shown, *plans);
    // Today: the one-off, the daily one, the weekly one on a Sunday and the monthly one on the
    // 10th (10 March 2024 is both).
    QCOMPARE(int(shown.Today().size()),
             2 + (change.dayOfWeek() == 7 ? 1 : 0) + (change.day() == 10 ? 1 : 0));
}

void TestMonthReminders::manySeriesAgainstBrute_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("times");     // the times of day they begin at, on the hour from 08:00
    QTest::addColumn<int>("longEvery"); // every n-th lasts into the next days; 0: none
    // Hundreds of occurrences a day, more than a counter of 255 holds; most tied in their time
    // of day, which the list's order then decides; some across days among them.
    QTest::newRow("1500 on three times of day") << 1500 << 3 << 0;
    QTest::newRow("400 on one time of day, some lasting days") << 400 << 1 << 7;
    QTest::newRow("60 on twelve times of day, many lasting days") << 60 << 12 << 3;
}

void TestMonthReminders::manySeriesAgainstBrute()
{
    QFETCH(int, count);
    QFETCH(int, times);
    QFETCH(int, longEvery);
    // Every kind of rule, begun on the days of the years before, with one-offs among them.
    const RepeatKind kinds[] = {RepeatKind::Daily,   RepeatKind::Workdays,     RepeatKind::Weekly,
                                RepeatKind::Monthly, RepeatKind::LunarMonthly, RepeatKind::Yearly,
                                RepeatKind::LunarYearly};
    std::vector<std::pair<PlanItem, std::shared_ptr<const PlanSeries>>> rows;
    const QDate start(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        const QDate d = start.addDays(i * 37 % 1060);
        const TimeValue begin = Local(d.year(), d.month(), d.day(), 8 + i % times);
        const bool longer = longEvery > 0 && i % longEvery == 0;
        const PlanItem row = Plan(i + 1, begin, begin + (longer ? 2 * 86400 + 3600 : 1800));
        const RepeatKind kind = kinds[i % 7];
        const bool oneOff = i % 10 == 9;
        const bool rare = kind != RepeatKind::Daily && kind != RepeatKind::Workdays
            && kind != RepeatKind::Weekly;
        rows.push_back({row, oneOff || (longer && !rare) ? nullptr : Series(Rule(kind), row)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first.BeginDate > b.first.BeginDate;
    });
    std::vector<PlanItem> items;
    PlanRepeats repeats;
    for (const auto &[row, series] : rows) {
        items.push_back(row);
        repeats.series.push_back(series);
    }
    const auto plans = MakeSnapshot(items, repeats);
    MonthReminders shown;
    for (const quint16 month : {12, 11}) {
        shown.Update(plans, {kToday, 2026, month});
        CheckAgainstBrute(shown, *plans);
    }
}

QTEST_APPLESS_MAIN(TestMonthReminders)
#include "tst_monthreminders.moc"
