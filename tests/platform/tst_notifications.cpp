#include "platform/notifications.h"
#include "tests/support/suiteguard.h"
#include "tests/support/xsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

#include <signal.h>

using namespace XSessionSupport;

Q_DECLARE_METATYPE(NotificationCloseReason)

// Desktop notifications on a private session bus started by the suite, with dunst as the
// notification server on a private X server: what dunst shows is read with dunstctl, and its
// actions are invoked through dunst's own context menu, whose menu program is a script of the
// suite's that picks the label it is told. The bus can also start a notification server on
// demand, which only leaves a mark: nothing may ever start it.
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// dunst drops a notification after a second unless the notification says otherwise.
constexpr int kServerTimeoutMs = 1000;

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

bool WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// What a pango markup text shows: without its tags, its entities read.
QString Shown(QString markup)
{
    markup.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    static const QRegularExpression entity(QStringLiteral("&(#x?[0-9a-fA-F]+|[a-z]+);"));
    QString shown;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        shown += markup.mid(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        if (name == QLatin1String("lt"))
            shown += QLatin1Char('<');
        else if (name == QLatin1String("gt"))
            shown += QLatin1Char('>');
        else if (name == QLatin1String("amp"))
            shown += QLatin1Char('&');
        else if (name == QLatin1String("quot"))
            shown += QLatin1Char('"');
        else if (name == QLatin1String("apos"))
            shown += QLatin1Char('\'');
        else if (name.startsWith(QLatin1String("#x")))
            shown += QChar(name.mid(2).toUInt(nullptr, 16));
        else if (name.startsWith(QLatin1Char('#')))
            shown += QChar(name.mid(1).toUInt());
        else
            shown += match.captured(0);
        at = match.capturedEnd();
    }
    return shown + markup.mid(at);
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
    bool StartServer(QString *error);
    void StopServer();
    // dunstctl's output, or a null array when it fails.
    QByteArray Dunstctl(const QStringList &arguments);
    int Count(const char *which);
    // The notifications in dunst's history, by their summary: what each showed.
    QHash<QString, QString> History();
    // Waits until dunst shows displayed notifications and holds history ones closed.
    bool WaitForCounts(int displayed, int history);
    bool Activated() const { return QFile::exists(m_dir.filePath(QStringLiteral("activated"))); }
    // Waits until a notification titled summary has been sent to the server and the server has
    // taken it in: the bus passed it on (the bus's monitor saw it), and the server answered a
    // call made after that, which it takes after everything the bus passed on before.
    bool WaitForTakenIn(const QString &summary);

    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
    QProcess m_monitor; // dbus-monitor of the Notify calls on the bus
    QByteArray m_monitored;
    std::unique_ptr<XSession> m_x;
    QString m_noServer; // why dunst cannot run here; empty when it can
    QProcess m_server;
};

void TestNotifications::initTestCase()
{
    m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    if (!Missing({QStringLiteral("dbus-daemon"), QStringLiteral("dbus-monitor")}).isEmpty())
        QSKIP("dbus-daemon and dbus-monitor are needed (scripts/setup.sh test installs them)");
    QVERIFY(m_dir.isValid());

    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("services")));
    QVERIFY(WriteText(m_dir.filePath(QStringLiteral("services/notifications.service")),
                      "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/sh -c "
                      "'echo started > "
                          + QFile::encodeName(m_dir.filePath(QStringLiteral("activated")))
                          + "'\n"));
    const QByteArray config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:dir="
        + QFile::encodeName(m_dir.path())
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <servicedir>"
        + QFile::encodeName(m_dir.filePath(QStringLiteral("services")))
        + "</servicedir>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
    const QString configFile = m_dir.filePath(QStringLiteral("bus.conf"));
    QVERIFY(WriteText(configFile, config));
    QVERIFY(StartTied(m_bus, QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + configFile, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")}));
    QByteArray address;
    QVERIFY(WaitFor([&] {
        address += m_bus.readAllStandardOutput();
        return address.endsWith('\n') || m_bus.state() != QProcess::Running;
    }));
    QVERIFY2(address.endsWith('\n'), m_bus.readAllStandardError().constData());
    m_address = QString::fromUtf8(address.trimmed());
    // Before anything of the suite's process uses the session bus, which it then keeps.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY(StartTied(m_monitor, QStringLiteral("dbus-monitor"),
                      {QStringLiteral("--address"), m_address,
                       QStringLiteral("type='method_call',interface='org.freedesktop.Notifications',"
                                      "member='Notify'")}));
    QVERIFY(WaitFor([&] { return m_monitor.readAllStandardOutput().contains("NameAcquired"); }));

    const QStringList missing =
        XSession::MissingPrograms() + Missing({QStringLiteral("dunst"), QStringLiteral("dunstctl")});
    if (!missing.isEmpty()) {
        m_noServer = missing.join(QStringLiteral(", "))
            + QStringLiteral(" needed (scripts/setup.sh test installs them)");
    } else {
        m_x = std::make_unique<XSession>();
        QString error;
        if (!m_x->Start(QSize(800, 600), &error))
            m_noServer = QStringLiteral("no X server: ") + error;
    }

    const QString picker = m_dir.filePath(QStringLiteral("pick.sh"));
    QVERIFY(WriteText(picker, "#!/bin/sh\ngrep -F -- \"$(cat '"
                                  + QFile::encodeName(m_dir.filePath(QStringLiteral("pick")))
                                  + "')\" | head -n 1\n"));
    QVERIFY(QFile::setPermissions(picker, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(WriteText(m_dir.filePath(QStringLiteral("dunstrc")),
                      "[global]\n"
                      "    format = \"%s\\n%b\"\n"
                      "    markup = full\n"
                      "    history_length = 100\n"
                      "    dmenu = \""
                          + QFile::encodeName(picker)
                          + "\"\n"
                            "[urgency_low]\n    timeout = 1\n"
                            "[urgency_normal]\n    timeout = 1\n"
                            "[urgency_critical]\n    timeout = 1\n"));

    g_previousHandler = qInstallMessageHandler(RecordMessage);
}

void TestNotifications::cleanupTestCase()
{
    if (g_previousHandler)
        qInstallMessageHandler(g_previousHandler);
    StopServer();
    m_x.reset();
    Stop(m_monitor);
    Stop(m_bus);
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
    StopServer();
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    QVERIFY(!Activated());
}

bool TestNotifications::StartServer(QString *error)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x->Display()));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    if (!StartTied(m_server, QStringLiteral("dunst"),
                   {QStringLiteral("-config"), m_dir.filePath(QStringLiteral("dunstrc"))})) {
        *error = m_server.errorString();
        return false;
    }
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!WaitFor([&] {
            return m_server.state() != QProcess::Running || bus->isServiceRegistered(kService);
        })
        || m_server.state() != QProcess::Running) {
        *error = QStringLiteral("dunst did not start: ") + QString::fromLocal8Bit(m_server.readAll());
        return false;
    }
    return true;
}

