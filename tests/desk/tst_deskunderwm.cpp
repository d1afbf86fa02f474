#include "calendar/calendarlayout.h"
#include "tests/support/xsession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace XSessionSupport;

// The built program on a real X server under openbox, driven by the pointer as a user drives it
// (xdotool's presses come through the X server's test extension), on a wallpaper set by a
// wallpaper setter. What the calendar and its dialogs look like is read back from the server.
namespace {

constexpr QSize kScreen(1280, 800);
// The calendar's place and size, as the settings file gives them.
constexpr QRect kPlace(200, 150, 800, 570);

const QByteArray kDeskTitle = QByteArrayLiteral("quandel");

// A wallpaper in which every pixel differs from its neighbours, so that a picture drawn a
// pixel off shows.
QRgb Pattern(int x, int y)
{
    return qRgb((x * 7) & 0xff, (y * 5) & 0xff, ((x + 2 * y) * 3) & 0xff);
}

int Luminance(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The calendar's regions for its place, as the program lays them out.
CalendarViewState Regions()
{
    CalendarViewState state;
    state.windowLeft = kPlace.left();
    state.windowTop = kPlace.top();
    state.windowWidth = kPlace.width();
    state.windowHeight = kPlace.height();
    LayoutNormalRegions(state);
    return state;
}

QPoint Centre(const RegionRect &r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

QRect ToRect(const RegionRect &r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

class TestDeskUnderWm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void tapsLeaveTheCalendarWhereItIs();
    void dragMovesTheCalendarAndSavesItsPlace();
    void titleRowOverTheWallpaper();
    void dialogsOfferNoMinimiseOrMaximise_data();
    void dialogsOfferNoMinimiseOrMaximise();

private:
    QProcessEnvironment Environment() const;
    // Starts the program in a directory of its own, placed at kPlace, and returns its window
    // once the window manager shows it there.
    std::optional<xcb_window_t> StartProgram();
    bool Pointer(const QStringList &actions);
    QByteArray Settings() const;
    QString ProgramDir() const { return m_programDir->path(); }
    bool TitleShowsTheWallpaper(xcb_window_t desk);

    XSession m_session;
    XClient *m_x = nullptr;
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_programDir;
    QString m_wallpaper;
    QProcess m_program;
    QProcess m_second;
    QProcess m_compositor;
    QString m_shown; // what the title box showed at the last look
};

QProcessEnvironment TestDeskUnderWm::Environment() const
{
    return ProgramEnvironment(QString::fromLatin1(m_session.Display()), m_home);
}

void TestDeskUnderWm::initTestCase()
{
    const QStringList missing = XSession::MissingPrograms()
        + Missing({QStringLiteral("xdotool"), QStringLiteral("hsetroot")});
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" missing (scripts/setup.sh installs them)")));
    QVERIFY(m_home.isValid());
    QVERIFY(MakeProgramHome(m_home));
    QString error;
    QVERIFY2(m_session.Start(kScreen, &error), qPrintable(error));
    m_x = &m_session.Client();

    QImage wallpaper(kScreen, QImage::Format_RGB32);
    for (int y = 0; y < kScreen.height(); ++y)
        for (int x = 0; x < kScreen.width(); ++x)
            wallpaper.setPixel(x, y, Pattern(x, y));
    m_wallpaper = m_home.filePath(QStringLiteral("wallpaper.png"));
    QVERIFY(wallpaper.save(m_wallpaper));
    QProcess setter;
    setter.setProcessEnvironment(Environment());
    setter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setter.setStandardOutputFile(QProcess::nullDevice());
    setter.start(QStandardPaths::findExecutable(QStringLiteral("hsetroot")),
                 {QStringLiteral("-center"), m_wallpaper});
    QVERIFY(setter.waitForFinished());
    QCOMPARE(setter.exitCode(), 0);
}

