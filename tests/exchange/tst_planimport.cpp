#include "exchange/textexport.h"
#include "platform/database.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "tests/exchange/storedrows.h"
#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QSet<QStringList> StoredSet(Database &db)
{
    const QList<QStringList> rows = StoredRows(db);
    return QSet<QStringList>(rows.begin(), rows.end());
}

} // namespace

class TestPlanImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void killedMidwayLeavesTheStoreWhole();

private:
    std::optional<SuiteGuard> m_pinned;
};

// A child process imports a large text file into a store that holds reminders already and is
// killed (SIGKILL) at a random moment. The store must then be whole and hold its reminders and
// either every row of the file or none of them: never a part, never half a row.
void TestPlanImport::killedMidwayLeavesTheStoreWhole()
{
    constexpr int kStored = 200;
    constexpr int kImported = 10000;
    constexpr int kRuns = 12;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    std::vector<ExchangeRow> rows;
    for (int i = 0; i < kImported; ++i)
        rows.push_back({QStringLiteral("导入%1").arg(i), QStringLiteral("第%1条的内容，带上材料").arg(i),
                        QStringLiteral("2024-07-01 08:00:00"), QStringLiteral("2024-07-01 09:00:00"),
                        QStringLiteral("否"), QStringLiteral("是")});
    const QString file = dir.filePath(QStringLiteral("big.txt"));
    QVERIFY(WriteBytes(file, ExportText(rows)));
    QSet<QStringList> before, after;
    const QString original = dir.filePath(QStringLiteral("original.jep"));
    {
        Database db;
        QVERIFY(OpenPlanStore(db, original).ok);
        Database::Batch batch(db);
        for (int i = 0; i < kStored; ++i)
            InsertPlan(db, QStringLiteral("已有%1").arg(i), QString(), QStringLiteral("2024-06-01 08:00:00"),
                       QStringLiteral("2024-06-01 09:00:00"), 1, 0);
        batch.Commit();
        before = StoredSet(db);
    }
    after = before;
    for (const ExchangeRow &row : rows)
        after.insert(StoredColumns(row));

    QRandomGenerator random(20240701);
    qint64 importMs = 0;
    int killedBefore = 0, killedAfter = 0;
    for (int run = 0; run <= kRuns; ++run) {
        const QString store = dir.filePath(QStringLiteral("run%1.jep").arg(run));
        QVERIFY(QFile::copy(original, store));
        QProcess child;
        child.start(QStringLiteral(QUANDEL_IMPORT_CHILD), {store, file});
        QVERIFY(child.waitForStarted());
        QElapsedTimer clock;
        while (!child.canReadLine())
            QVERIFY(child.waitForReadyRead(10000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("started"));
        clock.start();
        if (run == 0) {
            // The first run goes to the end: how long an import takes.
            QVERIFY(child.waitForFinished(60000));
            importMs = clock.elapsed();
            QCOMPARE(child.readAll().trimmed(), QByteArray("done ") + QByteArray::number(kImported));
        } else {
            QTest::qSleep(int(random.bounded(quint32(importMs + 20))));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
        }

        Database db;
        const StoreOpenResult opened = OpenPlanStore(db, store);
        QVERIFY2(opened.ok, qPrintable(opened.message));
        QCOMPARE(db.Query(QStringLiteral("PRAGMA integrity_check")).front().Text(0), QStringLiteral("ok"));
        const QSet<QStringList> stored = StoredSet(db);
        QVERIFY2(stored == before || stored == after,
                 qPrintable(QStringLiteral("run %1: %2 rows").arg(run).arg(stored.size())));
        if (run > 0)
            ++(stored == before ? killedBefore : killedAfter);
    }
    qInfo("import of %d rows: %lld ms; killed before its commit %d times, after it %d times",
          kImported, importMs, killedBefore, killedAfter);
}

QTEST_GUILESS_MAIN(TestPlanImport)
#include "tst_planimport.moc"