void TestNotifications::StopServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGCONT); // a test that stopped it may have failed
    Stop(m_server);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    WaitFor([&] { return !bus->isServiceRegistered(kService); });
}

QByteArray TestNotifications::Dunstctl(const QStringList &arguments)
{
    QProcess control;
    control.start(QStandardPaths::findExecutable(QStringLiteral("dunstctl")), arguments);
    if (!control.waitForFinished(10000) || control.exitStatus() != QProcess::NormalExit
        || control.exitCode() != 0)
        return {};
    return control.readAllStandardOutput();
}

int TestNotifications::Count(const char *which)
{
    bool ok = false;
    const int count = Dunstctl({QStringLiteral("count"), QString::fromLatin1(which)}).trimmed().toInt(&ok);
    return ok ? count : -1;
}

QHash<QString, QString> TestNotifications::History()
{
    QHash<QString, QString> shown;
    const QJsonArray data = QJsonDocument::fromJson(Dunstctl({QStringLiteral("history")}))
                                .object()
                                .value(QStringLiteral("data"))
                                .toArray()
                                .at(0)
                                .toArray();
    for (const QJsonValue &entry : data) {
        const QJsonObject fields = entry.toObject();
        shown.insert(fields.value(QStringLiteral("summary")).toObject().value(QStringLiteral("data")).toString(),
                     Shown(fields.value(QStringLiteral("message")).toObject().value(QStringLiteral("data")).toString()));
    }
    return shown;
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

bool TestNotifications::WaitForCounts(int displayed, int history)
{
    return WaitFor([&] { return Count("displayed") == displayed && Count("history") == history; });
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
    QVERIFY(!Activated());
    QCOMPARE(availability.count(), 0);
    QCOMPARE(closed.count(), 0);

    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    QVERIFY(WaitFor([&] { return availability.count() == 1; }));
    QCOMPARE(availability.takeFirst().at(0).toBool(), true);
    QVERIFY(notifications.IsAvailable());
    QVERIFY(WaitForCounts(1, 0));

    StopServer();
    QVERIFY(WaitFor([&] { return availability.count() == 1; }));
    QCOMPARE(availability.takeFirst().at(0).toBool(), false);
    QVERIFY(!notifications.IsAvailable());
    QCOMPARE(closed.count(), 0); // gone with its server, not closed

    QVERIFY2(StartServer(&error), qPrintable(error));
    QVERIFY(WaitFor([&] { return availability.count() == 1; }));
    QCOMPARE(availability.takeFirst().at(0).toBool(), true);
    QVERIFY(WaitForCounts(1, 0));
    QVERIFY(Dunstctl({QStringLiteral("close")}).data());
    QVERIFY(WaitForCounts(0, 1));
    QCOMPARE(History().value(QStringLiteral("开会")), QStringLiteral("开会\n三楼"));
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
    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    Notifications notifications;
    QSignalSpy closed(&notifications, &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));

    notifications.Show(QStringLiteral("42"), title, body, kActions);
    QVERIFY(WaitForCounts(1, 0));
    QTest::qWait(kServerTimeoutMs + 500);
    QCOMPARE(Count("displayed"), 1);

    QVERIFY(Dunstctl({QStringLiteral("close")}).data());
    QVERIFY(WaitForCounts(0, 1));
    QCOMPARE(History().value(title), title + QLatin1Char('\n') + body);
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
    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    Notifications notifications;
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));
    QTest::qWait(200); // its capabilities are in

    notifications.Show(QStringLiteral("5"), QStringLiteral("第一次"), QStringLiteral("旧内容"), kActions);
    if (waitForTheFirst)
        QVERIFY(WaitForCounts(1, 0));
    notifications.Show(QStringLiteral("5"), QStringLiteral("第二次"), QStringLiteral("新内容"), kActions);
    QVERIFY(WaitForTakenIn(QStringLiteral("第二次")));
    QCOMPARE(Count("displayed"), 1);
    QVERIFY(Dunstctl({QStringLiteral("close")}).data());
    QVERIFY(WaitForCounts(0, 1));
    QCOMPARE(History().keys(), QStringList{QStringLiteral("第二次")});
    QCOMPARE(History().value(QStringLiteral("第二次")), QStringLiteral("第二次\n新内容"));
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
    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    Notifications notifications;
    QSignalSpy invoked(&notifications, &Notifications::ActionInvoked);
    QSignalSpy closed(&notifications, &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));

    notifications.Show(QStringLiteral("9"), QStringLiteral("喝水"), QStringLiteral("一杯"), kActions);
    QVERIFY(WaitForCounts(1, 0));
    QVERIFY(WriteText(m_dir.filePath(QStringLiteral("pick")), label.toUtf8()));
    QVERIFY(Dunstctl({QStringLiteral("action"), QStringLiteral("0")}).data());
    QVERIFY(WaitFor([&] { return invoked.count() == 1; }));
    QCOMPARE(invoked.count(), 1);
    QCOMPARE(invoked.at(0).at(0).toString(), QStringLiteral("9"));
    QCOMPARE(invoked.at(0).at(1).toString(), expected);
    QTest::qWait(300);
    QCOMPARE(Count("displayed"), 1);

    notifications.Withdraw(QStringLiteral("9"));
    QVERIFY(WaitForCounts(0, 1));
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
    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    auto notifications = std::make_unique<Notifications>();
    QSignalSpy closed(notifications.get(), &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications->IsAvailable(); }));
    QTest::qWait(200); // its capabilities are in

    notifications->Show(QStringLiteral("3"), QStringLiteral("取快递"), QStringLiteral("门卫室"), kActions);
    if (when != 1)
        QVERIFY(WaitForCounts(1, 0));
    if (when == 2)
        notifications.reset();
    else
        notifications->Withdraw(QStringLiteral("3"));
    // Shown, then closed: in dunst's history and no longer displayed.
    QVERIFY(WaitForCounts(0, 1));
    QTest::qWait(300);
    QCOMPARE(closed.count(), 0);
}

