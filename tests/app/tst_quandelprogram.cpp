#include "platform/database.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

const QStringList kSevenColumns = {
    QStringLiteral("ID"),        QStringLiteral("Title"),   QStringLiteral("ReminderText"),
    QStringLiteral("BeginDate"), QStringLiteral("EndDate"), QStringLiteral("IsValid"),
    QStringLiteral("IsWholeDay"),
};

} // namespace

// The built program, copied alone into an empty directory, as a user would start it.
class TestQuandelProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void startsCreatesStoreAndEndsInOrder_data();
    void startsCreatesStoreAndEndsInOrder();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestQuandelProgram::startsCreatesStoreAndEndsInOrder_data()
{
    QTest::addColumn<bool>("reminderDue");
    QTest::newRow("first start: the store is created") << false;
    // A popup refuses to be closed; the end must not wait for it.
    QTest::newRow("a reminder's popup open") << true;
}

void TestQuandelProgram::startsCreatesStoreAndEndsInOrder()
{
    QFETCH(bool, reminderDue);
    QTemporaryDir programDir;
    QTemporaryDir privateDir; // TMPDIR, HOME and XDG folders: nothing of the developer's is met
    QVERIFY(programDir.isValid() && privateDir.isValid());
    const QString program = programDir.filePath(QStringLiteral("quandel"));
    QVERIFY(QFile::copy(QStringLiteral(QUANDEL_BINARY), program));
    const QString store = programDir.filePath(QStringLiteral("Quandel.jep"));
    if (reminderDue) {
        Database db;
        QVERIFY(OpenPlanStore(db, store).ok);
        const TimeValue now = CurrentTime();
        InsertPlan(db, QStringLiteral("到期"), QString(), FormatTime(now - 3600),
                   FormatTime(now + 3600), 1, 0);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString tmp = privateDir.filePath(QStringLiteral("tmp"));
    const QString runtime = privateDir.filePath(QStringLiteral("runtime"));
    const QString home = privateDir.filePath(QStringLiteral("home"));
    for (const QString &dir : {tmp, runtime, home})
        QVERIFY(QDir().mkpath(dir));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(privateDir.path()); // not the program's own directory
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    auto cleanup = qScopeGuard([&] {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    });

    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(store) || process.state() != QProcess::Running, 10000);
    QTest::qWait(1500);
    QVERIFY2(process.state() == QProcess::Running, process.readAll().constData());

    {
        Database db;
        db.Open(store, Database::Mode::ReadOnly);
        QStringList names;
        for (const DbRow &row : db.Query(QStringLiteral("PRAGMA table_info(TPlan)")))
            names.append(row.Text(QStringLiteral("name")));
        QCOMPARE(names, kSevenColumns);
    }

    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // An orderly end closed the store, gave back the instance lock and left the moment it
    // ended in LastAwake.
    QStringList left = QDir(programDir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("LastAwake"), QStringLiteral("Quandel.jep"),
                                QStringLiteral("quandel")}));
    QCOMPARE(QDir(tmp).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestQuandelProgram)
#include "tst_quandelprogram.moc"
