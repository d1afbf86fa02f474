// The repeating reminders' rows beside TPlan over a real store file: the writer keeps a rule and
// the stopped occurrences with their TPlan row, in its transaction, and whoever deletes the row
// takes them with it.

#include "platform/database.h"
#include "store/reminderstore.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QTest>

#include <optional>
#include <stdexcept>

namespace {

const QString kBegin = QStringLiteral("2026-12-24 08:00:00");
const QString kEnd = QStringLiteral("2026-12-24 09:00:00");
const StoredRule kWeekly{QStringLiteral("FREQ=WEEKLY;BYDAY=TH"), 0};
const StoredRule kWorkdays{QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"), 2};

// The side rows as "id rule workdays" and "id date", ordered.
QStringList RuleRows(Database &db)
{
    QStringList rows;
    for (const DbRow &row :
         db.Query(QStringLiteral("select PlanID, Rule, Workdays from TRepeat order by PlanID")))
        rows.append(row.Text(0) + u' ' + row.Text(1) + u' ' + row.Text(2));
    return rows;
}

QStringList StoppedRows(Database &db)
{
    QStringList rows;
    for (const DbRow &row : db.Query(QStringLiteral(
             "select PlanID, OccurrenceDate from TStoppedOccurrence order by PlanID, OccurrenceDate")))
        rows.append(row.Text(0) + u' ' + row.Text(1));
    return rows;
}

int PlanRows(Database &db)
{
    return db.Query(QStringLiteral("select count(*) from TPlan")).front().Text(0).toInt();
}

} // namespace

class TestRepeatStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void ruleRowsGoWithTheirPlanRow_data();
    void ruleRowsGoWithTheirPlanRow();
    void stopOccurrence();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestRepeatStore::ruleRowsGoWithTheirPlanRow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("plans");       // TPlan rows afterwards
    QTest::addColumn<QStringList>("rules");   // TRepeat rows afterwards ("%1": the new row's ID)
    QTest::addColumn<QStringList>("stopped"); // TStoppedOccurrence rows afterwards

    // Each command starts from reminder 1 repeating weekly with one stopped occurrence.
    const QString weekly = QStringLiteral("1 FREQ=WEEKLY;BYDAY=TH 0");
    const QStringList stopped{QStringLiteral("1 2026-12-31")};
    QTest::newRow("insert with a rule") << "insertRule" << false << 2
                                        << QStringList{weekly, QStringLiteral("2 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")}
                                        << stopped;
    QTest::newRow("insert without a rule") << "insertOnce" << false << 2 << QStringList{weekly} << stopped;
    QTest::newRow("insert with Once's empty text: no rule row")
        << "insertEmpty" << false << 2 << QStringList{weekly} << stopped;
    QTest::newRow("insert refused: neither row") << "insertRefused" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("insert in a batch rolled back: neither row")
        << "insertRolledBack" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("insert in a batch committed")
        << "insertCommitted" << false << 2
        << QStringList{weekly, QStringLiteral("2 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")} << stopped;
    QTest::newRow("update to another rule: the stops kept")
        << "updateRule" << false << 1 << QStringList{QStringLiteral("1 FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR 2")}
        << stopped;
    QTest::newRow("update to a one-off: rule and stops removed")
        << "updateOnce" << false << 1 << QStringList() << QStringList();
    QTest::newRow("update without the rule: rule and stops kept")
        << "updateKeeping" << false << 1 << QStringList{weekly} << stopped;
    QTest::newRow("update of a row gone: no rule row written")
        << "updateGone" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("update refused by its date: the rule stays")
        << "updateRefused" << true << 1 << QStringList{weekly} << stopped;
    QTest::newRow("delete: the side rows go") << "delete" << false << 0 << QStringList() << QStringList();
    QTest::newRow("delete by another program: the side rows go")
        << "deleteElsewhere" << false << 0 << QStringList() << QStringList();
}

