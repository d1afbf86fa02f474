#include "calendar/calendarlayout.h"
#include "store/timevalue.h"
#include "tests/cli/clirun.h"
#include "tests/support/suiteguard.h"
#include "tests/support/xsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace XSessionSupport;

// The built program's calendar on a real X server under openbox while the same program, run as
// a command without a display, adds a due reminder to its store: the calendar draws it in
// today's lines and its popup comes up, without a restart. What the calendar shows is read back
// from the server.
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

class TestCliUnderCalendar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void addedWhileTheCalendarRunsIsDrawnAndPopsUp();

private:
    std::optional<SuiteGuard> m_pinned;
    XSession m_session;
    QTemporaryDir m_home;
    QTemporaryDir m_programDir;
    QProcess m_calendar;
};

void TestCliUnderCalendar::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    const QStringList missing = XSession::MissingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" missing (scripts/setup.sh installs them)")));
    QVERIFY(m_home.isValid() && m_programDir.isValid());
    for (const char *dir : {"runtime", "tmp"})
        QVERIFY(QDir().mkpath(m_home.filePath(QString::fromLatin1(dir))));
    QVERIFY(QFile::setPermissions(m_home.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString error;
    QVERIFY2(m_session.Start(kScreen, &error), qPrintable(error));
}

void TestCliUnderCalendar::cleanupTestCase()
{
    Stop(m_calendar);
}

void TestCliUnderCalendar::addedWhileTheCalendarRunsIsDrawnAndPopsUp()
{
    XClient &x = m_session.Client();
    const QDir dir(m_programDir.path());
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
    m_calendar.setProcessEnvironment(
        ProgramEnvironment(QString::fromLatin1(m_session.Display()), m_home));
    m_calendar.setWorkingDirectory(m_home.path());
    m_calendar.setProcessChannelMode(QProcess::ForwardedChannels);
    QVERIFY(StartTied(m_calendar, program, {}));

    std::optional<xcb_window_t> desk;
    QVERIFY(WaitFor([&] {
        const auto found = x.ClientsTitled(QByteArrayLiteral("quandel"));
        if (found.size() == 1 && x.WmState(found.front()) == 1 && x.Origin(found.front()) == kPlace.topLeft())
            desk = found.front();
        return desk.has_value();
    }));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("Quandel.jep"))));
    const QRect line = FirstLine();
    QVERIFY(!HasRedText(x.Contents(*desk).copy(line)));
    QVERIFY(x.ClientsTitled(QByteArrayLiteral("提醒消息")).empty());

    // The same program file as a command, with no display at all: the calendar's store, by
    // the same data directory rules, while the calendar holds its single-instance lock.
    const TimeValue now = CurrentTime();
    const auto minute = [](TimeValue time) { return FormatTime(time).left(16); };
    const CliRun::Result added = CliRun::Run(
        program,
        {QStringLiteral("add"), QStringLiteral("命令行的提醒"), QStringLiteral("--content"),
         QStringLiteral("由 quandel add 写入"), QStringLiteral("--begin"), minute(now - 60),
         QStringLiteral("--end"), minute(now + 3600)},
        CliRun::Environment(m_home), m_home.path());
    QCOMPARE(added.err, QString());
    QCOMPARE(added.code, 0);

    // Its popup comes up, and the line shows it.
    QVERIFY(WaitFor([&] {
        const auto popups = x.ClientsTitled(QByteArrayLiteral("提醒消息"));
        return popups.size() == 1 && x.WmState(popups.front()) == 1;
    }));
    QVERIFY(WaitFor([&] { return HasRedText(x.Contents(*desk).copy(line)); }));
    QCOMPARE(m_calendar.state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestCliUnderCalendar)
#include "tst_cliundercalendar.moc"
