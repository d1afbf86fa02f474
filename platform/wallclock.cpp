#include "platform/wallclock.h"

std::optional<ClockChange> CompareClockReadings(const ClockReading &before,
                                                const ClockReading &after, qint64 toleranceMs)
{
    const qint64 running = after.runningMs - before.runningMs;
    const qint64 elapsed = after.elapsedMs - before.elapsedMs;
    const qint64 wall = after.wallMs - before.wallMs;

    ClockChange change;
    if (elapsed - running > toleranceMs)
        change.sleptMs = elapsed - running;
    // Through a suspend the wall clock runs on as the elapsed clock does: only a difference
    // between those two is a clock that was set.
    if (qAbs(wall - elapsed) > toleranceMs)
        change.clockSetMs = wall - elapsed;
    change.utcOffsetShiftSeconds = after.utcOffsetSeconds - before.utcOffsetSeconds;
    change.zoneChanged =
        !before.zoneId.isEmpty() && !after.zoneId.isEmpty() && before.zoneId != after.zoneId;
    if (change == ClockChange())
        return std::nullopt;
    return change;
}

std::optional<ClockChange> ClockJumpDetector::Tick(const ClockReading &now)
{
    std::optional<ClockChange> change;
    if (m_previous)
        change = CompareClockReadings(*m_previous, now);
    m_previous = now;
    return change;
}
