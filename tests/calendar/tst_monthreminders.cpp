// What a displayed month shows of the reminder list, against the one day rule (PlansOnDay), and
// how an update follows each part of its key.

#include "calendar/monthreminders.h"
#include "tests/support/listsnapshot.h"
#include "tests/support/suiteguard.h"

#include <QDateTime>
#include <QTest>

#include <functional>
#include <optional>

namespace {

constexpr CalendarDate kToday{2026, 12, 24};

TimeValue Local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi)).toSecsSinceEpoch();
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

QList<int> Ids(const std::vector<PlanItem> &plans)
{
    QList<int> ids;
    for (const PlanItem &plan : plans)
        ids.append(plan.ID);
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
            QCOMPARE(month.Listed(cell, k), plans[expected[k]]);
    }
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
    QCOMPARE(month.Listed(cell, 2).ID, 3);

    // Copies: the list may go, the value stays.
    plans.reset();
    QCOMPARE(month.Listed(cell, 0).ID, 1);
    QCOMPARE(month.Today().back().ID, 6);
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

QTEST_APPLESS_MAIN(TestMonthReminders)
#include "tst_monthreminders.moc"
