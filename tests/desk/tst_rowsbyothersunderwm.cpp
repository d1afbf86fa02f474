#include "calendar/calendarlayout.h"
#include "store/timevalue.h"
#include "tests/support/clirun.h"
#include "tests/support/sqliteshell.h"
#include "tests/support/suiteguard.h"
#include "tests/support/xsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace XSessionSupport;

// The built program on a real X server under openbox while another program inserts a due
// reminder into its store: the engine's own shell, or the same program file run as a command
// without a display (which finds the calendar's store by the same data directory rules while the
// calendar holds its single-instance lock). The calendar draws it in today's lines and its popup
// comes up, without a restart. What the program shows is read back from the server.
namespace {

constexpr QSize kScreen(1280, 800);
constexpr QRect kPlace(200, 150, 800, 570); // the calendar's place, as the settings give it

// Today's first bottom line, in the calendar window.
QRect FirstLine()
{
    CalendarViewState state;
    state.windowLeft = kPlace.left();
    state.windowTop = kPlace.top();
    state.windowWidth = kPlace.width();
    state.windowHeight = kPlace.height();
    LayoutNormalRegions(state);
    const RegionRect &line = state.reminderLines[0];
    return QRect(line.left, line.top, line.Width(), line.Height());
}

// The red of a reminder line's text (premultiplied: opaque pixels read as their colour).
bool HasRedText(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                return true;
        }
    return false;
}

} // namespace

class TestRowsByOthersUnderWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void insertedRowDrawnAndPoppingUp_data();
    void insertedRowDrawnAndPoppingUp();

private:
    std::optional<SuiteGuard> m_pinned;
    XSession m_session;
    QTemporaryDir m_home;
    QProcess m_program;
};

void TestRowsByOthersUnderWm::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    const QStringList missing = XSession::MissingPrograms() + Missing({QStringLiteral("sqlite3")});
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" missing (scripts/setup.sh installs them)")));
    QVERIFY(m_home.isValid());
    QVERIFY(MakeProgramHome(m_home));
    QString error;
    QVERIFY2(m_session.Start(kScreen, &error), qPrintable(error));
}

void TestRowsByOthersUnderWm::cleanupTestCase()
{
    Stop(m_program);
}

void TestRowsByOthersUnderWm::insertedRowDrawnAndPoppingUp_data()
{
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("sqlite3 inserts it") << false;
    QTest::newRow("quandel add, with no display, adds it") << true;
}

void TestRowsByOthersUnderWm::insertedRowDrawnAndPoppingUp()
{
    QFETCH(bool, byCommand);
    XClient &x = m_session.Client();
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    const QDir dir(programDir.path());
    auto stop = qScopeGuard([this] { Stop(m_program); });
    const QString program = dir.filePath(QStringLiteral("quandel"));
    QVERIFY(QFile::copy(QStringLiteral(QUANDEL_BINARY), program));
    QFile settings(dir.filePath(QStringLiteral("SetInfo.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("[SizeInfo]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n")
                       .arg(kPlace.left())
                       .arg(kPlace.top())
                       .arg(kPlace.width())
                       .arg(kPlace.height())
                       .toLatin1());
    settings.close();

    x.MovePointer(QPoint(5, kScreen.height() - 5)); // nothing hovers
    m_program.setProcessEnvironment(
        ProgramEnvironment(QString::fromLatin1(m_session.Display()), m_home));
    m_program.setWorkingDirectory(m_home.path());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    QVERIFY(StartTied(m_program, program, {}));

    std::optional<xcb_window_t> desk;
    QVERIFY(WaitFor([&] {
        const auto found = x.ClientsTitled(QByteArrayLiteral("quandel"));
        if (found.size() == 1 && x.WmState(found.front()) == 1 && x.Origin(found.front()) == kPlace.topLeft())
            desk = found.front();
        return desk.has_value();
    }));
    const QString store = dir.filePath(QStringLiteral("Quandel.jep"));
    QVERIFY(QFileInfo::exists(store));
    const QRect line = FirstLine();
    const QImage emptyLine = x.Contents(*desk).copy(line);
    QVERIFY(!emptyLine.isNull());
    QVERIFY(!HasRedText(emptyLine));
    QVERIFY(x.ClientsTitled(QByteArrayLiteral("提醒消息")).empty());

    const TimeValue now = CurrentTime();
    if (byCommand) {
        const auto minute = [](TimeValue time) { return FormatTime(time).left(16); };
        const CliRun::Result added = CliRun::Run(
            program,
            {QStringLiteral("add"), QStringLiteral("命令行的提醒"), QStringLiteral("--begin"),
             minute(now - 60), QStringLiteral("--end"), minute(now + 3600)},
            CliRun::Environment(m_home), m_home.path());
        QCOMPARE(added.err, QString());
        QCOMPARE(added.code, 0);
    } else {
        QVERIFY(SqliteShell::Run(store, QStringLiteral(
            "insert into TPlan (Title, ReminderText, BeginDate, EndDate, IsValid, IsWholeDay) "
            "values ('别处写入的提醒', '由 sqlite3 写入', '%1', '%2', 1, 0);")
            .arg(FormatTime(now - 60), FormatTime(now + 3600)).toUtf8()));
    }

    // Its popup comes up, and the line shows it.
    QVERIFY(WaitFor([&] {
        const auto popups = x.ClientsTitled(QByteArrayLiteral("提醒消息"));
        return popups.size() == 1 && x.WmState(popups.front()) == 1;
    }));
    QVERIFY(WaitFor([&] { return HasRedText(x.Contents(*desk).copy(line)); }));
    QCOMPARE(m_program.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestRowsByOthersUnderWm)
#include "tst_rowsbyothersunderwm.moc"
