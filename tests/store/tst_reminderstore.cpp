// The store as the one writer of TPlan, over a real store file: when a command's changes reload
// the list, what a failure leaves, and the snapshots its readers hold.

#include "platform/database.h"
#include "store/reminderstore.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QDir>
#include <QTest>

#include <optional>
#include <stdexcept>

namespace {

const QString kBegin = QStringLiteral("2026-12-24 08:00:00");
const QString kEnd = QStringLiteral("2026-12-24 09:00:00");

QStringList Titles(const PlanSnapshot &plans)
{
    QStringList titles;
    for (const PlanItem &plan : plans.Items())
        titles.append(plan.Title);
    return titles;
}

QStringList StoredTitles(Database &db)
{
    QStringList titles;
    for (const DbRow &row : db.Query(QStringLiteral("select Title from TPlan order by ID")))
        titles.append(row.Text(0));
    return titles;
}

void Insert(PlanWriter &writer, const QString &title, const QString &begin = kBegin)
{
    writer.Insert(title, QString(), begin, kEnd, 1, 0);
}

} // namespace

class TestReminderStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void commandReloadsOnceWhenItWrote_data();
    void commandReloadsOnceWhenItWrote();
    void failingReloadAfterTheCommand();
    void commandErrorGoesOnWhenTheReloadFailsToo();
    void snapshotHeldAcrossReloads();
    void searchReadsRowsAsStored();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestReminderStore::commandReloadsOnceWhenItWrote_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("reloads");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("listed"); // the list's titles afterwards, latest begin first

    const QStringList before{QStringLiteral("已有")};
    QTest::newRow("insert, update and delete: one reload")
        << "three" << 1 << false << QStringList{QStringLiteral("改过")};
    QTest::newRow("only the duplicate test: no reload") << "read" << 0 << false << before;
    QTest::newRow("first statement refused: no reload") << "refused" << 0 << true << before;
    QTest::newRow("refused after an insert: the insert stays and is loaded")
        << "insertThenRefused" << 1 << true << QStringList{QStringLiteral("新"), QStringLiteral("已有")};
    QTest::newRow("a delete of a row gone: the list loaded again")
        << "deleteGone" << 1 << false << before;
    QTest::newRow("a batch committed: one reload")
        << "batch" << 1 << false << QStringList{QStringLiteral("乙"), QStringLiteral("甲"), QStringLiteral("已有")};
    QTest::newRow("a batch rolled back: no reload") << "batchRolledBack" << 0 << true << before;
    QTest::newRow("a batch of nothing but tests: no reload") << "batchOfReads" << 0 << false << before;
    QTest::newRow("another command reloaded meanwhile: loaded again at the end")
        << "nested" << 2 << false << QStringList{QStringLiteral("新")};
}

// Reloads counted through the list's Changed, the list compared with the table afterwards.
void TestReminderStore::commandReloadsOnceWhenItWrote()
{
    QFETCH(QString, command);
    QFETCH(int, reloads);
    QFETCH(bool, fails);
    QFETCH(QStringList, listed);

    TestStore f;
    const qint32 stored = f.Add(QStringLiteral("已有"), QString(), QStringLiteral("2026-12-23 08:00:00"), kEnd);
    f.store.Reload();
    f.reloads = 0;

    const auto run = [&](PlanWriter &writer) {
        if (command == u"three") {
            Insert(writer, QStringLiteral("新"));
            writer.Update(stored, QStringLiteral("改过"), QString(), kBegin, kEnd, 1, 0);
            QCOMPARE(writer.Delete(stored + 1), 1);
        } else if (command == u"read") {
            QVERIFY(writer.IsStored(QStringLiteral("已有"), QString(), QStringLiteral("2026-12-23 08:00:00"),
                                    kEnd, 1, 0));
        } else if (command == u"refused") {
            Insert(writer, QStringLiteral("坏"), QStringLiteral("2026-02-30 08:00:00"));
        } else if (command == u"insertThenRefused") {
            Insert(writer, QStringLiteral("新"));
            writer.Update(stored + 100, QStringLiteral("无此行"), QString(), kBegin, kEnd, 1, 0);
        } else if (command == u"deleteGone") {
            QCOMPARE(writer.Delete(stored + 100), 0);
        } else if (command == u"batch") {
            PlanWriter::Batch batch(writer);
            Insert(writer, QStringLiteral("甲"));
            Insert(writer, QStringLiteral("乙"), QStringLiteral("2026-12-24 08:30:00"));
            batch.Commit();
        } else if (command == u"batchRolledBack") {
            PlanWriter::Batch batch(writer);
            Insert(writer, QStringLiteral("甲"));
            throw std::runtime_error("stopped before the commit");
        } else if (command == u"batchOfReads") {
            PlanWriter::Batch batch(writer);
            QVERIFY(!writer.IsStored(QStringLiteral("甲"), QString(), kBegin, kEnd, 1, 0));
            batch.Commit();
        } else if (command == u"nested") {
            // A second command of the user, answered while this one waits (a popup's stop
            // during an import's progress dialog): it reloads at its end, and this one, which
            // wrote nothing itself, loads the list again at its own.
            f.store.RefreshPlans([&](PlanWriter &other) {
                Insert(other, QStringLiteral("新"));
                QCOMPARE(other.Delete(stored), 1);
            });
            QCOMPARE(f.reloads, 1);
        }
    };
    bool threw = false;
    try {
        f.store.RefreshPlans(run);
    } catch (const std::exception &) {
        threw = true;
    }
    QCOMPARE(threw, fails);
    QCOMPARE(f.reloads, reloads);
    QCOMPARE(Titles(*f.Snapshot()), listed);
    // What the list shows is what the table holds.
    QStringList inTable = StoredTitles(f.db);
    QStringList inList = listed;
    inTable.sort();
    inList.sort();
    QCOMPARE(inTable, inList);
}

