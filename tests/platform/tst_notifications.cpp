#include "platform/notifications.h"
#include "tests/support/notificationserver.h"
#include "tests/support/suiteguard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <memory>
#include <optional>

#include <signal.h>

using namespace NotificationSupport;

Q_DECLARE_METATYPE(NotificationCloseReason)

// Desktop notifications on a private session bus started by the suite, with dunst as the
// notification server on a private X server (tests/support/notificationserver.h): what dunst
// shows is read with dunstctl, and its actions are invoked through dunst's own context menu. The
// bus can also start a notification server on demand, which only leaves a mark: nothing may
// ever start it.
namespace {

const QList<NotificationAction> kActions = {{QStringLiteral("snooze"), QStringLiteral("稍后提醒")},
                                             {QStringLiteral("stop"), QStringLiteral("不再提醒")}};

// Messages of the program under test; any is a failure.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void RecordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_messages << message;
    g_previousHandler(type, context, message);
}

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void followsTheServer();
    void showsWhatWasTyped_data();
    void showsWhatWasTyped();
    void showingAgainReplaces_data();
    void showingAgainReplaces();
    void actionsAnswerThroughTheServer_data();
    void actionsAnswerThroughTheServer();
    void withdrawRemovesIt_data();
    void withdrawRemovesIt();
    void forgedSignalsAreIgnored();
    void serverThatDoesNotAnswer();

private:
    // Waits until a notification titled summary has been sent to the server and the server has
    // taken it in: the bus passed it on (the bus's monitor saw it), and the server answered a
    // call made after that, which it takes after everything the bus passed on before.
    bool WaitForTakenIn(const QString &summary);

    std::optional<SuiteGuard> m_pinned;
    NotificationSession m_session;
    QProcess m_monitor; // dbus-monitor of the Notify calls on the bus
    QByteArray m_monitored;
};

void TestNotifications::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    if (!Missing({QStringLiteral("dbus-daemon"), QStringLiteral("dbus-monitor")}).isEmpty())
        QSKIP("dbus-daemon and dbus-monitor are needed (scripts/setup.sh test installs them)");
    QString error;
    QVERIFY2(m_session.Start(&error), qPrintable(error));
    QVERIFY(StartTied(m_monitor, QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--address"), m_session.Address(),
                       QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',"
                                      "member='Notify'")}));
    QVERIFY(WaitFor([&] { return m_monitor.readAllStandardOutput().contains("NameAcquired"); }));
    g_previousHandler = qInstallMessageHandler(RecordMessage);
}

void TestNotifications::cleanupTestCase()
{
    if (g_previousHandler)
        qInstallMessageHandler(g_previousHandler);
    m_session.StopServer();
    Stop(m_monitor);
    m_pinned.reset();
}

void TestNotifications::init()
{
    g_messages.clear();
    m_monitor.readAllStandardOutput();
    m_monitored.clear();
}

void TestNotifications::cleanup()
{
    m_session.StopServer();
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    QVERIFY(!m_session.Activated());
}

bool TestNotifications::WaitForTakenIn(const QString &summary)
{
    const QByteArray argument = "string \"" + summary.toUtf8() + '"';
    if (!WaitFor([&] {
            m_monitored += m_monitor.readAllStandardOutput();
            return m_monitored.contains(argument);
        }))
        return false;
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.dunstproject.cmd0"), QStringLiteral("Ping"));
    return QDBusConnection::sessionBus().call(ping).type() == QDBusMessage::ReplyMessage;
}

// No server at first, one that starts, ends and starts again: each is noticed, what was asked
// for before is shown once a server runs, and again on the next one; nothing starts a server.
void TestNotifications::followsTheServer()
{
    Notifications notifications;
    QSignalSpy availability(&notifications, &Notifications::AvailabilityChanged);
    QSignalSpy closed(&notifications, &Notifications::Closed);
    // The bus's answer to who owns the name comes in; nobody does.
    QTest::qWait(500);
    QVERIFY(!notifications.IsAvailable());
    QCOMPARE(availability.count(), 0);

    notifications.Show(QStringLiteral("1"), QStringLiteral("开会"), QStringLiteral("三楼"), kActions);
    QTest::qWait(500);
    QVERIFY(!m_session.Activated());
    QCOMPARE(availability.count(), 0);
    QCOMPARE(closed.count(), 0);

    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    QVERIFY(WaitFor([&] { return availability.count() == 1; }));
    QCOMPARE(availability.takeFirst().at(0).toBool(), true);
    QVERIFY(notifications.IsAvailable());
    QVERIFY(m_session.WaitForCounts(1, 0));

    m_session.StopServer();
    QVERIFY(WaitFor([&] { return availability.count() == 1; }));
    QCOMPARE(availability.takeFirst().at(0).toBool(), false);
    QVERIFY(!notifications.IsAvailable());
    QCOMPARE(closed.count(), 0); // gone with its server, not closed

    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    QVERIFY(WaitFor([&] { return availability.count() == 1; }));
    QCOMPARE(availability.takeFirst().at(0).toBool(), true);
    QVERIFY(m_session.WaitForCounts(1, 0));
    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().value(QStringLiteral("开会")), QStringLiteral("开会\n三楼"));
}