void TestDeskUnderWm::cleanupTestCase()
{
    Stop(m_second);
    Stop(m_program);
    Stop(m_compositor);
}

void TestDeskUnderWm::init()
{
    m_programDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_programDir->isValid());
}

void TestDeskUnderWm::cleanup()
{
    Pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    Stop(m_second);
    Stop(m_program);
    Stop(m_compositor);
}

std::optional<xcb_window_t> TestDeskUnderWm::StartProgram()
{
    const QString program = QDir(ProgramDir()).filePath(QStringLiteral("quandel"));
    if (!QFile::copy(QStringLiteral(QUANDEL_BINARY), program))
        return std::nullopt;
    QFile settings(QDir(ProgramDir()).filePath(QStringLiteral("SetInfo.ini")));
    if (!settings.open(QIODevice::WriteOnly))
        return std::nullopt;
    settings.write(QStringLiteral("[SizeInfo]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n")
                       .arg(kPlace.left())
                       .arg(kPlace.top())
                       .arg(kPlace.width())
                       .arg(kPlace.height())
                       .toLatin1());
    settings.close();

    // The pointer away from where the calendar comes up: nothing hovers.
    m_x->MovePointer(QPoint(5, kScreen.height() - 5));
    m_program.setProcessEnvironment(Environment());
    m_program.setWorkingDirectory(m_home.path());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(program, {});
    if (!m_program.waitForStarted())
        return std::nullopt;
    std::optional<xcb_window_t> desk;
    WaitFor([&] {
        const auto found = m_x->ClientsTitled(kDeskTitle);
        if (found.size() == 1 && m_x->WmState(found.front()) == 1
            && m_x->Origin(found.front()) == kPlace.topLeft())
            desk = found.front();
        return desk.has_value();
    });
    return desk;
}

// Runs xdotool with the actions given, in one go: a press and a release in one run come a
// fraction of a millisecond apart, as a touchpad tap sends them.
bool TestDeskUnderWm::Pointer(const QStringList &actions)
{
    QProcess tool;
    tool.setProcessEnvironment(Environment());
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")), actions);
    return tool.waitForFinished() && tool.exitCode() == 0;
}

