#include "app/cquandelapp.h"
#include "almanac/holidaytable.h"
#include "platform/database.h"
#include "platform/instanceguard.h"
#include "platform/messages.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "store/reminderstore.h"
#include "tests/support/suiteguard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <optional>

#include <grp.h>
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

// Set in the environment of a child copy of this program that lies in a program directory of
// the test's: start there as the program does, choosing the data directory itself, with the
// instance lock in the directory named; print the desk's data directory, the messages and the
// exit code, one line each, texts in base64.
constexpr char kStartInPlaceVariable[] = "QUANDEL_TEST_START_IN_PLACE_LOCKS";

int StartInPlace(const QString &lockDir)
{
    Messages::Recorder recorder;
    CquandelApp::Options options;
    options.lockDir = lockDir;
    options.runDesk = [](ReminderStore &, const QString &dir) {
        std::printf("desk %s\n", dir.toUtf8().toBase64().constData());
        return 0;
    };
    const int code = CquandelApp::InitInstance(options);
    for (const QString &text : recorder.Texts())
        std::printf("message %s\n", text.toUtf8().toBase64().constData());
    std::printf("code %d\n", code);
    return 0;
}

// Permission bits do not stop root, so a test run as root starts that child as this user.
constexpr uid_t kUnprivileged = 65534; // nobody
constexpr int kCannotDropPrivileges = 86;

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
    options.runDesk = [&](ReminderStore &store, const QString &dir) {
        run.deskRan = true;
        run.deskDataDir = dir;
        try {
            run.storeWasOpen =
                store.Location() == QDir::toNativeSeparators(QDir(dataDir).absoluteFilePath(kStoreFileName))
                && store.Search(QStringLiteral("select * from TPlan"), {}).empty();
        } catch (const DatabaseError &) {
        }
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
    void storeWorkdaysFollowTheDataDirectoryHolidays_data();
    void storeWorkdaysFollowTheDataDirectoryHolidays();
    void secondInstanceIsRefused_data();
    void secondInstanceIsRefused();
    void foreignStoreEndsStartUp();
    void lockOfKilledProcessIsTakenOver();
    void lockDirectoryThatCannotHoldALock_data();
    void lockDirectoryThatCannotHoldALock();
    void programDirectoryAndItsStore_data();
    void programDirectoryAndItsStore();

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

void TestCquandelApp::storeWorkdaysFollowTheDataDirectoryHolidays_data()
{
    QTest::addColumn<bool>("workdayRule");
    QTest::newRow("no workday rule: made when asked") << false;
    QTest::newRow("a workday rule: made at start-up beside the window") << true;
}

// The store's 每个工作日 rules follow the holiday table the calendar shows: the data directory's
// holidays.txt over the shipped one.
void TestCquandelApp::storeWorkdaysFollowTheDataDirectoryHolidays()
{
    QFETCH(bool, workdayRule);
    if (workdayRule) {
        Database db;
        QVERIFY(OpenPlanStore(db, QDir(m_data->path()).filePath(kStoreFileName)).ok);
        const qint32 id = InsertPlan(db, QStringLiteral("日报"), QString(),
                                     QStringLiteral("2031-10-06 17:00:00"),
                                     QStringLiteral("2031-10-06 17:30:00"), 1, 0);
        WritePlanRepeat(db, id, StoredRule{QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"), 1});
    }
    QFile holidays(QDir(m_data->path()).filePath(kHolidayFileName));
    QVERIFY(holidays.open(QIODevice::WriteOnly));
    // Days the law alone would not give: a Wednesday off, a Saturday worked.
    holidays.write("2031-10-08 休 国庆节\n2031-10-11 班 国庆节\n");
    holidays.close();

    std::optional<bool> offIsWorkday, saturdayIsWorkday, mondayIsWorkday;
    Messages::Recorder recorder;
    CquandelApp::Options options;
    options.dataDir = m_data->path();
    options.lockDir = m_locks->path();
    options.runDesk = [&](ReminderStore &store, const QString &) {
        if (const std::shared_ptr<const WorkdayCalendar> workdays = store.Workdays()) {
            offIsWorkday = workdays->IsWorkday(CalendarDate{2031, 10, 8});
            saturdayIsWorkday = workdays->IsWorkday(CalendarDate{2031, 10, 11});
            mondayIsWorkday = workdays->IsWorkday(CalendarDate{2031, 10, 6});
        }
        return 0;
    };
    QCOMPARE(CquandelApp::InitInstance(options), 0);
    QVERIFY(recorder.Texts().isEmpty());
    QCOMPARE(offIsWorkday, std::optional<bool>(false));
    QCOMPARE(saturdayIsWorkday, std::optional<bool>(true));
    QCOMPARE(mondayIsWorkday, std::optional<bool>(true));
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

void TestCquandelApp::programDirectoryAndItsStore_data()
{
    QTest::addColumn<bool>("dirWritable");
    QTest::addColumn<bool>("hasStore");
    QTest::addColumn<bool>("storeWritable");
    QTest::addColumn<QString>("deskIn"); // "program", "user", or empty: start-up refused
    QTest::addColumn<QStringList>("reasons");

    const QString readOnly = QStringLiteral("这个文件是只读的");
    const QString dirReadOnly = QStringLiteral("没有写入文件所在目录");
    QTest::newRow("writable directory: a new store beside the program")
        << true << false << false << QStringLiteral("program") << QStringList();
    QTest::newRow("read-only directory without a store: the per-user directory")
        << false << false << false << QStringLiteral("user") << QStringList();
    QTest::newRow("read-only store in a writable directory: refused")
        << true << true << false << QString() << QStringList{readOnly};
    QTest::newRow("store in a read-only directory: refused, not traded for a per-user one")
        << false << true << true << QString() << QStringList{dirReadOnly};
    QTest::newRow("read-only store in a read-only directory: both told")
        << false << true << false << QString() << QStringList{readOnly, dirReadOnly};
}

void TestCquandelApp::programDirectoryAndItsStore()
{
    QFETCH(bool, dirWritable);
    QFETCH(bool, hasStore);
    QFETCH(bool, storeWritable);
    QFETCH(QString, deskIn);
    QFETCH(QStringList, reasons);

    const QDir top(m_data->path());
    const QString programDir = top.filePath(QStringLiteral("program"));
    const QString home = top.filePath(QStringLiteral("home"));
    const QString locks = top.filePath(QStringLiteral("locks"));
    for (const QString &dir : {programDir, home, locks})
        QVERIFY(QDir().mkpath(dir));
    const QString program = QDir(programDir).filePath(QStringLiteral("quandel"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    const QString store = QDir(programDir).filePath(kStoreFileName);
    if (hasStore) {
        Database db;
        QVERIFY(OpenPlanStore(db, store).ok);
        InsertPlan(db, QStringLiteral("kept"), QString(), QStringLiteral("2014-10-28 08:00:00"),
                   QStringLiteral("2014-10-28 09:00:00"), 1, 0);
    }

    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        for (const QString &path : {top.path(), programDir, program, store, home, locks})
            if (QFileInfo::exists(path))
                QVERIFY(::chown(QFile::encodeName(path).constData(), kUnprivileged, kUnprivileged)
                        == 0);
    }
    const QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions readExec = read | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const QFile::Permissions write = QFile::WriteOwner;
    const auto restore = qScopeGuard([&] { QFile::setPermissions(programDir, readExec | write); });
    if (hasStore)
        QVERIFY(QFile::setPermissions(store, storeWritable ? read | write : read));
    QVERIFY(QFile::setPermissions(programDir, dirWritable ? readExec | write : readExec));
    const auto entries = [&] {
        return QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const QStringList entriesBefore = entries();
    const QByteArray storeBefore = ReadBytes(store);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kStartInPlaceVariable), locks);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    if (asRoot) {
        // The sanitizer build's leak suppressions lie beside the sources, which the other user
        // may not read; this child starts no desktop session, the only thing they cover.
        env.remove(QStringLiteral("LSAN_OPTIONS"));
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivileged) != 0
                || ::setuid(kUnprivileged) != 0)
                ::_exit(kCannotDropPrivileges);
        });
    }
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home);
    child.start(program, {});
    const bool finished = child.waitForFinished(30000);
    // Refused by the system, or the other user cannot reach the temporary directory.
    if (asRoot
        && (child.error() == QProcess::FailedToStart || child.exitCode() == kCannotDropPrivileges))
        QSKIP("running as root, and the test could not start itself as an unprivileged user; "
              "check by hand as a normal user");
    QVERIFY2(finished, qPrintable(child.errorString()));
    const QByteArray output = child.readAllStandardOutput();
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    QString deskDir;
    QStringList messages;
    int code = -1;
    for (const QByteArray &line : output.split('\n')) {
        const QString text =
            QString::fromUtf8(QByteArray::fromBase64(line.mid(line.indexOf(' ') + 1)));
        if (line.startsWith("desk "))
            deskDir = text;
        else if (line.startsWith("message "))
            messages.append(text);
        else if (line.startsWith("code "))
            code = line.mid(5).toInt();
    }

    const QString userDir = QDir(home).filePath(QStringLiteral(".local/share/quandel"));
    if (deskIn.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(store), qPrintable(messages[0]));
        for (const QString &reason : reasons)
            QVERIFY2(messages[0].contains(reason), qPrintable(messages[0]));
        QCOMPARE(deskDir, QString());
        QCOMPARE(code, 1);
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QCOMPARE(deskDir, deskIn == QLatin1String("program") ? programDir : userDir);
        QVERIFY(QFileInfo::exists(QDir(deskDir).filePath(kStoreFileName)));
        QCOMPARE(code, 0);
    }
    // A refused or read-only program directory is left as it was: no side files, no new store.
    if (deskIn != QLatin1String("program")) {
        QCOMPARE(entries(), entriesBefore);
        QCOMPARE(ReadBytes(store), storeBefore);
    }
    if (deskIn != QLatin1String("user"))
        QVERIFY(!QFileInfo::exists(QDir(userDir).filePath(kStoreFileName)));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kHoldLockVariable)) {
        QCoreApplication app(argc, argv);
        return HoldLock(qEnvironmentVariable(kHoldLockVariable));
    }
    if (qEnvironmentVariableIsSet(kStartInPlaceVariable)) {
        QCoreApplication app(argc, argv);
        return StartInPlace(qEnvironmentVariable(kStartInPlaceVariable));
    }
    QCoreApplication app(argc, argv);
    TestCquandelApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cquandelapp.moc"
