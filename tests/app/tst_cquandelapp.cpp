#include "app/cquandelapp.h"
#include "platform/database.h"
#include "platform/instanceguard.h"
#include "platform/messages.h"
#include "store/planstore.h"
#include "tests/support/suiteguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <optional>

#include <unistd.h>

namespace {

// Set in the environment of a child copy of this program: take the instance lock in that
// directory, say so on stdout and wait to be killed.
constexpr char kHoldLockVariable[] = "QUANDEL_TEST_HOLD_LOCK_IN";

int HoldLock(const QString &lockDir)
{
    InstanceGuard guard(CquandelApp::kInstanceName, lockDir);
    std::puts(guard.TryAcquire() ? "held" : "refused");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

struct Run
{
    int code = -1;
    bool deskRan = false;
    bool storeWasOpen = false;
    QString deskDataDir;
    QStringList messages;
    std::vector<Messages::Shown> shown;
};

Run StartApp(const QString &dataDir, const QString &lockDir, int deskCode = 0)
{
    Run run;
    Messages::Recorder recorder;
    CquandelApp::Options options;
    options.dataDir = dataDir;
    options.lockDir = lockDir;
    options.runDesk = [&](Database &db, const QString &dir) {
        run.deskRan = true;
        run.deskDataDir = dir;
        run.storeWasOpen = db.IsOpen() && db.Path() == QDir(dataDir).filePath(kStoreFileName)
            && db.Query(QStringLiteral("select * from TPlan")).empty();
        return deskCode;
    };
    run.code = CquandelApp::InitInstance(options);
    run.messages = recorder.Texts();
    run.shown = recorder.Messages();
    return run;
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCquandelApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void normalStartRunsDeskOnOpenStore();
    void secondInstanceIsRefused_data();
    void secondInstanceIsRefused();
    void foreignStoreEndsStartUp();
    void lockOfKilledProcessIsTakenOver();
    void lockDirectoryThatCannotHoldALock_data();
    void lockDirectoryThatCannotHoldALock();

private:
    // A child copy of this program holding the instance lock; empty when it failed.
    std::unique_ptr<QProcess> StartLockHolder();

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_locks;

    std::optional<SuiteGuard> m_pinned;
};

void TestCquandelApp::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_locks = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid() && m_locks->isValid());
}

void TestCquandelApp::cleanup()
{
    m_data.reset();
    m_locks.reset();
}

std::unique_ptr<QProcess> TestCquandelApp::StartLockHolder()
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kHoldLockVariable), m_locks->path());
    child->setProcessEnvironment(env);
    child->start(QCoreApplication::applicationFilePath(), {});
    if (!child->waitForStarted() || !child->waitForReadyRead(10000)
        || child->readLine().trimmed() != "held")
        return nullptr;
    return child;
}

void TestCquandelApp::normalStartRunsDeskOnOpenStore()
{
    const Run run = StartApp(m_data->path(), m_locks->path(), 5);
    QVERIFY(run.messages.isEmpty());
    QVERIFY(run.deskRan);
    QVERIFY(run.storeWasOpen);
    QCOMPARE(run.deskDataDir, m_data->path());
    QCOMPARE(run.code, 5);
    // Shutdown closed the store (the log is folded back) and released the instance lock.
    QCOMPARE(QDir(m_data->path()).entryList(QDir::Files), QStringList{kStoreFileName});
    InstanceGuard next(CquandelApp::kInstanceName, m_locks->path());
    QVERIFY(next.TryAcquire());
}

void TestCquandelApp::secondInstanceIsRefused_data()
{
    QTest::addColumn<bool>("inChildProcess");
    QTest::newRow("lock held by another process") << true;
    QTest::newRow("lock held by another guard of this process") << false;
}

