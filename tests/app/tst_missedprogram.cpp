#include "platform/database.h"
#include "platform/lastawake.h"
#include "store/planstatements.h"
#include "store/planstore.h"
#include "tests/support/suiteguard.h"
#include "tests/support/xsession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace XSessionSupport;

// The built program on a real X server under openbox, started in a directory of its own with a
// store and a LastAwake file the test writes: what it tells of the reminders missed while it
// was away, read back from the window manager's list of windows. The clock jump runs the
// program under libfaketime, which sets its wall clock forward while its other clocks run on.
namespace {

const QByteArray kDeskTitle = QByteArrayLiteral("quandel");
const QByteArray kMissedTitle = QByteArrayLiteral("错过的提醒");
const QByteArray kPopupTitle = QByteArrayLiteral("提醒消息");

// libfaketime where Debian puts it.
QString FakeTimeLibrary()
{
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                             "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                             "/usr/lib/faketime/libfaketime.so.1"})
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return {};
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray UtcText(TimeValue moment)
{
    return QDateTime::fromSecsSinceEpoch(moment, Qt::UTC).toString(Qt::ISODate).toLatin1()
        + '\n';
}

} // namespace

class TestMissedProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void toldAtStartUp_data();
    void toldAtStartUp();
    void toldAfterTheClockJumpsForward();

private:
    QProcessEnvironment Environment() const;
    // Adds a reminder to the program's store.
    void AddReminder(const QString &title, TimeValue begin, TimeValue end);
    QString ProgramFile(const QString &name) const { return QDir(m_programDir->path()).filePath(name); }
    // Starts the program and returns once its calendar is up and it has written LastAwake at
    // or after since: its start-up is over.
    bool StartProgram(TimeValue since, const QProcessEnvironment &env);
    // The window manager's clients in the order they were first mapped, by title.
    QList<QByteArray> ClientTitles();

    std::optional<SuiteGuard> m_pinned;
    XSession m_session;
    XClient *m_x = nullptr;
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_programDir;
    QProcess m_program;
};

void TestMissedProgram::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    if (const QStringList missing = XSession::MissingPrograms(); !missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" missing (scripts/setup.sh installs them)")));
    QVERIFY(m_home.isValid());
    QVERIFY(MakeProgramHome(m_home));
    QString error;
    QVERIFY2(m_session.Start(QSize(1280, 800), &error), qPrintable(error));
    m_x = &m_session.Client();
}

void TestMissedProgram::cleanupTestCase()
{
    Stop(m_program);
    m_pinned.reset();
}

void TestMissedProgram::init()
{
    m_programDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programDir->isValid());
    QVERIFY(QFile::copy(QStringLiteral(QUANDEL_BINARY), ProgramFile(QStringLiteral("quandel"))));
    Database db;
    QVERIFY(OpenPlanStore(db, ProgramFile(QStringLiteral("Quandel.jep"))).ok);
}

void TestMissedProgram::cleanup()
{
    Stop(m_program);
    m_programDir.reset();
}

QProcessEnvironment TestMissedProgram::Environment() const
{
    return ProgramEnvironment(QString::fromLatin1(m_session.Display()), m_home);
}

void TestMissedProgram::AddReminder(const QString &title, TimeValue begin, TimeValue end)
{
    Database db;
    QVERIFY(OpenPlanStore(db, ProgramFile(QStringLiteral("Quandel.jep"))).ok);
    InsertPlan(db, title, QString(), FormatTime(begin), FormatTime(end), 1, 0);
}

bool TestMissedProgram::StartProgram(TimeValue since, const QProcessEnvironment &env)
{
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_home.path());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(ProgramFile(QStringLiteral("quandel")), {});
    if (!m_program.waitForStarted())
        return false;
    const LastAwakeFile lastAwake(m_programDir->path());
    const bool up = WaitFor([&] {
        const std::optional<qint64> written = lastAwake.Read();
        return m_program.state() == QProcess::Running && written && *written >= since
            && m_x->ClientsTitled(kDeskTitle).size() == 1;
    });
    if (!up)
        return false;
    // What it showed at start-up is mapped by now and managed once the window manager has
    // caught up with it.
    QTest::qWait(500);
    m_x->Sync();
    return true;
}

QList<QByteArray> TestMissedProgram::ClientTitles()
{
    QList<QByteArray> titles;
    for (const uint32_t window : m_x->Cardinals(m_x->Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW))
        titles << m_x->Text(window, "_NET_WM_NAME");
    return titles;
}

