#pragma once

#include "platform/wallclock.h"
#include "store/timevalue.h"

#include <QtGlobal>

#include <optional>

// The length of a running snooze, measured on the clock that counts through a suspend and is
// never set (ClockReading::elapsedMs): a snooze of five minutes ends five minutes after it began,
// whatever the wall clock or the time zone did meanwhile. A suspend counts: a snooze whose end
// passed while the machine slept has ended at the first reading after waking. A wall clock set
// back does not lengthen it, one set forward does not shorten it. Where the system has no such
// clock (elapsedMs equals runningMs) the time asleep does not count.
class SnoozeSpan
{
public:
    // Starts a snooze of lengthMs at the reading now (a running one is replaced).
    void Start(const ClockReading &now, qint64 lengthMs);
    void Stop() { m_start.reset(); }
    bool IsRunning() const { return m_start.has_value(); }
    // Whether the running snooze has ended by the reading now; false when none runs.
    bool HasEnded(const ClockReading &now) const;
    // The wall-clock second at which the running snooze ends, as the wall clock reads at now
    // (it moves with a clock that was set); nothing when none runs.
    std::optional<TimeValue> WallDeadline(const ClockReading &now) const;
    // The reading at the wall second wall of a machine that neither slept nor had its clock set
    // or its zone changed since the snooze began: every clock moved on as the wall clock did.
    // Nothing when none runs.
    std::optional<ClockReading> ReadingAtWall(TimeValue wall) const;

private:
    std::optional<ClockReading> m_start;
    qint64 m_lengthMs = 0;
};

// The clocks of a machine that never slept and whose clock was never set, at the wall second
// wall: every clock reads the wall clock (for clocks that follow a wall clock of a test's own).
ClockReading ReadingAt(TimeValue wall);
