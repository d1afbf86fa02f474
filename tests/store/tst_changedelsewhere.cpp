// Rows that another program writes into the store while ours has it open, over a real store file
// and the engine's own shell (sqlite3) as the other program: the store's look finds their
// commits and only theirs, reloads once for each, and neither waits on nor gives way to a long
// transaction of theirs.

#include "platform/database.h"
#include "store/reminderstore.h"
#include "tests/support/sqliteshell.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QTest>

#include <optional>

using ElsewhereChange = ReminderStore::ElsewhereChange;
Q_DECLARE_METATYPE(ElsewhereChange)

namespace {

const StoredRule kWeekly{QStringLiteral("FREQ=WEEKLY;BYDAY=TH"), 0};
// A Thursday of 乙's weeks.
const CalendarDate kThursday{2026, 12, 31};

// The list as "title", with " 停" for a stopped row, " 重复" for a repeating one and " 停12-31"
// when its occurrence of kThursday is stopped; latest begin first.
QStringList Described(const PlanSnapshot &plans)
{
    QStringList rows;
    for (std::size_t i = 0; i < plans.Items().size(); ++i) {
        const PlanItem &plan = plans.Items()[i];
        QString row = plan.Title;
        if (plan.IsValid == 0)
            row += QStringLiteral(" 停");
        if (plans.SeriesAt(i))
            row += QStringLiteral(" 重复");
        if (plans.IsStopped(plan.ID, kThursday))
            row += QStringLiteral(" 停12-31");
        rows.append(row);
    }
    return rows;
}

// A store with a one-off 甲 and 乙 repeating every Thursday, written by our own commands and
// loaded; the reloads counted from then.
struct Fixture
{
    TestStore s;

    Fixture()
    {
        s.store.RefreshPlans([](PlanWriter &writer) {
            writer.Insert(QStringLiteral("甲"), QStringLiteral("三楼"), QStringLiteral("2026-12-24 08:00:00"),
                          QStringLiteral("2026-12-24 09:00:00"), 1, 0);
            writer.Insert(QStringLiteral("乙"), QString(), QStringLiteral("2026-12-17 10:00:00"),
                          QStringLiteral("2026-12-17 11:00:00"), 1, 0, kWeekly);
        });
        s.reloads = 0;
    }

    bool Other(const QByteArray &statements)
    {
        QByteArray said;
        const bool ran = SqliteShell::Run(s.path, statements, &said);
        if (!ran)
            qWarning("sqlite3: %s", said.constData());
        return ran;
    }
};

const QByteArray kInsertOfTheirs =
    "insert into TPlan (Title, ReminderText, BeginDate, EndDate, IsValid, IsWholeDay) "
    "values ('丙', '他们的', '2026-12-25 08:00:00', '2026-12-25 09:00:00', 1, 0);";

// The commands of ours that the tests run.
void InsertOurs(PlanWriter &writer)
{
    writer.Insert(QStringLiteral("丁"), QString(), QStringLiteral("2026-12-26 08:00:00"),
                  QStringLiteral("2026-12-26 09:00:00"), 1, 0);
}

} // namespace

class TestChangedElsewhere : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_pinned.reset(); }
    void changesOfAnotherProgram_data();
    void changesOfAnotherProgram();
    void ownChangesReloadOnce_data();
    void ownChangesReloadOnce();
    void longTransactionOfAnotherProgram_data();
    void longTransactionOfAnotherProgram();
    void noLookInsideABatchOfOurs();
    void failedReloadKeepsTheList();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestChangedElsewhere::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    if (SqliteShell::ShellMissing())
        QSKIP("sqlite3 is not installed (scripts/setup.sh installs it)");
}

