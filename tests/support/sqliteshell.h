#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// sqlite3, the engine's own shell, as another program that a user runs beside ours on the store
// file. Tests QSKIP where it is not installed (ShellMissing).
namespace SqliteShell {

inline QString Program()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

inline bool ShellMissing()
{
    return Program().isEmpty();
}

// Runs statements in a sqlite3 process of their own, to its end: true when every statement ran
// (the shell stops at the first failure); said gets what the shell wrote.
inline bool Run(const QString &store, const QByteArray &statements, QByteArray *said = nullptr)
{
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // A lock of ours, if any, is waited for as long as a person at the shell would.
    shell.start(Program(), {QStringLiteral("-bail"), QStringLiteral("-batch"),
                            QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), store});
    if (!shell.waitForStarted())
        return false;
    shell.write(statements);
    shell.write("\n");
    shell.closeWriteChannel();
    const bool ended = shell.waitForFinished(30000);
    if (said)
        *said = shell.readAll();
    return ended && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// A sqlite3 process that keeps a transaction open on the store, from Hold until End (or the
// object's end, which kills the shell and with it the transaction).
class HeldTransaction
{
public:
    HeldTransaction() = default;
    HeldTransaction(const HeldTransaction &) = delete;
    HeldTransaction &operator=(const HeldTransaction &) = delete;
    ~HeldTransaction()
    {
        if (m_shell.state() != QProcess::NotRunning) {
            m_shell.kill();
            m_shell.waitForFinished(5000);
        }
    }

    // Runs statements (which begin the transaction) and returns once they ran; false when the
    // shell failed on the way, with its words in Said.
    bool Hold(const QString &store, const QByteArray &statements)
    {
        m_shell.setProcessChannelMode(QProcess::MergedChannels);
        m_shell.start(Program(), {QStringLiteral("-bail"), QStringLiteral("-batch"),
                                  QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), store});
        if (!m_shell.waitForStarted())
            return false;
        m_shell.write(statements + "\nselect 'holding';\n");
        while (!m_said.contains("holding") && m_shell.waitForReadyRead(10000))
            m_said += m_shell.readAll();
        return m_said.contains("holding");
    }

    // Ends the transaction by statements (COMMIT, ROLLBACK) and the shell with it; true when the
    // shell ran them and ended in order.
    bool End(const QByteArray &statements = "COMMIT;")
    {
        m_shell.write(statements + "\n.quit\n");
        m_shell.closeWriteChannel();
        const bool ended = m_shell.waitForFinished(10000);
        m_said += m_shell.readAll();
        return ended && m_shell.exitStatus() == QProcess::NormalExit && m_shell.exitCode() == 0;
    }

    const QByteArray &Said() const { return m_said; }

private:
    QProcess m_shell;
    QByteArray m_said;
};

} // namespace SqliteShell
