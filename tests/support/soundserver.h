#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>

// A PulseAudio server of the test's own, for the tests of the alert sound: its only sink is a
// null sink, and what reaches the sink is recorded from its monitor and measured.
namespace SoundSupport {

inline constexpr int kWaitMs = 15000;
// The recording's rate: enough to tell sound from silence and one sound from two.
inline constexpr int kRate = 8000;

template <typename Check>
bool WaitFor(Check check, int ms = kWaitMs)
{
    const QDeadlineTimer deadline(ms);
    while (!check()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Starts a process that the kernel ends with the test's process, however that ends.
inline bool StartTied(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(program, arguments);
    return process.waitForStarted();
}

inline void Stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The environment of the test's sound server and of the program that plays on it: a home and a
// runtime directory of their own, no session bus and no display, so that nothing of the
// machine's own session is touched.
inline QProcessEnvironment SoundEnvironment(const QString &dir, const QString &server)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir);
    env.insert(QStringLiteral("PULSE_SERVER"), server);
    return env;
}

// A PulseAudio server with one null sink, and a recorder of what the sink plays.
class SoundServer
{
public:
    explicit SoundServer(const QString &dir) : m_dir(dir) {}
    ~SoundServer()
    {
        Stop(m_recorder);
        Stop(m_server);
    }

    static QStringList MissingPrograms()
    {
        QStringList missing;
        for (const char *program : {"pulseaudio", "parec", "pactl"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                missing << QString::fromLatin1(program);
        return missing;
    }

    QString Address() const { return QStringLiteral("unix:") + m_dir + QStringLiteral("/native"); }
    QProcessEnvironment Environment() const { return SoundEnvironment(m_dir, Address()); }

    // Starts the server and the recorder, and returns once both run. On failure, error says
    // why.
    bool Start(QString *error)
    {
        m_server.setProcessEnvironment(Environment());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList arguments = {
            QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
            QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
            QStringLiteral("--load=module-null-sink sink_name=quiet"),
            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + m_dir
                + QStringLiteral("/native")};
        if (!StartTied(m_server, QStandardPaths::findExecutable(QStringLiteral("pulseaudio")),
                       arguments)) {
            *error = m_server.errorString();
            return false;
        }
        const bool answers = WaitFor([this] {
            if (m_server.state() != QProcess::Running)
                return true;
            QProcess info;
            info.setProcessEnvironment(Environment());
            info.start(QStandardPaths::findExecutable(QStringLiteral("pactl")),
                       {QStringLiteral("info")});
            return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit
                && info.exitCode() == 0;
        });
        if (!answers || m_server.state() != QProcess::Running) {
            *error = QStringLiteral("pulseaudio did not start: ")
                + QString::fromLocal8Bit(m_server.readAll());
            return false;
        }
        m_recorder.setProcessEnvironment(Environment());
        m_samples.clear();
        if (!StartTied(m_recorder, QStandardPaths::findExecutable(QStringLiteral("parec")),
                       {QStringLiteral("--device=quiet.monitor"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                        QStringLiteral("--rate=%1").arg(kRate),
                        QStringLiteral("--latency-msec=20")})) {
            *error = m_recorder.errorString();
            return false;
        }
        // Silence comes in once the recorder reads the monitor.
        if (!WaitFor([this] { return Record() > kRate / 10; })) {
            *error = QStringLiteral("nothing recorded from the null sink's monitor");
            return false;
        }
        return true;
    }

    void StopServer()
    {
        Stop(m_recorder);
        Stop(m_server);
    }

    // Takes in what was recorded; the number of samples so far.
    qsizetype Record()
    {
        m_samples += m_recorder.readAllStandardOutput();
        return m_samples.size() / 2;
    }

    // The energy (the sum of the squared samples) of the next sound recorded from sample from
    // on: it starts with the first sample that is not silence and ends where a second of
    // silence follows. Nothing when no sound comes within the wait; *end is the sample after it.
    std::optional<double> NextSound(qsizetype from, qsizetype *end)
    {
        std::optional<qsizetype> first;
        qsizetype last = 0;
        double energy = 0;
        qsizetype scanned = from;
        const bool ended = WaitFor([&] {
            const qsizetype count = Record();
            const auto *samples = reinterpret_cast<const qint16 *>(m_samples.constData());
            for (; scanned < count; ++scanned) {
                const double sample = samples[scanned];
                if (sample == 0)
                    continue;
                if (!first)
                    first = scanned;
                last = scanned;
                energy += sample * sample;
            }
            return first && count - last > kRate;
        });
        if (!ended)
            return std::nullopt;
        *end = last + 1;
        return energy;
    }

    // Whether nothing but silence is recorded from sample from on for ms milliseconds; *end is
    // the sample after what was looked at.
    bool SilentFor(qsizetype from, int ms, qsizetype *end)
    {
        QTest::qWait(ms);
        const qsizetype count = Record();
        const auto *samples = reinterpret_cast<const qint16 *>(m_samples.constData());
        *end = std::max(from, count);
        return std::all_of(samples + std::min(from, count), samples + count,
                           [](qint16 sample) { return sample == 0; });
    }

private:
    QString m_dir;
    QProcess m_server;
    QProcess m_recorder;
    QByteArray m_samples;
};

} // namespace SoundSupport
