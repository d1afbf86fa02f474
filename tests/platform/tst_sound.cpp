#include "tests/support/soundserver.h"
#include "tests/support/suiteguard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The alert sound as a program that plays it shows it: a child process that calls
// PlayAlertSound when told, on a machine without a sound server, with one that never answers,
// and with a PulseAudio server of the test's own whose only sink is a null sink: what reaches
// that sink is recorded from its monitor and measured.
using namespace SoundSupport;

namespace {

// A Unix socket that takes connections (the kernel completes them up to its backlog) and never
// reads or answers, as a stopped server's socket does.
class MuteSocket
{
public:
    ~MuteSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool Listen(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof(address.sun_path))
            return false;
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return m_fd >= 0
            && ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0
            && ::listen(m_fd, 16) == 0;
    }

private:
    int m_fd = -1;
};

// The program that plays the sound.
class Player
{
public:
    ~Player() { Stop(m_process); }

    bool Start(const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        return StartTied(m_process, QStringLiteral(QUANDEL_SOUND_CHILD), {});
    }

    // Asks for the sound; true once the call has returned.
    bool Play()
    {
        m_process.write("play\n");
        return WaitFor([this] {
            m_output += m_process.readAllStandardOutput();
            const bool played = m_output.contains("played\n");
            if (played)
                m_output.remove(0, m_output.indexOf("played\n") + 7);
            return played;
        });
    }

    // Asks it to end; true once it has, with exit code 0.
    bool Quit(int ms)
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(ms) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    QByteArray Errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void silentWithoutASoundServer_data();
    void silentWithoutASoundServer();
    void callsTogetherSoundOnce_data();
    void callsTogetherSoundOnce();
    void heardAgainAfterTheServerRestarts();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestSound::silentWithoutASoundServer_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("nothing at the server's address") << false;
    // Opening a connection to a server that never answers waits half a minute before it gives
    // up.
    QTest::newRow("a server that never answers") << true;
}

void TestSound::silentWithoutASoundServer()
{
    QFETCH(bool, listening);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MuteSocket mute;
    const QString socket = dir.filePath(QStringLiteral("native"));
    if (listening)
        QVERIFY(mute.Listen(socket));
    Player player;
    QVERIFY(player.Start(SoundEnvironment(dir.path(), QStringLiteral("unix:") + socket)));

    // Each call returns at once, the second while the first still waits for the server.
    QVERIFY(player.Play());
    QTest::qWait(500);
    QVERIFY(player.Play());
    QTest::qWait(500);
    // The program ends without waiting for the sound's thread.
    QVERIFY(player.Quit(5000));
    QCOMPARE(player.Errors(), QByteArray());
}

void TestSound::callsTogetherSoundOnce_data()
{
    QTest::addColumn<QList<int>>("pauses"); // before each call after the first, ms
    QTest::newRow("a single call, from the server's cache") << QList<int>{};
    QTest::newRow("a second call while the sound plays") << QList<int>{300};
    QTest::newRow("three calls at once, as popups opening together") << QList<int>{0, 0};
}

void TestSound::callsTogetherSoundOnce()
{
    QFETCH(QList<int>, pauses);

    const QStringList missing = SoundServer::MissingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" needed (scripts/setup.sh test installs them)")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SoundServer server(dir.path());
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    Player player;
    QVERIFY(player.Start(server.Environment()));

    // The first sound heard is the measure of one.
    QVERIFY(player.Play());
    qsizetype end = 0;
    const std::optional<double> one = server.NextSound(0, &end);
    QVERIFY2(one, "no sound reached the sink");

    QVERIFY(player.Play());
    for (const int pause : pauses) {
        QTest::qWait(pause);
        QVERIFY(player.Play());
    }
    const std::optional<double> heard = server.NextSound(end, &end);
    QVERIFY(heard);
    const double ratio = *heard / *one;
    // Two sounds over each other carry twice the energy at least.
    QVERIFY2(ratio > 0.7 && ratio < 1.4, qPrintable(QStringLiteral("%1 sounds' energy").arg(ratio)));
    QVERIFY(player.Quit(5000));
    QCOMPARE(player.Errors(), QByteArray());
}

void TestSound::heardAgainAfterTheServerRestarts()
{
    const QStringList missing = SoundServer::MissingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(missing.join(QStringLiteral(", "))
                         + QStringLiteral(" needed (scripts/setup.sh test installs them)")));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SoundServer server(dir.path());
    QString error;
    QVERIFY2(server.Start(&error), qPrintable(error));
    Player player;
    QVERIFY(player.Start(server.Environment()));
    QVERIFY(player.Play());
    qsizetype end = 0;
    QVERIFY(server.NextSound(0, &end));

    // The session's sound server restarted between two popups: the next one is heard.
    server.StopServer();
    QVERIFY2(server.Start(&error), qPrintable(error));
    QVERIFY(player.Play());
    QVERIFY2(server.NextSound(0, &end), "the first sound after the restart was not heard");
    QVERIFY(player.Quit(5000));
    QCOMPARE(player.Errors(), QByteArray());
}

QTEST_GUILESS_MAIN(TestSound)
#include "tst_sound.moc"
