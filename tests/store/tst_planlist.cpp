// The loaded reminder list over a real store file: what a reload reads, how it is announced, and
// the change-then-reload of its writers.

#include "platform/database.h"
#include "store/reminderstore.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// A store in a temporary directory and the list over it.
struct ListFixture : TestStore
{
    void Add(const QString &title, const QString &begin, const QString &end)
    {
        TestStore::Add(title, QString(), begin, end, 1, 0);
    }

    QStringList Titles() const
    {
        QStringList titles;
        for (const PlanItem &plan : Snapshot()->Items())
            titles.append(plan.Title);
        return titles;
    }
    const PlanList &List() const { return store.Plans(); }
};

} // namespace

class TestPlanList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void reloadReadsTheTableAndAnnouncesIt();
    void failedReloadEmptiesTheListAndIsAnnounced();
    void refreshWritesThenReloads();
    void failedChangeLeavesTheList();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestPlanList::reloadReadsTheTableAndAnnouncesIt()
{
    ListFixture f;
    QSignalSpy changed(&f.List(), &PlanList::Changed);
    QCOMPARE(f.Snapshot()->Version(), quint64(0));
    QVERIFY(f.Snapshot()->Items().empty());

    f.Add(QStringLiteral("早"), QStringLiteral("2026-12-24 08:00:00"), QStringLiteral("2026-12-24 09:00:00"));
    f.Add(QStringLiteral("晚"), QStringLiteral("2026-12-24 18:00:00"), QStringLiteral("2026-12-24 19:00:00"));
    // Nothing changes the list but a reload.
    QVERIFY(f.Snapshot()->Items().empty());
    QCOMPARE(changed.count(), 0);

    f.store.Reload();
    QCOMPARE(f.Titles(), (QStringList{QStringLiteral("晚"), QStringLiteral("早")}));
    QCOMPARE(f.Snapshot()->Version(), quint64(1));
    QCOMPARE(f.Snapshot()->Index().Size(), std::size_t(2));
    QCOMPARE(changed.count(), 1);
    QVERIFY(f.Snapshot()->Unreadable().empty());

    // A row written behind the table's checks is left out and named; the next reload of the
    // same table names it again, for the listener to decide what it has told already.
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    f.db.Execute(QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,"
                                "IsWholeDay) values ('坏','','2026-02-30 08:00:00','2026-03-01 08:00:00',1,0)"));
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    f.store.Reload();
    QCOMPARE(f.Titles(), (QStringList{QStringLiteral("晚"), QStringLiteral("早")}));
    QCOMPARE(f.Snapshot()->Unreadable().size(), std::size_t(1));
    QCOMPARE(f.Snapshot()->Unreadable().front().title, QStringLiteral("坏"));
    QCOMPARE(f.Snapshot()->Version(), quint64(2));
    QCOMPARE(changed.count(), 2);
}

void TestPlanList::failedReloadEmptiesTheListAndIsAnnounced()
{
    ListFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("2026-12-24 08:00:00"), QStringLiteral("2026-12-24 09:00:00"));
    f.store.Reload();
    QSignalSpy changed(&f.List(), &PlanList::Changed);
    f.db.Execute(QStringLiteral("drop table TPlan"));

    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.store.Reload());
    QVERIFY(f.Snapshot()->Items().empty());
    QCOMPARE(f.Snapshot()->Index().Size(), std::size_t(0));
    QCOMPARE(f.Snapshot()->Version(), quint64(2));
    QCOMPARE(changed.count(), 1);
}

void TestPlanList::refreshWritesThenReloads()
{
    ListFixture f;
    QSignalSpy changed(&f.List(), &PlanList::Changed);
    int rowsWhenAnnounced = -1;
    connect(&f.List(), &PlanList::Changed, this,
            [&] { rowsWhenAnnounced = int(f.Snapshot()->Items().size()); });

    f.store.RefreshPlans([&](PlanWriter &writer) {
        writer.Insert(QStringLiteral("新"), QString(), QStringLiteral("2026-12-24 08:00:00"),
                      QStringLiteral("2026-12-24 09:00:00"), 1, 0);
    });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rowsWhenAnnounced, 1);
    QCOMPARE(f.Titles(), QStringList{QStringLiteral("新")});
}

void TestPlanList::failedChangeLeavesTheList()
{
    ListFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("2026-12-24 08:00:00"), QStringLiteral("2026-12-24 09:00:00"));
    f.store.Reload();
    QSignalSpy changed(&f.List(), &PlanList::Changed);

    const auto refuse = [&] {
        f.store.RefreshPlans([](PlanWriter &writer) {
            writer.Update(99, QStringLiteral("无此行"), QString(), QStringLiteral("2026-12-24 08:00:00"),
                          QStringLiteral("2026-12-24 09:00:00"), 1, 0);
        });
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, refuse());
    QCOMPARE(f.Titles(), QStringList{QStringLiteral("甲")});
    QCOMPARE(f.Snapshot()->Version(), quint64(1));
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestPlanList)
#include "tst_planlist.moc"
