#include "app/cquandelapp.h"

#include "platform/database.h"
#include "platform/datadir.h"
#include "platform/instanceguard.h"
#include "platform/messages.h"
#include "store/planstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalFds[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    // Only async-signal-safe work here; the event loop reads the byte and quits.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalFds[1], &byte, 1);
}

// While it exists, SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) end the
// event loops instead of the process, so the desk window returns and the store is closed in
// order. Does nothing without an application object, whose loop it needs.
class TerminationSignals
{
public:
    TerminationSignals()
    {
        if (!QCoreApplication::instance() || g_signalFds[0] >= 0
            || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
            return;
        ::fcntl(g_signalFds[1], F_SETFL, O_NONBLOCK);
        m_notifier = std::make_unique<QSocketNotifier>(g_signalFds[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
            char byte;
            [[maybe_unused]] const ssize_t read = ::read(g_signalFds[0], &byte, 1);
            // Not quit(): that first asks every window to close, and a reminder popup refuses
            // (its close box does nothing), which would cancel the end.
            QCoreApplication::exit(0);
        });
        struct sigaction action = {};
        action.sa_handler = OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &m_previous[i]);
        m_installed = true;
    }

    ~TerminationSignals()
    {
        if (!m_installed)
            return;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_previous[i], nullptr);
        m_notifier.reset();
        ::close(g_signalFds[0]);
        ::close(g_signalFds[1]);
        g_signalFds[0] = g_signalFds[1] = -1;
    }

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction m_previous[std::size(kSignals)] = {};
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
};

} // namespace

int CquandelApp::InitInstance(const Options &options)
{
    InstanceGuard guard(kInstanceName, options.lockDir);
    if (!guard.TryAcquire()) {
        Messages::ShowMessage(kAlreadyRunning);
        return 0;
    }

    const QString dataDir =
        options.dataDir.isEmpty() ? DataDirectory(kStoreFileName) : options.dataDir;
    Database db;
    const StoreOpenResult opened = OpenPlanStore(db, QDir(dataDir).filePath(kStoreFileName));
    if (!opened.ok) {
        Messages::ShowMessage(opened.message);
        return 1;
    }

    const TerminationSignals terminationSignals;
    const int code = options.runDesk(db, dataDir);
    db.Close();
    return code;
}
