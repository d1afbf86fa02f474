#pragma once

#include "tests/support/xsession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include <signal.h>

// A private session bus with dunst as the notification server on a private X server, for the
// tests of desktop notifications. What dunst shows is read with dunstctl, and its actions are
// invoked through dunst's own context menu, whose menu program is a script that picks the label
// it is told (Invoke). The bus can also start a notification server on demand, which only
// leaves a mark (Activated): nothing may ever start it. dunst drops a notification after a
// second unless the notification says otherwise.
namespace NotificationSupport {

using namespace XSessionSupport;

inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
inline constexpr int kServerTimeoutMs = 1000;

inline bool WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// What a pango markup text shows: without its tags, its entities read.
inline QString Shown(QString markup)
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

class NotificationSession
{
public:
    NotificationSession() = default;
    ~NotificationSession()
    {
        StopServer();
        m_x.reset();
        Stop(m_bus);
    }
    NotificationSession(const NotificationSession &) = delete;
    NotificationSession &operator=(const NotificationSession &) = delete;

    static QStringList MissingBusPrograms() { return Missing({QStringLiteral("dbus-daemon")}); }

    // Starts the bus and makes it the process's session bus (before anything of the process
    // uses the session bus, which it then keeps); then the X server for dunst where dunst can
    // run (NoServer says why not). False with error when the bus does not start.
    bool Start(QString *error)
    {
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkdir(QStringLiteral("services"))) {
            *error = QStringLiteral("no temporary directory");
            return false;
        }
        const bool written =
            WriteText(m_dir.filePath(QStringLiteral("services/notifications.service")),
                      "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/sh -c "
                      "'echo started > "
                          + QFile::encodeName(m_dir.filePath(QStringLiteral("activated")))
                          + "'\n")
            && WriteText(m_dir.filePath(QStringLiteral("bus.conf")),
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                         "1.0//EN\"\n"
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
                               "</busconfig>\n");
        if (!written) {
            *error = QStringLiteral("the bus's files could not be written");
            return false;
        }
        if (!StartTied(m_bus, QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")})) {
            *error = m_bus.errorString();
            return false;
        }
        QByteArray address;
        WaitFor([&] {
            address += m_bus.readAllStandardOutput();
            return address.endsWith('\n') || m_bus.state() != QProcess::Running;
        });
        if (!address.endsWith('\n')) {
            *error = QString::fromLocal8Bit(m_bus.readAllStandardError());
            return false;
        }
        m_address = QString::fromUtf8(address.trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        if (!QDBusConnection::sessionBus().isConnected()) {
            *error = QStringLiteral("no connection to the test's bus");
            return false;
        }

        const QStringList missing = XSession::MissingPrograms()
            + Missing({QStringLiteral("dunst"), QStringLiteral("dunstctl")});
        if (!missing.isEmpty()) {
            m_noServer = missing.join(QStringLiteral(", "))
                + QStringLiteral(" needed (scripts/setup.sh test installs them)");
        } else {
            m_x = std::make_unique<XSession>();
            QString xError;
            if (!m_x->Start(QSize(800, 600), &xError))
                m_noServer = QStringLiteral("no X server: ") + xError;
        }
        const QString picker = m_dir.filePath(QStringLiteral("pick.sh"));
        return WriteText(picker, "#!/bin/sh\ngrep -F -- \"$(cat '"
                                     + QFile::encodeName(m_dir.filePath(QStringLiteral("pick")))
                                     + "')\" | head -n 1\n")
            && QFile::setPermissions(picker,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && WriteText(m_dir.filePath(QStringLiteral("dunstrc")),
                         "[global]\n"
                         "    format = \"%s\\n%b\"\n"
                         "    markup = full\n"
                         "    history_length = 100\n"
                         "    dmenu = \""
                             + QFile::encodeName(picker)
                             + "\"\n"
                               "[urgency_low]\n    timeout = 1\n"
                               "[urgency_normal]\n    timeout = 1\n"
                               "[urgency_critical]\n    timeout = 1\n");
    }

    const QString &Address() const { return m_address; }
    QString DirPath(const QString &name) const { return m_dir.filePath(name); }
    // Why dunst cannot run here; empty when it can.
    const QString &NoServer() const { return m_noServer; }
    QProcess &Server() { return m_server; }

    bool StartServer(QString *error)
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

    void StopServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), SIGCONT); // a test that stopped it may have failed
        Stop(m_server);
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        WaitFor([&] { return !bus->isServiceRegistered(kService); });
    }

    // Runs dunstctl; false when it fails. Its output goes to output when given.
    bool Dunstctl(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess control;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        control.setProcessEnvironment(env);
        control.start(QStandardPaths::findExecutable(QStringLiteral("dunstctl")), arguments);
        if (!control.waitForFinished(10000) || control.exitStatus() != QProcess::NormalExit
            || control.exitCode() != 0)
            return false;
        if (output)
            *output = control.readAllStandardOutput();
        return true;
    }

    // How many notifications dunst shows ("displayed") or holds closed ("history"); -1 when
    // dunstctl fails.
    int Count(const char *which)
    {
        QByteArray output;
        if (!Dunstctl({QStringLiteral("count"), QString::fromLatin1(which)}, &output))
            return -1;
        bool ok = false;
        const int count = output.trimmed().toInt(&ok);
        return ok ? count : -1;
    }

    bool WaitForCounts(int displayed, int history)
    {
        return WaitFor(
            [&] { return Count("displayed") == displayed && Count("history") == history; });
    }

    // The notifications in dunst's history, by their summary: what each showed.
    QHash<QString, QString> History()
    {
        QHash<QString, QString> shown;
        QByteArray history;
        Dunstctl({QStringLiteral("history")}, &history);
        const QJsonArray data = QJsonDocument::fromJson(history)
                                    .object()
                                    .value(QStringLiteral("data"))
                                    .toArray()
                                    .at(0)
                                    .toArray();
        for (const QJsonValue &entry : data) {
            const QJsonObject fields = entry.toObject();
            shown.insert(
                fields.value(QStringLiteral("summary")).toObject().value(QStringLiteral("data")).toString(),
                Shown(fields.value(QStringLiteral("message")).toObject().value(QStringLiteral("data")).toString()));
        }
        return shown;
    }

    // Chooses the action labelled label on the newest notification dunst shows, as the user
    // does in its context menu.
    bool Invoke(const QString &label)
    {
        return WriteText(m_dir.filePath(QStringLiteral("pick")), label.toUtf8())
            && Dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    }

    bool Activated() const { return QFile::exists(m_dir.filePath(QStringLiteral("activated"))); }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
    std::unique_ptr<XSession> m_x;
    QString m_noServer;
    QProcess m_server;
};

} // namespace NotificationSupport