void TestNotifications::showsWhatWasTyped_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    QTest::newRow("Chinese text") << QStringLiteral("交报告") << QStringLiteral("下午三点前交给王经理");
    QTest::newRow("markup in the body") << QStringLiteral("标记")
                                        << QStringLiteral("<b>加粗</b> <i>斜体</i> <a href=\"x\">链接</a>");
    QTest::newRow("markup in the title") << QStringLiteral("<b>不加粗</b>") << QStringLiteral("正文");
    QTest::newRow("ampersands and comparisons")
        << QStringLiteral("R&D") << QStringLiteral("成本 < 100 & 利润 > 5");
    QTest::newRow("entities typed as text") << QStringLiteral("&amp;") << QStringLiteral("&lt;b&gt; &#65;");
    QTest::newRow("quotes") << QStringLiteral("\"引号\"") << QStringLiteral("他说：\"好\" 'ok'");
    QTest::newRow("a line break in the body") << QStringLiteral("两行") << QStringLiteral("第一行\n第二行");
}

// What dunst shows of a notification is the title and the body as typed, and it stays past
// dunst's own time-out until it is dismissed, which is told as Closed.
void TestNotifications::showsWhatWasTyped()
{
    QFETCH(QString, title);
    QFETCH(QString, body);
    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    Notifications notifications;
    QSignalSpy closed(&notifications, &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));

    notifications.Show(QStringLiteral("42"), title, body, kActions);
    QVERIFY(m_session.WaitForCounts(1, 0));
    QTest::qWait(kServerTimeoutMs + 500);
    QCOMPARE(m_session.Count("displayed"), 1);

    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().value(title), title + QLatin1Char('\n') + body);
    QVERIFY(WaitFor([&] { return closed.count() == 1; }));
    QCOMPARE(closed.at(0).at(0).toString(), QStringLiteral("42"));
    QCOMPARE(closed.at(0).at(1).value<NotificationCloseReason>(), NotificationCloseReason::Dismissed);
}

void TestNotifications::showingAgainReplaces_data()
{
    QTest::addColumn<bool>("waitForTheFirst");
    QTest::newRow("once the first is shown") << true;
    QTest::newRow("before the server answered the first") << false;
}

// Showing a key again replaces its notification: one notification, the last content.
void TestNotifications::showingAgainReplaces()
{
    QFETCH(bool, waitForTheFirst);
    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    Notifications notifications;
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));
    QTest::qWait(200); // its capabilities are in

    notifications.Show(QStringLiteral("5"), QStringLiteral("第一次"), QStringLiteral("旧内容"), kActions);
    if (waitForTheFirst)
        QVERIFY(m_session.WaitForCounts(1, 0));
    notifications.Show(QStringLiteral("5"), QStringLiteral("第二次"), QStringLiteral("新内容"), kActions);
    QVERIFY(WaitForTakenIn(QStringLiteral("第二次")));
    QCOMPARE(m_session.Count("displayed"), 1);
    QVERIFY(m_session.Dunstctl({QStringLiteral("close")}));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QCOMPARE(m_session.History().keys(), QStringList{QStringLiteral("第二次")});
    QCOMPARE(m_session.History().value(QStringLiteral("第二次")), QStringLiteral("第二次\n新内容"));
}

void TestNotifications::actionsAnswerThroughTheServer_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    QTest::newRow("稍后提醒") << QStringLiteral("稍后提醒") << QStringLiteral("snooze");
    QTest::newRow("不再提醒") << QStringLiteral("不再提醒") << QStringLiteral("stop");
}

// An action chosen on dunst comes back as ActionInvoked of the key; the notification stays
// until the caller withdraws it, and its close is then not told.
void TestNotifications::actionsAnswerThroughTheServer()
{
    QFETCH(QString, label);
    QFETCH(QString, expected);
    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    Notifications notifications;
    QSignalSpy invoked(&notifications, &Notifications::ActionInvoked);
    QSignalSpy closed(&notifications, &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));

    notifications.Show(QStringLiteral("9"), QStringLiteral("喝水"), QStringLiteral("一杯"), kActions);
    QVERIFY(m_session.WaitForCounts(1, 0));
    QVERIFY(m_session.Invoke(label));
    QVERIFY(WaitFor([&] { return invoked.count() == 1; }));
    QCOMPARE(invoked.count(), 1);
    QCOMPARE(invoked.at(0).at(0).toString(), QStringLiteral("9"));
    QCOMPARE(invoked.at(0).at(1).toString(), expected);
    QTest::qWait(300);
    QCOMPARE(m_session.Count("displayed"), 1);

    notifications.Withdraw(QStringLiteral("9"));
    QVERIFY(m_session.WaitForCounts(0, 1));
    QTest::qWait(300);
    QCOMPARE(closed.count(), 0);
}