void TestMissedProgram::toldAtStartUp_data()
{
    // Seconds from now: the reminder's begin and end; the LastAwake file's moment (none: a
    // first start).
    QTest::addColumn<qint64>("begin");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<std::optional<qint64>>("lastAwake");
    QTest::addColumn<bool>("told");

    constexpr qint64 kHour = 3600;
    QTest::newRow("LastAwake a day back, a reminder in that day: told")
        << -20 * kHour << -19 * kHour << std::optional<qint64>(-24 * kHour) << true;
    QTest::newRow("LastAwake a day back, the reminder before it: nothing")
        << -30 * kHour << -29 * kHour << std::optional<qint64>(-24 * kHour) << false;
    QTest::newRow("first start, no LastAwake: nothing")
        << -20 * kHour << -19 * kHour << std::optional<qint64>() << false;
}

void TestMissedProgram::toldAtStartUp()
{
    QFETCH(qint64, begin);
    QFETCH(qint64, end);
    QFETCH(std::optional<qint64>, lastAwake);
    QFETCH(bool, told);

    const TimeValue now = CurrentTime();
    AddReminder(QStringLiteral("周会"), now + begin, now + end);
    if (lastAwake)
        QVERIFY(WriteFile(ProgramFile(QString::fromLatin1(kLastAwakeFileName)), UtcText(now + *lastAwake)));

    QVERIFY(StartProgram(now, Environment()));
    if (told)
        QVERIFY(WaitFor([&] { return ClientTitles().count(kMissedTitle) == 1; }));
    const QList<QByteArray> titles = ClientTitles();
    QCOMPARE(titles.count(kMissedTitle), told ? 1 : 0);
    QCOMPARE(titles.count(kPopupTitle), 0); // a missed reminder does not pop up
    // Told once the calendar is up.
    if (told)
        QVERIFY(titles.indexOf(kDeskTitle) < titles.indexOf(kMissedTitle));

    // The end leaves its moment in LastAwake, whatever the file held meanwhile.
    const LastAwakeFile lastAwakeFile(m_programDir->path());
    QVERIFY(lastAwakeFile.Write(now - 24 * 3600));
    const TimeValue ending = CurrentTime();
    m_program.terminate();
    QVERIFY(m_program.waitForFinished(10000));
    QCOMPARE(m_program.exitCode(), 0);
    const std::optional<qint64> left = lastAwakeFile.Read();
    QVERIFY(left && *left >= ending);
}

void TestMissedProgram::toldAfterTheClockJumpsForward()
{
    const QString library = FakeTimeLibrary();
    if (library.isEmpty())
        QSKIP("libfaketime missing (scripts/setup.sh test installs it)");

    // Nothing missed at the start; a reminder from 20 to 30 minutes on, then the wall clock an
    // hour forward.
    const TimeValue now = CurrentTime();
    AddReminder(QStringLiteral("跳过的会"), now + 20 * 60, now + 30 * 60);
    QVERIFY(WriteFile(ProgramFile(QString::fromLatin1(kLastAwakeFileName)), UtcText(now - 10)));
    const QString offset = m_home.filePath(QStringLiteral("faketime"));
    QVERIFY(WriteFile(offset, "+0\n"));
    QProcessEnvironment env = Environment();
    env.insert(QStringLiteral("LD_PRELOAD"), library);
    // A program built with AddressSanitizer refuses to start when another library is preloaded
    // before its runtime; the fake clock does not touch what the sanitizer watches.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        asan += QLatin1Char(':');
    asan += QStringLiteral("verify_asan_link_order=0");
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    env.insert(QStringLiteral("FAKETIME_TIMESTAMP_FILE"), offset);
    env.insert(QStringLiteral("FAKETIME_NO_CACHE"), QStringLiteral("1"));
    // The clocks that count while the system runs stay true: only the wall clock is set.
    env.insert(QStringLiteral("FAKETIME_DONT_FAKE_MONOTONIC"), QStringLiteral("1"));

    QVERIFY(StartProgram(now, env));
    QCOMPARE(ClientTitles().count(kMissedTitle), 0);

    QVERIFY(WriteFile(offset, "+1h\n"));
    QVERIFY(WaitFor([&] { return ClientTitles().count(kMissedTitle) == 1; }));
    QCOMPARE(ClientTitles().count(kPopupTitle), 0);
    // A set clock is written at once, not a minute later.
    const LastAwakeFile lastAwake(m_programDir->path());
    QVERIFY(WaitFor([&] {
        const std::optional<qint64> written = lastAwake.Read();
        return written && *written >= now + 3600;
    }));
}

QTEST_MAIN(TestMissedProgram)
#include "tst_missedprogram.moc"