QByteArray TestDeskUnderWm::Settings() const
{
    QFile file(QDir(ProgramDir()).filePath(QStringLiteral("SetInfo.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestDeskUnderWm::tapsLeaveTheCalendarWhereItIs()
{
    const std::optional<xcb_window_t> desk = StartProgram();
    QVERIFY(desk);
    const QPoint handle = kPlace.topLeft() + Centre(Regions().dragHandle);
    for (int tap = 1; tap <= 4; ++tap) {
        QVERIFY(Pointer({QStringLiteral("mousemove"), QString::number(handle.x()),
                         QString::number(handle.y()), QStringLiteral("sleep"),
                         QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1"),
                         QStringLiteral("mouseup"), QStringLiteral("1")}));
        // A window manager still moving the calendar would take it along now.
        QTest::qWait(300);
        QVERIFY(Pointer({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                         QStringLiteral("180"), QStringLiteral("120")}));
        m_x->Sync();
        QTest::qWait(200);
        QVERIFY2(m_x->Origin(*desk) == kPlace.topLeft(),
                 qPrintable(QStringLiteral("tap %1: the calendar followed the pointer").arg(tap)));
    }
    // Where it stayed is where it stands.
    QVERIFY(Settings().contains("Left=200\r\nTop=150\r\n"));
}

// Waits until the calendar's title box shows the wallpaper of where the calendar stands, with
// the month's name on it, darker than the wallpaper around it; m_shown says what it showed.
bool TestDeskUnderWm::TitleShowsTheWallpaper(xcb_window_t desk)
{
    const QRect title = ToRect(Regions().titleBox);
    const int area = title.width() * title.height();
    return WaitFor(
        [&] {
            const QPoint at = m_x->Origin(desk);
            const QImage held = m_x->Contents(desk);
            if (held.isNull()) {
                m_shown = QStringLiteral("nothing");
                return false;
            }
            int matching = 0;
            int lighter = 0;
            int dark = 0;
            for (int y = title.top(); y <= title.bottom(); ++y) {
                for (int x = title.left(); x <= title.right(); ++x) {
                    const QRgb got = held.pixel(x, y);
                    const QRgb wallpaper = Pattern(at.x() + x, at.y() + y);
                    if (Near(got, wallpaper, 3))
                        ++matching;
                    else if (Luminance(got) > Luminance(wallpaper) + 3)
                        ++lighter;
                    dark += Luminance(got) < 40;
                }
            }
            m_shown = QStringLiteral("%1 of %2 pixels the wallpaper, %3 lighter, %4 dark")
                          .arg(matching)
                          .arg(area)
                          .arg(lighter)
                          .arg(dark);
            return matching > area * 8 / 10 && lighter == 0 && dark > 100;
        },
        5000);
}

void TestDeskUnderWm::dragMovesTheCalendarAndSavesItsPlace()
{
    const std::optional<xcb_window_t> desk = StartProgram();
    QVERIFY(desk);
    const QPoint handle = kPlace.topLeft() + Centre(Regions().dragHandle);
    QVERIFY(Pointer({QStringLiteral("mousemove"), QString::number(handle.x()),
                     QString::number(handle.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                     QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                     QStringLiteral("0.1"), QStringLiteral("mousemove_relative"),
                     QStringLiteral("--"), QStringLiteral("4"), QStringLiteral("3"),
                     QStringLiteral("sleep"), QStringLiteral("0.1"),
                     QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                     QStringLiteral("116"), QStringLiteral("67"), QStringLiteral("sleep"),
                     QStringLiteral("0.1"), QStringLiteral("mousemove_relative"),
                     QStringLiteral("--"), QStringLiteral("120"), QStringLiteral("60")}));
    // The calendar went as far as the pointer, its first steps included, and shows the
    // wallpaper of where it is while the button is still held.
    const QPoint moved = kPlace.topLeft() + QPoint(240, 130);
    QPoint at;
    QVERIFY2(WaitFor([&] { return (at = m_x->Origin(*desk)) == moved; }, 5000),
             qPrintable(QStringLiteral("at %1, %2").arg(at.x()).arg(at.y())));
    QVERIFY2(TitleShowsTheWallpaper(*desk), qPrintable(m_shown));
    QVERIFY(Pointer({QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY2(WaitFor([&] { return Settings().contains("Left=440\r\nTop=280\r\n"); }, 5000),
             Settings().constData());
    // It stays where it was left.
    QVERIFY(Pointer({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                     QStringLiteral("-150"), QStringLiteral("-100")}));
    m_x->Sync();
    QTest::qWait(300);
    QCOMPARE(m_x->Origin(*desk), moved);
}

void TestDeskUnderWm::titleRowOverTheWallpaper()
{
    const std::optional<xcb_window_t> desk = StartProgram();
    QVERIFY(desk);
    // Without a compositing manager the title box shows the wallpaper, the month's name on it.
    QVERIFY2(TitleShowsTheWallpaper(*desk), qPrintable(m_shown));

    // With one, the calendar leaves the blending to it, as it always did: the title box keeps
    // its almost transparent pixels.
    if (!Missing({QStringLiteral("xcompmgr")}).isEmpty())
        QSKIP("xcompmgr is needed for the rest (scripts/setup.sh installs it)");
    m_compositor.setProcessEnvironment(Environment());
    QVERIFY(StartTied(m_compositor, QStringLiteral("xcompmgr"), {}));
    const QRect title = ToRect(Regions().titleBox);
    const int area = title.width() * title.height();
    int faint = 0;
    QVERIFY2(WaitFor(
                 [&] {
                     const QImage held = m_x->Contents(*desk);
                     faint = 0;
                     for (int y = title.top(); y <= title.bottom(); ++y)
                         for (int x = title.left(); x <= title.right(); ++x)
                             faint += qAlpha(held.pixel(x, y)) <= 2;
                     return faint > area * 8 / 10;
                 },
                 5000),
             qPrintable(QStringLiteral("%1 of %2 pixels almost transparent").arg(faint).arg(area)));
}

void TestDeskUnderWm::dialogsOfferNoMinimiseOrMaximise_data()
{
    QTest::addColumn<bool>("onHandle"); // the menu of the drag handle, else of a day
    QTest::addColumn<QString>("opened"); // the keys that choose from that menu
    QTest::addColumn<QByteArray>("title");

    QTest::newRow("the editor (增加提醒)")
        << false << QStringLiteral("Down Return") << QByteArray("增加提醒");
    QTest::newRow("the query dialog (查询)")
        << false << QStringLiteral("Down Down Return") << QByteArray("事件信息");
    QTest::newRow("the About box (关于)")
        << true << QStringLiteral("Down Down Down Down Down Down Return")
        << QByteArray("关于 quandel");
    QTest::newRow("a message box: the program started a second time")
        << false << QString() << kDeskTitle;
}

void TestDeskUnderWm::dialogsOfferNoMinimiseOrMaximise()
{
    QFETCH(bool, onHandle);
    QFETCH(QString, opened);
    QFETCH(QByteArray, title);
    const std::optional<xcb_window_t> desk = StartProgram();
    QVERIFY(desk);
    if (!opened.isEmpty()) {
        const QPoint at = kPlace.topLeft()
                          + (onHandle ? Centre(Regions().dragHandle) : Centre(DayCellRect(Regions(), 17)));
        const QStringList rightClick = {QStringLiteral("mousemove"), QString::number(at.x()),
                                        QString::number(at.y()), QStringLiteral("click"),
                                        QStringLiteral("3"), QStringLiteral("sleep"),
                                        QStringLiteral("0.5"), QStringLiteral("key")};
        QVERIFY(Pointer(rightClick + opened.split(QLatin1Char(' '))));
    } else {
        m_second.setProcessEnvironment(Environment());
        m_second.setProcessChannelMode(QProcess::ForwardedChannels);
        m_second.start(QDir(ProgramDir()).filePath(QStringLiteral("quandel")), {});
        QVERIFY(m_second.waitForStarted());
    }
    xcb_window_t dialog = 0;
    QVERIFY2(WaitFor([&] {
                 for (const xcb_window_t w : m_x->ClientsTitled(title))
                     if (w != *desk && m_x->WmState(w) == 1
                         && !m_x->Cardinals(w, "_NET_WM_ALLOWED_ACTIONS").empty())
                         dialog = w;
                 return dialog != 0;
             }),
             "the dialog did not come up");

    for (const char *action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                               "_NET_WM_ACTION_MAXIMIZE_VERT"})
        QVERIFY2(!m_x->HasAtom(dialog, "_NET_WM_ALLOWED_ACTIONS", action), action);
    QVERIFY(m_x->HasAtom(dialog, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE"));
    // Asked to minimise all the same, the dialog stays, and the calendar with it.
    m_x->AskToMinimise(dialog);
    QCOMPARE(m_x->WmState(dialog), 1u);
    QCOMPARE(m_x->WmState(*desk), 1u);

    QVERIFY(Pointer({QStringLiteral("key"), QStringLiteral("Escape")}));
    QVERIFY(WaitFor([&] {
        const auto listed = m_x->ClientsTitled(title);
        return std::find(listed.begin(), listed.end(), dialog) == listed.end();
    }));
    QCOMPARE(m_x->WmState(*desk), 1u);
}

QTEST_GUILESS_MAIN(TestDeskUnderWm)
#include "tst_deskunderwm.moc"