void TestNotifications::withdrawRemovesIt_data()
{
    QTest::addColumn<int>("when");
    QTest::newRow("once it is shown") << 0;
    QTest::newRow("before the server answered") << 1;
    QTest::newRow("the program ends") << 2;
}

void TestNotifications::withdrawRemovesIt()
{
    QFETCH(int, when);
    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    auto notifications = std::make_unique<Notifications>();
    QSignalSpy closed(notifications.get(), &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications->IsAvailable(); }));
    QTest::qWait(200); // its capabilities are in

    notifications->Show(QStringLiteral("3"), QStringLiteral("取快递"), QStringLiteral("门卫室"), kActions);
    if (when != 1)
        QVERIFY(m_session.WaitForCounts(1, 0));
    if (when == 2)
        notifications.reset();
    else
        notifications->Withdraw(QStringLiteral("3"));
    // Shown, then closed: in dunst's history and no longer displayed.
    QVERIFY(m_session.WaitForCounts(0, 1));
    QTest::qWait(300);
    QCOMPARE(closed.count(), 0);
}

// Signals of the protocol's names sent by another program on the bus, to everyone and to the
// suite's connection alone, for every id the server may have given, are not taken for the
// server's; the server's own still are.
void TestNotifications::forgedSignalsAreIgnored()
{
    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    Notifications notifications;
    QSignalSpy invoked(&notifications, &Notifications::ActionInvoked);
    QSignalSpy closed(&notifications, &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));
    notifications.Show(QStringLiteral("8"), QStringLiteral("吃药"), QStringLiteral("饭后"), kActions);
    QVERIFY(m_session.WaitForCounts(1, 0));

    {
        QDBusConnection forger = QDBusConnection::connectToBus(m_session.Address(), QStringLiteral("forger"));
        QVERIFY(forger.isConnected());
        const QString us = QDBusConnection::sessionBus().baseService();
        for (uint id = 0; id <= 20; ++id) {
            for (const QString &to : {QString(), us}) {
                QDBusMessage action = to.isEmpty()
                    ? QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"))
                    : QDBusMessage::createTargetedSignal(to, kPath, kService,
                                                         QStringLiteral("ActionInvoked"));
                action << id << QStringLiteral("stop");
                QVERIFY(forger.send(action));
                QDBusMessage close = to.isEmpty()
                    ? QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"))
                    : QDBusMessage::createTargetedSignal(to, kPath, kService,
                                                         QStringLiteral("NotificationClosed"));
                close << id << 2u;
                QVERIFY(forger.send(close));
            }
        }
        // Answered only once the bus has passed on everything sent before.
        QVERIFY(forger.interface()->isServiceRegistered(kService));
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
        QTest::qWait(300);
        QDBusConnection::disconnectFromBus(QStringLiteral("forger"));
    }
    QCOMPARE(invoked.count(), 0);
    QCOMPARE(closed.count(), 0);

    QVERIFY(m_session.Invoke(QStringLiteral("不再提醒")));
    QVERIFY(WaitFor([&] { return invoked.count() == 1; }));
    QCOMPARE(invoked.at(0).at(0).toString(), QStringLiteral("8"));
    QCOMPARE(m_session.Count("displayed"), 1);
}

// A server that takes calls and answers none (stopped): every call returns at once, the
// events go on, and once it answers again its late answers are used: a notification
// withdrawn meanwhile is closed, one shown again meanwhile carries the last content.
void TestNotifications::serverThatDoesNotAnswer()
{
    if (!m_session.NoServer().isEmpty())
        QSKIP(qPrintable(m_session.NoServer()));
    QString error;
    QVERIFY2(m_session.StartServer(&error), qPrintable(error));
    Notifications notifications;
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));
    QTest::qWait(200); // its capabilities are in

    QCOMPARE(::kill(pid_t(m_session.Server().processId()), SIGSTOP), 0);
    QElapsedTimer calls;
    calls.start();
    notifications.Show(QStringLiteral("1"), QStringLiteral("旧的"), QStringLiteral("一"), kActions);
    notifications.Show(QStringLiteral("2"), QStringLiteral("撤回的"), QStringLiteral("二"), kActions);
    notifications.Withdraw(QStringLiteral("2"));
    notifications.Show(QStringLiteral("1"), QStringLiteral("新的"), QStringLiteral("三"), kActions);
    // A call that waited for the stopped server would not have returned at all.
    QVERIFY(calls.elapsed() < kWaitMs);
    bool timerRan = false;
    QTimer::singleShot(0, this, [&] { timerRan = true; });
    QTest::qWait(500);
    QVERIFY(timerRan);

    QCOMPARE(::kill(pid_t(m_session.Server().processId()), SIGCONT), 0);
    QVERIFY(WaitForTakenIn(QStringLiteral("新的")));
    QVERIFY(m_session.WaitForCounts(1, 1));
    QVERIFY(m_session.History().contains(QStringLiteral("撤回的")));
    notifications.Withdraw(QStringLiteral("1"));
    QVERIFY(m_session.WaitForCounts(0, 2));
    QCOMPARE(m_session.History().value(QStringLiteral("新的")), QStringLiteral("新的\n三"));
}

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