void TestReminderStore::failingReloadAfterTheCommand()
{
    TestStore f;
    f.store.Reload();
    f.reloads = 0;
    // The table goes away after the write, before the reload (another program's doing).
    QVERIFY_THROWS_EXCEPTION(DatabaseError, f.store.RefreshPlans([&](PlanWriter &writer) {
        Insert(writer, QStringLiteral("写了"));
        f.db.Execute(QStringLiteral("alter table TPlan rename to TPlanAway"));
    }));
    // Announced, and empty as a failed reload leaves it; the row is written all the same.
    QCOMPARE(f.reloads, 1);
    QVERIFY(f.Snapshot()->Items().empty());
    f.db.Execute(QStringLiteral("alter table TPlanAway rename to TPlan"));
    QCOMPARE(StoredTitles(f.db), QStringList{QStringLiteral("写了")});
}

void TestReminderStore::commandErrorGoesOnWhenTheReloadFailsToo()
{
    TestStore f;
    f.store.Reload();
    f.reloads = 0;
    QString told;
    try {
        f.store.RefreshPlans([&](PlanWriter &writer) {
            Insert(writer, QStringLiteral("写了"));
            f.db.Execute(QStringLiteral("alter table TPlan rename to TPlanAway"));
            // Refused before it runs: the date is not a real one.
            Insert(writer, QStringLiteral("坏"), QStringLiteral("2026-02-30 08:00:00"));
        });
        QFAIL("the command's failure did not go on");
    } catch (const DatabaseError &error) {
        told = error.Message();
    }
    QVERIFY2(told.contains(QStringLiteral("2026-02-30 08:00:00")), qPrintable(told));
    QCOMPARE(f.reloads, 1);
    QVERIFY(f.Snapshot()->Items().empty());
}

void TestReminderStore::snapshotHeldAcrossReloads()
{
    TestStore f;
    f.Add(QStringLiteral("甲"), QString(), kBegin, kEnd);
    f.store.Reload();
    const std::shared_ptr<const PlanSnapshot> held = f.Snapshot();
    const PlanItem *first = &held->Items().front();

    f.store.RefreshPlans([&](PlanWriter &writer) {
        Insert(writer, QStringLiteral("乙"), QStringLiteral("2026-12-24 08:30:00"));
        QCOMPARE(writer.Delete(first->ID), 1);
    });
    f.store.Reload();

    // The reader's snapshot is the list it took, whole: its items where they were, its index
    // over them, its version.
    QCOMPARE(Titles(*held), QStringList{QStringLiteral("甲")});
    QCOMPARE(&held->Items().front(), first);
    QCOMPARE(held->Index().Size(), std::size_t(1));
    QCOMPARE(held->Index().Meeting(held->Items().front().BeginDate, held->Items().front().BeginDate),
             std::vector<int>{0});
    QCOMPARE(held->Version(), quint64(1));
    // The list is the store as it is now.
    QCOMPARE(Titles(*f.Snapshot()), QStringList{QStringLiteral("乙")});
    QCOMPARE(f.Snapshot()->Version(), quint64(3));
    QVERIFY(!SameSnapshot(held, f.Snapshot()));
}

void TestReminderStore::searchReadsRowsAsStored()
{
    TestStore f;
    f.Add(QStringLiteral("早"), QStringLiteral("第一行\r\n第二行"), kBegin, kEnd, 0, 1);
    f.Add(QStringLiteral("晚"), QString(), QStringLiteral("2026-12-24 18:00:00"),
          QStringLiteral("2026-12-24 19:00:00"));
    // Another program's row: NULL texts and flags.
    f.db.Execute(QStringLiteral("insert into TPlan (Title,ReminderText,BeginDate,EndDate,IsValid,"
                                "IsWholeDay) values (NULL,NULL,'2026-12-25 08:00:00',"
                                "'2026-12-25 09:00:00',NULL,NULL)"));

    const std::vector<StoredPlanRow> rows = f.store.Search(
        QStringLiteral("select * from TPlan where BeginDate >= ? order by BeginDate desc"), {kBegin});
    QCOMPARE(rows.size(), std::size_t(3));
    QCOMPARE(rows[0].title, QString());
    QCOMPARE(rows[0].isValid, QString());
    QCOMPARE(rows[1].title, QStringLiteral("晚"));
    QCOMPARE(rows[2].id, QStringLiteral("1"));
    QCOMPARE(rows[2].text, QStringLiteral("第一行\r\n第二行"));
    QCOMPARE(rows[2].begin, kBegin);
    QCOMPARE(rows[2].end, kEnd);
    QCOMPARE(rows[2].isValid, QStringLiteral("0"));
    QCOMPARE(rows[2].isWholeDay, QStringLiteral("1"));
    // A read reloads nothing.
    QCOMPARE(f.reloads, 0);
    QCOMPARE(f.store.Location(), QDir::toNativeSeparators(QDir(f.Dir()).absoluteFilePath(kStoreFileName)));
}

QTEST_GUILESS_MAIN(TestReminderStore)
#include "tst_reminderstore.moc"
