// The loaded reminder list over a real store file: what a reload reads, how it is announced, and
// the change-then-reload of its writers.

#include "platform/database.h"
#include "store/planlist.h"
#include "tests/support/suiteguard.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// A store in a temporary directory and the list over it.
struct ListFixture
{
    QTemporaryDir dir;
    Database db;
    std::optional<PlanList> list;

    ListFixture()
    {
        const StoreOpenResult opened = OpenPlanStore(db, dir.filePath(kStoreFileName));
        if (!opened.ok)
            qFatal("store: %s", qPrintable(opened.message));
        list.emplace(db);
    }

    void Add(const QString &title, const QString &begin, const QString &end)
    {
        InsertPlan(db, title, QString(), begin, end, 1, 0);
    }

    QStringList Titles() const
    {
        QStringList titles;
        for (const PlanItem &plan : list->Snapshot()->Items())
            titles.append(plan.Title);
        return titles;
    }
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
    QSignalSpy changed(&*f.list, &PlanList::Changed);
    QCOMPARE(f.list->Snapshot()->Version(), quint64(0));
    QVERIFY(f.list->Snapshot()->Items().empty());

    f.Add(QStringLiteral("早"), QStringLiteral("2026-12-24 08:00:00"), QStringLiteral("2026-12-24 09:00:00"));
    f.Add(QStringLiteral("晚"), QStringLiteral("2026-12-24 18:00:00"), QStringLiteral("2026-12-24 19:00:00"));
    // Nothing changes the list but a reload.
    QVERIFY(f.list->Snapshot()->Items().empty());
    QCOMPARE(changed.count(), 0);

    f.list->Reload();
    QCOMPARE(f.Titles(), (QStringList{QStringLiteral("晚"), QStringLiteral("早")}));
    QCOMPARE(f.list->Snapshot()->Version(), quint64(1));
    QCOMPARE(changed.count(), 1);
    QVERIFY(f.list->Snapshot()->Unreadable().empty());

    // A row written behind the table's checks is left out and named; the next reload of the
    // same table names it again, for the listener to decide what it has told already.
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    f.db.Execute(QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,"
                                "IsWholeDay) values ('坏','','2026-02-30 08:00:00','2026-03-01 08:00:00',1,0)"));
    f.db.Execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    f.list->Reload();
    QCOMPARE(f.Titles(), (QStringList{QStringLiteral("晚"), QStringLiteral("早")}));
    QCOMPARE(f.list->Snapshot()->Unreadable().size(), std::size_t(1));
    QCOMPARE(f.list->Snapshot()->Unreadable().front().title, QStringLiteral("坏"));
    QCOMPARE(f.list->Snapshot()->Version(), quint64(2));
    QCOMPARE(changed.count(), 2);
}

void TestPlanList::failedReloadEmptiesTheListAndIsAnnounced()
{
    ListFixture f;
    f.Add(QStringLiteral("甲"), QStringLiteral("2026-12-24 08:00:00"), QStringLiteral("2026-12-24 09:00:00"));
    f.list->Reload();
    QSignalSpy changed(&*f.list, &PlanList::Changed);
    f.db.Execute(QStringLiteral("drop table TPlan"));

    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.list->Reload());
    QVERIFY(f.list->Snapshot()->Items().empty());
    QCOMPARE(f.list->Snapshot()->Version(), quint64(2));
    QCOMPARE(changed.count(), 1);
}

void TestPlanList::refreshWritesThenReloads()
{
    ListFixture f;
    QSignalSpy changed(&*f.list, &PlanList::Changed);
    int rowsWhenAnnounced = -1;
    connect(&*f.list, &PlanList::Changed, this,
            [&] { rowsWhenAnnounced = int(f.list->Snapshot()->Items().size()); });

    RefreshPlans(*f.list, [&](Database &db) {
        QCOMPARE(&db, &f.db);
        InsertPlan(db, QStringLiteral("新"), QString(), QStringLiteral("2026-12-24 08:00:00"),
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
    f.list->Reload();
    QSignalSpy changed(&*f.list, &PlanList::Changed);

    const auto refuse = [&] {
        RefreshPlans(*f.list, [](Database &db) {
            UpdatePlan(db, 99, QStringLiteral("无此行"), QString(), QStringLiteral("2026-12-24 08:00:00"),
                       QStringLiteral("2026-12-24 09:00:00"), 1, 0);
        });
    };
    QVERIFY_THROWS_EXCEPTION(DatabaseError, refuse());
    QCOMPARE(f.Titles(), QStringList{QStringLiteral("甲")});
    QCOMPARE(f.list->Snapshot()->Version(), quint64(1));
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestPlanList)
#include "tst_planlist.moc"
