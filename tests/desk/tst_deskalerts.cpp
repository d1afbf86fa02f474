#include "alerts/cshowinfodlg.h"
#include "alerts/popupboard.h"
#include "desk/deskcommands.h"
#include "desk/deskmenus.h"
#include "desk/zoravorurav.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "store/planstatements.h"
#include "tests/support/notificationserver.h"
#include "tests/support/soundserver.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The desk window's alert options, 提示音 and 桌面通知 in the drag handle's menu, kept in a real
// SetInfo.ini: the sound heard on a PulseAudio server of the test's own (soundserver.h) once for
// each popup that opens or comes back from a snooze, and the popups mirrored on dunst on a
// private session bus (notificationserver.h).
namespace {

TimeValue At(int hour, int minute, int second)
{
    return *LocalToTime({2024, 3, 15, hour, minute, second});
}

QPoint Centre(const RegionRect &r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A data directory with a store and SetInfo.ini, and a desk window over it whose clock, cursor,
// screen and auto-start directory belong to the test; it is 2024-03-15 10:00:00.
struct DeskFixture
{
    QTemporaryDir dir;
    TestStore store{dir.path()};
    DeskEnvironment env;
    TimeValue now = At(10, 0, 0);
    std::unique_ptr<ZoravoruRav> desk;

    DeskFixture()
    {
        env.clock = [this] { return now; };
        env.cursorPos = [] { return QPoint(-500, -500); };
        env.screen = [] { return ScreenAreas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}; };
        env.programPath = QStringLiteral("/opt/quandel/quandel");
        env.autoStartDir = dir.filePath(QStringLiteral("autostart"));
        env.trayIcon = false;
    }

    QString SettingsPath() const { return dir.filePath(QStringLiteral("SetInfo.ini")); }
    QByteArray Settings() const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteSettings(const QByteArray &text)
    {
        QFile file(SettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A reminder written behind the desk's back, and the list reloaded, as another program's
    // row is seen.
    void Add(const QString &title, TimeValue begin, TimeValue end)
    {
        store.Add(title, QString(), FormatTime(begin), FormatTime(end));
        if (desk)
            desk->Store().Reload();
    }

    ZoravoruRav &Start()
    {
        desk = std::make_unique<ZoravoruRav>(store.store, dir.path(), env);
        desk->Initialise();
        return *desk;
    }

    // Right-clicks the drag handle and chooses the entry named text; its tick as the menu
    // showed it, nothing when it is not a checkable entry of the menu.
    std::optional<bool> Choose(const QString &text, bool choose = true)
    {
        std::optional<bool> ticked;
        desk->SetMenuRunner([&](QMenu &menu, QPoint) {
            for (const QAction *action : menu.actions())
                if (action->text() == text && action->isCheckable()) {
                    ticked = action->isChecked();
                    return choose ? CommandOf(action) : 0;
                }
            return 0;
        });
        QTest::mousePress(desk.get(), Qt::RightButton, {}, Centre(desk->ViewState().dragHandle));
        return ticked;
    }
};

void Snooze(CShowInfodlg &popup)
{
    QTest::mouseClick(popup.findChild<QPushButton *>(QString::number(CShowInfodlg::IDC_CONFIRM)),
                      Qt::LeftButton);
}

} // namespace

class TestDeskAlerts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void optionsToggleAndPersist_data();
    void optionsToggleAndPersist();
    void silentWithoutASoundServer();
    void soundOncePerPopupThatComesUp();
    void trayMenuAnswersAllWhilePopupsShow_data();
    void trayMenuAnswersAllWhilePopupsShow();
    void snoozesOnTheSystemsClocksUnlessTheClockIsATests();
    void notificationsFromTheSettingsAtStart();

private:
    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_soundDir;
    std::optional<NotificationSupport::NotificationSession> m_session;
    QString m_noBus;
};

void TestDeskAlerts::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    QVERIFY(m_soundDir.isValid());
    // Nothing of the machine's own sound server or session is reached.
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_soundDir.filePath(QStringLiteral("none"))));
    qputenv("PULSE_COOKIE", QFile::encodeName(m_soundDir.filePath(QStringLiteral("cookie"))));
    if (!NotificationSupport::NotificationSession::MissingBusPrograms().isEmpty()) {
        m_noBus = QStringLiteral("dbus-daemon is needed (scripts/setup.sh test installs it)");
        return;
    }
    m_session.emplace();
    QString error;
    QVERIFY2(m_session->Start(&error), qPrintable(error));
}

