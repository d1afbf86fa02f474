#pragma once

#include <memory>

// While it exists, the signals that ask a program to end (SIGTERM, SIGINT and SIGHUP on POSIX
// systems: logout, Ctrl+C, a closed terminal) end the application's event loops with exit code 0
// instead of the process, so that the code after the loop runs and the store is closed in order.
// The previous handlers come back when it is destroyed. Does nothing without a QCoreApplication,
// whose loop it needs, while another one exists, or on systems without such signals.
class TerminationSignals
{
public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

private:
    struct Handlers;
    std::unique_ptr<Handlers> m_handlers; // none while it does nothing
};