void TestChangedElsewhere::changesOfAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("statements");
    QTest::addColumn<bool>("reloaded");
    QTest::addColumn<QStringList>("listed");

    const QStringList before{QStringLiteral("甲"), QStringLiteral("乙 重复")};
    QTest::newRow("a row inserted")
        << kInsertOfTheirs << true << QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙 重复")};
    QTest::newRow("a row's title changed")
        << QByteArray("update TPlan set Title = '甲改' where Title = '甲';") << true
        << QStringList{QStringLiteral("甲改"), QStringLiteral("乙 重复")};
    QTest::newRow("a row stopped (IsValid 0)")
        << QByteArray("update TPlan set IsValid = 0 where Title = '甲';") << true
        << QStringList{QStringLiteral("甲 停"), QStringLiteral("乙 重复")};
    QTest::newRow("a row deleted")
        << QByteArray("delete from TPlan where Title = '甲';") << true << QStringList{QStringLiteral("乙 重复")};
    QTest::newRow("a repeating row deleted: its rule goes with it")
        << QByteArray("delete from TPlan where Title = '乙';") << true << QStringList{QStringLiteral("甲")};
    QTest::newRow("a rule given to a row (TRepeat)")
        << QByteArray("insert into TRepeat (PlanID, Rule) select ID, 'FREQ=DAILY' from TPlan where Title = '甲';")
        << true << QStringList{QStringLiteral("甲 重复"), QStringLiteral("乙 重复")};
    QTest::newRow("a rule taken away (TRepeat)")
        << QByteArray("delete from TRepeat;") << true << QStringList{QStringLiteral("甲"), QStringLiteral("乙")};
    QTest::newRow("an occurrence stopped (TStoppedOccurrence)")
        << QByteArray("insert into TStoppedOccurrence select ID, '2026-12-31' from TPlan where Title = '乙';")
        << true << QStringList{QStringLiteral("甲"), QStringLiteral("乙 重复 停12-31")};
    QTest::newRow("one transaction of several statements: one reload")
        << ("BEGIN; " + kInsertOfTheirs + " delete from TPlan where Title = '甲'; COMMIT;") << true
        << QStringList{QStringLiteral("丙"), QStringLiteral("乙 重复")};
    QTest::newRow("a change rolled back: no reload")
        << ("BEGIN; " + kInsertOfTheirs + " ROLLBACK;") << false << before;
    QTest::newRow("an update that met no row: no reload")
        << QByteArray("update TPlan set Title = 'x' where ID = 999;") << false << before;
    QTest::newRow("reads only: no reload")
        << QByteArray("select * from TPlan; select * from TRepeat;") << false << before;
}

void TestChangedElsewhere::changesOfAnotherProgram()
{
    QFETCH(QByteArray, statements);
    QFETCH(bool, reloaded);
    QFETCH(QStringList, listed);
    Fixture f;
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);

    QVERIFY(f.Other(statements));
    const auto before = f.s.Snapshot();
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(),
             reloaded ? ElsewhereChange::Reloaded : ElsewhereChange::None);
    QCOMPARE(f.s.reloads, reloaded ? 1 : 0);
    QCOMPARE(f.s.Snapshot() != before, reloaded);
    QCOMPARE(Described(*f.s.Snapshot()), listed);
    // Found once: the next looks find nothing more.
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);
    QCOMPARE(f.s.reloads, reloaded ? 1 : 0);
}

void TestChangedElsewhere::ownChangesReloadOnce_data()
{
    QTest::addColumn<bool>("othersFirst"); // another program inserted 丙 before ours ran
    QTest::addColumn<QString>("ours");     // "command" (RefreshPlans) or "reload" (Reload)
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("a command of ours")
        << false << "command" << QStringList{QStringLiteral("丁"), QStringLiteral("甲"), QStringLiteral("乙 重复")};
    QTest::newRow("another program's row, then a command of ours: loaded with it")
        << true << "command"
        << QStringList{QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙 重复")};
    QTest::newRow("another program's row, then a reload of ours")
        << true << "reload" << QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙 重复")};
}

void TestChangedElsewhere::ownChangesReloadOnce()
{
    QFETCH(bool, othersFirst);
    QFETCH(QString, ours);
    QFETCH(QStringList, listed);
    Fixture f;
    if (othersFirst)
        QVERIFY(f.Other(kInsertOfTheirs));
    if (ours == u"command")
        f.s.store.RefreshPlans(InsertOurs);
    else
        f.s.store.Reload();
    QCOMPARE(f.s.reloads, 1);
    QCOMPARE(Described(*f.s.Snapshot()), listed);
    // What the store loaded itself is no change of others'.
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);
    QCOMPARE(f.s.reloads, 1);
}