void TestDeskAlerts::cleanupTestCase()
{
    m_session.reset();
    m_pinned.reset();
}

void TestDeskAlerts::optionsToggleAndPersist_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<bool>("byDefault");
    QTest::newRow("提示音, on until turned off") << QStringLiteral("提示音") << QByteArray("Sound") << true;
    QTest::newRow("桌面通知, off until turned on") << QStringLiteral("桌面通知") << QByteArray("Notify") << false;
}

// Each entry is checkable in the drag handle's menu, ticked as the option stands; choosing it
// turns the option over and writes it to section "Alerts", which the next start reads.
void TestDeskAlerts::optionsToggleAndPersist()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, key);
    QFETCH(bool, byDefault);
    DeskFixture f;
    f.WriteSettings("[Lunar]\r\nShow=0\r\n");
    ZoravoruRav &desk = f.Start();
    const auto isOn = [&] {
        return key == "Sound" ? f.desk->IsAlertSoundOn() : f.desk->IsNotifying();
    };
    QCOMPARE(isOn(), byDefault);
    QCOMPARE(f.Settings(), QByteArray("[Lunar]\r\nShow=0\r\n")); // nothing written at start

    QCOMPARE(f.Choose(entry), std::optional(byDefault));
    QCOMPARE(isOn(), !byDefault);
    const QByteArray written = "[Lunar]\r\nShow=0\r\n[Alerts]\r\n" + key + '=';
    QCOMPARE(f.Settings(), written + (byDefault ? '0' : '1') + "\r\n");
    QCOMPARE(desk.IsLunarShown(), false);

    f.desk.reset();
    f.Start();
    QCOMPARE(isOn(), !byDefault);
    QCOMPARE(f.Choose(entry), std::optional(!byDefault));
    QCOMPARE(isOn(), byDefault);
    QCOMPARE(f.Settings(), written + (byDefault ? '1' : '0') + "\r\n");
    f.desk.reset();
    f.Start();
    QCOMPARE(f.Choose(entry, false), std::optional(byDefault));
}

