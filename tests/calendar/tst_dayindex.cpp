#include "calendar/dayindex.h"
#include "tests/support/suiteguard.h"
#include "tests/support/timezoneguard.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <optional>

namespace {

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

QStringList Days(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The cells of a grid with at least one reminder, as "day.month" texts, for readable failures.
QStringList MarkedDays(const DayIndex &index)
{
    QStringList days;
    for (int c = 0; c < kGridCells; ++c) {
        if (index.Count(c) > 0) {
            const CalendarDate d = CellDate(index.Year(), index.Month(), c);
            days << QStringLiteral("%1.%2").arg(d.day).arg(d.month);
        }
    }
    return days;
}

// The rule spelled out with Qt's own local time, day by day.
bool BruteOnDay(const PlanItem &p, QDate day)
{
    if (day.year() < 1970)
        return false;
    const TimeValue start = QDateTime(day, QTime(0, 0, 0)).toSecsSinceEpoch();
    const TimeValue end = QDateTime(day, QTime(23, 59, 59)).toSecsSinceEpoch();
    return p.BeginDate <= end && p.EndDate >= start;
}

} // namespace

class TestDayIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void membership_data();
    void membership();
    void daysBefore1970HaveNone();
    void listsFirstThreeInPlanOrder();
    void matchesBruteForce_data();
    void matchesBruteForce();
    void plansOnDayKeepsOrder();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDayIndex::membership_data()
{
    QTest::addColumn<TimeValue>("begin");
    QTest::addColumn<TimeValue>("end");
    QTest::addColumn<QStringList>("days"); // marked cells of the March 2026 grid

    QTest::newRow("10 March 08:00 to 12 March 09:00: three days")
        << Local(2026, 3, 10, 8) << Local(2026, 3, 12, 9)
        << Days("10.3 11.3 12.3");
    QTest::newRow("begin at 23:59:59 belongs to that day")
        << Local(2026, 3, 10, 23, 59, 59) << Local(2026, 3, 11, 0, 0, 0)
        << Days("10.3 11.3");
    QTest::newRow("begin at 00:00:00 of the next day does not")
        << Local(2026, 3, 11, 0, 0, 0) << Local(2026, 3, 11, 0, 0, 0) << Days("11.3");
    QTest::newRow("end at 00:00:00 belongs to that day")
        << Local(2026, 3, 9, 12) << Local(2026, 3, 10, 0, 0, 0) << Days("9.3 10.3");
    QTest::newRow("end at 23:59:59 of the day before does not reach it")
        << Local(2026, 3, 9, 12) << Local(2026, 3, 9, 23, 59, 59) << Days("9.3");
    QTest::newRow("end before begin, both on one day")
        << Local(2026, 3, 10, 18) << Local(2026, 3, 10, 8) << Days("10.3");
    QTest::newRow("end before begin on different days: no day")
        << Local(2026, 3, 11, 8) << Local(2026, 3, 10, 18) << Days("");
    QTest::newRow("multi-month reminder covers the whole grid")
        << Local(2025, 12, 1) << Local(2026, 6, 1)
        << [] {
               QStringList all;
               for (int c = 0; c < kGridCells; ++c) {
                   const CalendarDate d = CellDate(2026, 3, c);
                   all << QStringLiteral("%1.%2").arg(d.day).arg(d.month);
               }
               return all;
           }();
    // The March 2026 grid runs from 1 March (a Sunday) to 11 April.
    QTest::newRow("ends on the grid's first day")
        << Local(2026, 2, 20) << Local(2026, 3, 1, 0, 0, 0) << Days("1.3");
    QTest::newRow("ends the second before the grid's first day")
        << Local(2026, 2, 20) << Local(2026, 2, 28, 23, 59, 59) << Days("");
    QTest::newRow("begins on the grid's last second")
        << Local(2026, 4, 11, 23, 59, 59) << Local(2026, 5, 1) << Days("11.4");
    QTest::newRow("begins just after the grid")
        << Local(2026, 4, 12, 0, 0, 0) << Local(2026, 5, 1) << Days("");
}

void TestDayIndex::membership()
{
    QFETCH(TimeValue, begin);
    QFETCH(TimeValue, end);
    QFETCH(QStringList, days);

    DayIndex index;
    index.Build({Plan(1, begin, end)}, 2026, 3);
    QCOMPARE(MarkedDays(index), days);
}

void TestDayIndex::daysBefore1970HaveNone()
{
    // January 1970 starts on a Thursday: cells 0..3 are 28..31 December 1969.
    const std::vector<PlanItem> plans{Plan(1, Local(1960, 1, 1), Local(1970, 1, 2, 12))};
    DayIndex index;
    index.Build(plans, 1970, 1);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(index.Count(c), 0);
    QCOMPARE(index.Count(4), 1); // 1 January
    QCOMPARE(index.Count(5), 1); // 2 January
    QCOMPARE(index.Count(6), 0);

    // January 1900: the whole grid lies before 1970.
    index.Build(plans, 1900, 1);
    QCOMPARE(MarkedDays(index), Days(""));
    QVERIFY(PlansOnDay(plans, {1969, 12, 31}).empty());
}

void TestDayIndex::listsFirstThreeInPlanOrder()
{
    std::vector<PlanItem> plans;
    // Five on 15 March, the third of them also on 16 March; one only on 16 March, listed last.
    for (int i = 0; i < 5; ++i)
        plans.push_back(Plan(10 + i, Local(2026, 3, 15, 20 - i), Local(2026, 3, 15, 22)));
    plans[2].EndDate = Local(2026, 3, 16, 1);
    plans.push_back(Plan(99, Local(2026, 3, 16, 9), Local(2026, 3, 16, 10)));

    DayIndex index;
    index.Build(plans, 2026, 3);
    const int cell15 = 14, cell16 = 15; // 1 March is cell 0
    QCOMPARE(index.Count(cell15), 5);
    QCOMPARE(index.ListedCount(cell15), 3);
    QCOMPARE(index.Listed(cell15, 0), 0);
    QCOMPARE(index.Listed(cell15, 1), 1);
    QCOMPARE(index.Listed(cell15, 2), 2);
    QCOMPARE(index.Count(cell16), 2);
    QCOMPARE(index.ListedCount(cell16), 2);
    QCOMPARE(index.Listed(cell16, 0), 2);
    QCOMPARE(index.Listed(cell16, 1), 5);
}

void TestDayIndex::matchesBruteForce_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");