void TestChangedElsewhere::longTransactionOfAnotherProgram_data()
{
    QTest::addColumn<bool>("wal");             // false: the store keeps a rollback journal
    QTest::addColumn<QByteArray>("begin");     // what the other program holds open
    QTest::addColumn<ElsewhereChange>("look"); // what each look finds meanwhile

    const QByteArray insert = kInsertOfTheirs;
    QTest::newRow("BEGIN IMMEDIATE with an insert pending: readers go on")
        << true << ("BEGIN IMMEDIATE; " + insert) << ElsewhereChange::None;
    QTest::newRow("BEGIN EXCLUSIVE with an insert pending: readers go on")
        << true << ("BEGIN EXCLUSIVE; " + insert) << ElsewhereChange::None;
    // Where the log cannot be kept in WAL (a file system without shared memory).
    QTest::newRow("BEGIN EXCLUSIVE on a store without WAL: readers locked out")
        << false << ("BEGIN EXCLUSIVE; " + insert) << ElsewhereChange::NotNow;
}

// The look neither waits for the lock nor takes its wait from the user's commands, which still
// wait their bounded time and say why they failed; the change shows once the lock is gone.
void TestChangedElsewhere::longTransactionOfAnotherProgram()
{
    QFETCH(bool, wal);
    QFETCH(QByteArray, begin);
    QFETCH(ElsewhereChange, look);
    Fixture f;
    if (!wal)
        QCOMPARE(f.s.db.Query(QStringLiteral("PRAGMA journal_mode = DELETE")).front().Text(0),
                 QStringLiteral("delete"));
    const auto before = f.s.Snapshot();

    SqliteShell::HeldTransaction other;
    QVERIFY2(other.Hold(f.s.path, begin), other.Said().constData());
    for (int tick = 0; tick < 3; ++tick)
        QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), look);
    QCOMPARE(f.s.Snapshot(), before);
    QCOMPARE(f.s.db.Query(QStringLiteral("PRAGMA busy_timeout")).front().Text(0),
             QString::number(kCommandBusyWait));
    try {
        f.s.store.RefreshPlans([](PlanWriter &writer) { writer.Stop(1); });
        QFAIL("the user's stop went through another program's lock");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.Why(), DatabaseError::Cause::Busy);
        QCOMPARE(error.Advice(), QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。"));
    }
    QCOMPARE(f.s.Snapshot(), before);
    QCOMPARE(f.s.reloads, 0);

    QVERIFY2(other.End(), other.Said().constData());
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::Reloaded);
    QCOMPARE(Described(*f.s.Snapshot()),
             (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙 重复")}));
    // The stop the user asks again goes through.
    f.s.store.RefreshPlans([](PlanWriter &writer) { QCOMPARE(writer.Stop(1), 1); });
    QCOMPARE(Described(*f.s.Snapshot()),
             (QStringList{QStringLiteral("丙"), QStringLiteral("甲 停"), QStringLiteral("乙 重复")}));
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);
}

// A look while a command of ours has its transaction open (an import's progress dialog lets the
// ticks run) would read the command's rows before they are committed.
void TestChangedElsewhere::noLookInsideABatchOfOurs()
{
    Fixture f;
    QVERIFY(f.Other(kInsertOfTheirs));
    f.s.store.RefreshPlans([&](PlanWriter &writer) {
        PlanWriter::Batch batch(writer);
        InsertOurs(writer);
        QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::NotNow);
        QCOMPARE(f.s.reloads, 0);
        batch.Commit();
    });
    QCOMPARE(f.s.reloads, 1);
    QCOMPARE(Described(*f.s.Snapshot()),
             (QStringList{QStringLiteral("丁"), QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙 重复")}));
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);
}

// Another program takes a table away: the list stays as last read, the failure is told once, and
// the next change of theirs is loaded.
void TestChangedElsewhere::failedReloadKeepsTheList()
{
    Fixture f;
    const auto before = f.s.Snapshot();
    QVERIFY(f.Other("alter table TRepeat rename to TRepeatAway;"));
    try {
        f.s.store.ReloadIfChangedElsewhere();
        QFAIL("a reload without TRepeat succeeded");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.Message().contains(QStringLiteral("TRepeat")), qPrintable(error.Message()));
    }
    QCOMPARE(f.s.Snapshot(), before);
    QCOMPARE(f.s.reloads, 0);
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::None);

    QVERIFY(f.Other("alter table TRepeatAway rename to TRepeat; " + kInsertOfTheirs));
    QCOMPARE(f.s.store.ReloadIfChangedElsewhere(), ElsewhereChange::Reloaded);
    QCOMPARE(Described(*f.s.Snapshot()),
             (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙 重复")}));
}

QTEST_GUILESS_MAIN(TestChangedElsewhere)
#include "tst_changedelsewhere.moc"