// Without a sound server a popup opens as before: nothing is said, no box is shown.
namespace {

QStringList TrayEntries(ZoravoruRav &desk)
{
    QStringList texts;
    for (const QAction *action : desk.Tray().Menu().actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

} // namespace

void TestDeskAlerts::trayMenuAnswersAllWhilePopupsShow_data()
{
    QTest::addColumn<int>("due");
    QTest::newRow("two due: popups of their own") << 2;
    QTest::newRow("twelve due: the summary") << 12;
}

// 全部稍后提醒 and 全部不再提醒 head the tray menu exactly while a popup shows, and answer every
// popup that shows; the menu is 关于, 退出 otherwise.
void TestDeskAlerts::trayMenuAnswersAllWhilePopupsShow()
{
    QFETCH(int, due);
    const QStringList plain = {QStringLiteral("关于"), QStringLiteral("退出")};
    const QStringList answering = QStringList{QStringLiteral("全部稍后提醒"),
                                              QStringLiteral("全部不再提醒")}
        + plain;

    DeskFixture f;
    ZoravoruRav &quiet = f.Start();
    QCOMPARE(TrayEntries(quiet), plain);
    f.desk.reset();

    for (int i = 0; i < due; ++i)
        f.store.Add(QStringLiteral("提醒%1").arg(i), QString(), FormatTime(At(9, 0, i)),
                    FormatTime(At(11, 0, 0)));
    ZoravoruRav &desk = f.Start();
    QCOMPARE(int(desk.Popups().Popups().size()), due);
    QCOMPARE(desk.Popups().IsSummaryShown(), due > 5);
    QCOMPARE(TrayEntries(desk), answering);

    // Parked for the full view they still show.
    desk.ViewState().fullView = true;
    desk.Popups().PlacePopups();
    QCOMPARE(TrayEntries(desk), answering);
    desk.ViewState().fullView = false;
    desk.Popups().PlacePopups();

    desk.OnCommand(ID_SNOOZE_ALL);
    for (const auto &popup : desk.Popups().Popups())
        QCOMPARE(popup->m_bShow, 0);
    QCOMPARE(TrayEntries(desk), plain);

    f.now += 5 * 60;
    QTRY_COMPARE_WITH_TIMEOUT(TrayEntries(desk), answering, 3000);
    const int loads = f.store.reloads;
    desk.OnCommand(ID_STOP_ALL);
    QCOMPARE(f.store.reloads, loads + 1);
    for (const DbRow &row : f.store.db.Query(QStringLiteral("select IsValid from TPlan")))
        QCOMPARE(row.Text(QStringLiteral("IsValid")), QStringLiteral("0"));
    f.now += 1;
    desk.Tick();
    QVERIFY(desk.Popups().Popups().empty());
    QCOMPARE(TrayEntries(desk), plain);
}

// The system's clock: snoozes go by the clock that counts through a suspend. A clock of the
// test's own: every clock follows it, so that its snoozes end as it moves on.
void TestDeskAlerts::snoozesOnTheSystemsClocksUnlessTheClockIsATests()
{
    DeskFixture own;
    QCOMPARE(own.Start().Popups().Clocks().elapsedMs, own.now * 1000);

    DeskFixture system;
    system.env.clock = CurrentTime;
    const ClockReading clocks = system.Start().Popups().Clocks();
    QVERIFY(qAbs(clocks.elapsedMs - ReadSystemClocks().elapsedMs) < 1000);
    QVERIFY(qAbs(clocks.wallMs - ReadSystemClocks().wallMs) < 1000);
}

void TestDeskAlerts::silentWithoutASoundServer()
{
    Messages::Recorder recorder;
    DeskFixture f;
    f.Add(QStringLiteral("开会"), At(9, 0, 0), At(11, 0, 0));
    ZoravoruRav &desk = f.Start();
    QVERIFY(desk.IsAlertSoundOn());
    QCOMPARE(desk.Popups().Popups().size(), size_t(1));
    QTest::qWait(500);
    f.now += 1;
    desk.Tick();
    QCOMPARE(recorder.Messages().size(), size_t(0));
}

// Heard when a popup opens, at start and at a tick, and when a snooze ends; not when popups are
// only placed again (the full view and back, a tick with nothing new) or snoozed; not at all
// once 提示音 is off, which the next start reads.
void TestDeskAlerts::soundOncePerPopupThatComesUp()
{
    using namespace SoundSupport;
    const QStringList missing = SoundServer::MissingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" needed (scripts/setup.sh test installs them)")));
    SoundServer server(m_soundDir.path());
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    qputenv("PULSE_SERVER", server.Address().toUtf8());

    DeskFixture f;
    f.Add(QStringLiteral("开会"), At(9, 0, 0), At(11, 0, 0));
    ZoravoruRav &desk = f.Start();
    qsizetype end = 0;
    QVERIFY2(server.NextSound(0, &end), "no sound for the popup opened at start");

    QTest::mouseClick(&desk, Qt::LeftButton, {}, Centre(desk.ViewState().fullViewButton));
    QVERIFY(desk.ViewState().fullView);
    QTest::mouseClick(&desk, Qt::LeftButton, {}, Centre(desk.ViewState().restoreButton));
    QVERIFY(!desk.ViewState().fullView);
    f.now += 1;
    desk.Tick();
    QVERIFY2(server.SilentFor(end, 1500, &end), "a popup placed again sounded");

    f.Add(QStringLiteral("取快递"), At(10, 0, 5), At(11, 0, 0));
    f.now = At(10, 0, 5);
    desk.Tick();
    QCOMPARE(desk.Popups().Popups().size(), size_t(2));
    QVERIFY2(server.NextSound(end, &end), "no sound for the popup a tick opened");

    CShowInfodlg &first = *desk.Popups().Popups().at(0);
    Snooze(first);
    QCOMPARE(first.m_bShow, 0);
    QVERIFY2(server.SilentFor(end, 1500, &end), "a snooze sounded");
    f.now += 5 * 60;
    QVERIFY2(server.NextSound(end, &end), "no sound when the snooze ended");
    QCOMPARE(first.m_bShow, 1);

    QCOMPARE(f.Choose(QStringLiteral("提示音")), std::optional(true));
    f.Add(QStringLiteral("喝水"), At(10, 5, 10), At(11, 0, 0));
    f.now = At(10, 5, 10);
    desk.Tick();
    QCOMPARE(desk.Popups().Popups().size(), size_t(3));
    QVERIFY2(server.SilentFor(end, 2000, &end), "a popup sounded with 提示音 off");

    f.desk.reset();
    ZoravoruRav &again = f.Start();
    QVERIFY(!again.IsAlertSoundOn());
    QCOMPARE(again.Popups().Popups().size(), size_t(3));
    QVERIFY2(server.SilentFor(end, 2000, &end), "popups at start sounded with 提示音 off");
}