void TestRepeatStore::ruleRowsGoWithTheirPlanRow()
{
    QFETCH(QString, command);
    QFETCH(bool, fails);
    QFETCH(int, plans);
    QFETCH(QStringList, rules);
    QFETCH(QStringList, stopped);

    TestStore f;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        QCOMPARE(writer.Insert(QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWeekly), 1);
        QCOMPARE(writer.StopOccurrence(1, CalendarDate{2026, 12, 31}), 1);
    });

    bool threw = false;
    try {
        f.store.RefreshPlans([&](PlanWriter &writer) {
            if (command == u"insertRule") {
                QCOMPARE(writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays), 2);
            } else if (command == u"insertOnce") {
                QCOMPARE(writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0), 2);
            } else if (command == u"insertEmpty") {
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, StoredRule{});
            } else if (command == u"insertRefused") {
                writer.Insert(QStringLiteral("坏"), QString(), QStringLiteral("2026-02-30 08:00:00"),
                              kEnd, 1, 0, kWorkdays);
            } else if (command == u"insertRolledBack") {
                PlanWriter::Batch batch(writer);
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
                // Written inside the batch's transaction, not one of its own.
                QCOMPARE(RuleRows(f.db).size(), qsizetype(2));
                throw std::runtime_error("stopped before the commit");
            } else if (command == u"insertCommitted") {
                PlanWriter::Batch batch(writer);
                writer.Insert(QStringLiteral("新"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
                batch.Commit();
            } else if (command == u"updateRule") {
                writer.Update(1, QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
            } else if (command == u"updateOnce") {
                writer.Update(1, QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, std::nullopt);
            } else if (command == u"updateKeeping") {
                writer.Update(1, QStringLiteral("改名"), QString(), kBegin, kEnd, 1, 0);
            } else if (command == u"updateGone") {
                writer.Update(7, QStringLiteral("无此行"), QString(), kBegin, kEnd, 1, 0, kWorkdays);
            } else if (command == u"updateRefused") {
                writer.Update(1, QStringLiteral("周会"), QString(), kBegin, QString(), 1, 0, std::nullopt);
            } else if (command == u"delete") {
                QCOMPARE(writer.Delete(1), 1);
            } else if (command == u"deleteElsewhere") {
                Database other;
                other.Open(f.path, Database::Mode::ReadWrite);
                QCOMPARE(other.Execute(QStringLiteral("delete from TPlan where ID = 1")), 1);
            }
        });
    } catch (const std::exception &) {
        threw = true;
    }
    QCOMPARE(threw, fails);
    QCOMPARE(PlanRows(f.db), plans);
    QCOMPARE(RuleRows(f.db), rules);
    QCOMPARE(StoppedRows(f.db), stopped);
}

// One occurrence stopped once: a second stop writes nothing, another day is its own, a reminder
// that is not there gets none, a day that does not exist is refused.
void TestRepeatStore::stopOccurrence()
{
    TestStore f;
    f.store.RefreshPlans([&](PlanWriter &writer) {
        const qint32 id = writer.Insert(QStringLiteral("周会"), QString(), kBegin, kEnd, 1, 0, kWeekly);
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2026, 12, 31}), 1);
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2026, 12, 31}), 0);
        QCOMPARE(writer.StopOccurrence(id, CalendarDate{2027, 1, 7}), 1);
        QCOMPARE(writer.StopOccurrence(id + 1, CalendarDate{2026, 12, 31}), 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, writer.StopOccurrence(id, CalendarDate{2027, 2, 29}));
    });
    QCOMPARE(StoppedRows(f.db), (QStringList{QStringLiteral("1 2026-12-31"), QStringLiteral("1 2027-01-07")}));
    // The reminder itself stays active: only its occurrences are stopped.
    QCOMPARE(f.db.Query(QStringLiteral("select IsValid from TPlan")).front().Text(0), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestRepeatStore)
#include "tst_repeatstore.moc"