void TestCquandelApp::secondInstanceIsRefused()
{
    QFETCH(bool, inChildProcess);
    std::unique_ptr<QProcess> child;
    std::unique_ptr<InstanceGuard> first;
    if (inChildProcess) {
        child = StartLockHolder();
        QVERIFY(child);
    } else {
        first = std::make_unique<InstanceGuard>(CquandelApp::kInstanceName, m_locks->path());
        QVERIFY(first->TryAcquire());
    }

    const Run run = StartApp(m_data->path(), m_locks->path());
    QCOMPARE(run.messages, QStringList{QStringLiteral("已经有一个实例正在运行中……")});
    QCOMPARE(run.shown[0].kind, Messages::Kind::Plain);
    QCOMPARE(run.shown[0].caption, Messages::AppCaption());
    QVERIFY(!run.deskRan);
    QCOMPARE(run.code, 0);
    QVERIFY(QDir(m_data->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // The running instance keeps its lock.
    if (child) {
        QCOMPARE(child->state(), QProcess::Running);
        child->kill();
        child->waitForFinished();
    } else {
        QVERIFY(first->IsHeld());
    }
}

void TestCquandelApp::foreignStoreEndsStartUp()
{
    const QString path = QDir(m_data->path()).filePath(kStoreFileName);
    const QByteArray foreign = "Standard Jet DB\0 not ours"_qba;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(foreign);
    }
    const Run run = StartApp(m_data->path(), m_locks->path());
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messages[0].contains(path), qPrintable(run.messages[0]));
    QVERIFY2(run.messages[0].contains(QStringLiteral("不是 SQLite 数据库")), qPrintable(run.messages[0]));
    QCOMPARE(run.shown[0].kind, Messages::Kind::Plain);
    QVERIFY(!run.deskRan);
    QCOMPARE(run.code, 1);
    QCOMPARE(ReadBytes(path), foreign);
    QCOMPARE(QDir(m_data->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{kStoreFileName});
    // The refusal released the lock.
    InstanceGuard next(CquandelApp::kInstanceName, m_locks->path());
    QVERIFY(next.TryAcquire());
}

void TestCquandelApp::lockOfKilledProcessIsTakenOver()
{
    std::unique_ptr<QProcess> child = StartLockHolder();
    QVERIFY(child);
    {
        InstanceGuard meanwhile(CquandelApp::kInstanceName, m_locks->path());
        QVERIFY(!meanwhile.TryAcquire());
    }
    child->kill(); // SIGKILL: the lock file stays behind
    QVERIFY(child->waitForFinished());
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);
    QVERIFY(!QDir(m_locks->path()).isEmpty(QDir::Files | QDir::Hidden));

    const Run run = StartApp(m_data->path(), m_locks->path());
    QVERIFY(run.messages.isEmpty());
    QVERIFY(run.deskRan);
}

void TestCquandelApp::lockDirectoryThatCannotHoldALock_data()
{
    QTest::addColumn<bool>("fileInItsPlace");
    QTest::addColumn<bool>("held");
    QTest::newRow("missing directory: created, lock held") << false << true;
    QTest::newRow("a file in the directory's place: start not refused") << true << false;
}

void TestCquandelApp::lockDirectoryThatCannotHoldALock()
{
    QFETCH(bool, fileInItsPlace);
    QFETCH(bool, held);
    const QString lockDir = m_locks->filePath(QStringLiteral("sub/dir"));
    if (fileInItsPlace) {
        QFile file(m_locks->filePath(QStringLiteral("sub")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    InstanceGuard guard(CquandelApp::kInstanceName, lockDir);
    QVERIFY(guard.TryAcquire());
    QCOMPARE(guard.IsHeld(), held);

    const Run run = StartApp(m_data->path(), m_locks->filePath(QStringLiteral("sub/dir")));
    QCOMPARE(run.deskRan, !held);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kHoldLockVariable)) {
        QCoreApplication app(argc, argv);
        return HoldLock(qEnvironmentVariable(kHoldLockVariable));
    }
    QCoreApplication app(argc, argv);
    TestCquandelApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cquandelapp.moc"