    QTest::newRow("Shanghai, February 2015 (seven leading days)") << QByteArray("Asia/Shanghai") << 2015 << 2;
    QTest::newRow("Shanghai, December 2026 (crosses the year)") << QByteArray("Asia/Shanghai") << 2026 << 12;
    QTest::newRow("Shanghai, January 1970 (leading days in 1969)") << QByteArray("Asia/Shanghai") << 1970 << 1;
    QTest::newRow("New York, March 2024 (23-hour day)") << QByteArray("America/New_York") << 2024 << 3;
    QTest::newRow("New York, November 2024 (25-hour day)") << QByteArray("America/New_York") << 2024 << 11;
}

void TestDayIndex::matchesBruteForce()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, year);
    QFETCH(int, month);
    const TimeZoneGuard guard(zone.constData());

    const CalendarDate first = CellDate(quint16(year), month, 0);
    const QDate gridStart(first.year, first.month, first.day);
    const TimeValue from = QDateTime(gridStart.addDays(-70), QTime(0, 0)).toSecsSinceEpoch();
    const TimeValue span = 200 * 86400;

    QRandomGenerator rng(quint32(year * 13 + month));
    std::vector<PlanItem> plans;
    for (int i = 0; i < 3000; ++i) {
        TimeValue begin = from + TimeValue(rng.bounded(quint32(span)));
        const int shape = int(rng.bounded(10));
        TimeValue end;
        if (shape < 5)
            end = begin + rng.bounded(6 * 3600); // within a few hours
        else if (shape < 7)
            end = begin + rng.bounded(120u * 86400); // up to four months
        else if (shape < 8)
            end = begin - rng.bounded(2 * 86400); // end before begin
        else {
            // Exactly on a day boundary, one side or the other.
            const QDate d = gridStart.addDays(rng.bounded(44) - 1);
            begin = QDateTime(d, QTime(0, 0, 0)).toSecsSinceEpoch() - rng.bounded(2);
            end = begin + (rng.bounded(2) ? 0 : 86399);
        }
        plans.push_back(Plan(i, begin, end));
    }

    DayIndex index;
    index.Build(plans, quint16(year), month);
    const PlanIndex planIndex(plans);
    DayIndex throughIndex;
    throughIndex.Build(plans, planIndex, quint16(year), month);
    for (int c = 0; c < kGridCells; ++c) {
        const QDate day = gridStart.addDays(c);
        std::vector<int> expected;
        for (int p = 0; p < int(plans.size()); ++p) {
            if (BruteOnDay(plans[p], day))
                expected.push_back(p);
        }
        QCOMPARE(index.Count(c), int(expected.size()));
        QCOMPARE(index.ListedCount(c), std::min<int>(3, int(expected.size())));
        for (int k = 0; k < index.ListedCount(c); ++k)
            QCOMPARE(index.Listed(c, k), expected[k]);
        const CalendarDate date{quint16(day.year()), quint16(day.month()), quint16(day.day())};
        QCOMPARE(PlansOnDay(plans, date), expected);
        QCOMPARE(PlansOnDay(planIndex, date), expected);
        QCOMPARE(throughIndex.Count(c), index.Count(c));
        QCOMPARE(throughIndex.ListedCount(c), index.ListedCount(c));
        for (int k = 0; k < index.ListedCount(c); ++k)
            QCOMPARE(throughIndex.Listed(c, k), index.Listed(c, k));
    }
}

void TestDayIndex::plansOnDayKeepsOrder()
{
    const std::vector<PlanItem> plans{
        Plan(3, Local(2026, 12, 24, 18), Local(2026, 12, 24, 19)),
        Plan(2, Local(2026, 12, 23, 9), Local(2026, 12, 25, 9)),
        Plan(1, Local(2026, 12, 23, 9), Local(2026, 12, 23, 10)),
        Plan(0, Local(2026, 12, 20, 9), Local(2026, 12, 24, 0, 0, 0)),
    };
    // Indices into the plans, which here hold ID 3 - index.
    QCOMPARE(PlansOnDay(plans, {2026, 12, 24}), (std::vector<int>{0, 1, 3}));
}

QTEST_APPLESS_MAIN(TestDayIndex)
#include "tst_dayindex.moc"