// 桌面通知 on in SetInfo.ini: the popup due at start shows on dunst, and its 不再提醒 stops the
// reminder in the store; the next tick closes the popup. The entry withdraws and brings back the
// notification of a popup that shows.
void TestDeskAlerts::notificationsFromTheSettingsAtStart()
{
    if (!m_noBus.isEmpty())
        QSKIP(qPrintable(m_noBus));
    if (!m_session->NoServer().isEmpty())
        QSKIP(qPrintable(m_session->NoServer()));
    QString error;
    QVERIFY2(m_session->StartServer(&error), qPrintable(error));
    DeskFixture f;
    f.WriteSettings("[Alerts]\r\nNotify=1\r\n");
    f.Add(QStringLiteral("交报告"), At(9, 0, 0), At(11, 0, 0));
    ZoravoruRav &desk = f.Start();
    QVERIFY(desk.IsNotifying());
    QCOMPARE(desk.Popups().Popups().size(), size_t(1));
    QVERIFY(m_session->WaitForCounts(1, 0));
    // Turned off, it is withdrawn; turned on again, the popup that shows is mirrored at once.
    QCOMPARE(f.Choose(QStringLiteral("桌面通知")), std::optional(true));
    QVERIFY(m_session->WaitForCounts(0, 1));
    QCOMPARE(f.Choose(QStringLiteral("桌面通知")), std::optional(false));
    QVERIFY(m_session->WaitForCounts(1, 1));

    QVERIFY(m_session->Invoke(QStringLiteral("不再提醒")));
    const auto isValid = [&] {
        return f.store.db.Query(QStringLiteral("select IsValid from TPlan")).front().Text(QStringLiteral("IsValid"));
    };
    QVERIFY(NotificationSupport::WaitFor([&] { return isValid() == QLatin1String("0"); }));
    QVERIFY(m_session->WaitForCounts(0, 2));
    f.now += 1;
    desk.Tick();
    QVERIFY(desk.Popups().Popups().empty());
    m_session->StopServer();
}

QTEST_MAIN(TestDeskAlerts)
#include "tst_deskalerts.moc"
