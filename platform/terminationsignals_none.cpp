#include "platform/terminationsignals.h"

// Systems without termination signals: the program ends through its windows alone.
struct TerminationSignals::Handlers
{
};

TerminationSignals::TerminationSignals() = default;
TerminationSignals::~TerminationSignals() = default;