// Signals of the protocol's names sent by another program on the bus, to everyone and to the
// suite's connection alone, for every id the server may have given, are not taken for the
// server's; the server's own still are.
void TestNotifications::forgedSignalsAreIgnored()
{
    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    Notifications notifications;
    QSignalSpy invoked(&notifications, &Notifications::ActionInvoked);
    QSignalSpy closed(&notifications, &Notifications::Closed);
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));
    notifications.Show(QStringLiteral("8"), QStringLiteral("吃药"), QStringLiteral("饭后"), kActions);
    QVERIFY(WaitForCounts(1, 0));

    {
        QDBusConnection forger = QDBusConnection::connectToBus(m_address, QStringLiteral("forger"));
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

    QVERIFY(WriteText(m_dir.filePath(QStringLiteral("pick")), "不再提醒"));
    QVERIFY(Dunstctl({QStringLiteral("action"), QStringLiteral("0")}).data());
    QVERIFY(WaitFor([&] { return invoked.count() == 1; }));
    QCOMPARE(invoked.at(0).at(0).toString(), QStringLiteral("8"));
    QCOMPARE(Count("displayed"), 1);
}

// A server that takes calls and answers none (stopped): every call returns at once, the
// events go on, and once it answers again its late answers are used: a notification
// withdrawn meanwhile is closed, one shown again meanwhile carries the last content.
void TestNotifications::serverThatDoesNotAnswer()
{
    if (!m_noServer.isEmpty())
        QSKIP(qPrintable(m_noServer));
    QString error;
    QVERIFY2(StartServer(&error), qPrintable(error));
    Notifications notifications;
    QVERIFY(WaitFor([&] { return notifications.IsAvailable(); }));
    QTest::qWait(200); // its capabilities are in

    QCOMPARE(::kill(pid_t(m_server.processId()), SIGSTOP), 0);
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

    QCOMPARE(::kill(pid_t(m_server.processId()), SIGCONT), 0);
    QVERIFY(WaitForTakenIn(QStringLiteral("新的")));
    QVERIFY(WaitForCounts(1, 1));
    QVERIFY(History().contains(QStringLiteral("撤回的")));
    notifications.Withdraw(QStringLiteral("1"));
    QVERIFY(WaitForCounts(0, 2));
    QCOMPARE(History().value(QStringLiteral("新的")), QStringLiteral("新的\n三"));
}

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
