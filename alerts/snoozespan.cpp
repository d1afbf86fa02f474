#include "alerts/snoozespan.h"

void SnoozeSpan::Start(const ClockReading &now, qint64 lengthMs)
{
    m_start = now;
    m_lengthMs = lengthMs;
}

bool SnoozeSpan::HasEnded(const ClockReading &now) const
{
    return m_start && now.elapsedMs - m_start->elapsedMs >= m_lengthMs;
}

std::optional<TimeValue> SnoozeSpan::WallDeadline(const ClockReading &now) const
{
    if (!m_start)
        return std::nullopt;
    const qint64 remainingMs = m_lengthMs - (now.elapsedMs - m_start->elapsedMs);
    // Rounded up to the second: the snooze has not ended before it.
    const qint64 deadlineMs = now.wallMs + remainingMs;
    return TimeValue(deadlineMs / 1000 + (deadlineMs % 1000 > 0 ? 1 : 0));
}

std::optional<ClockReading> SnoozeSpan::ReadingAtWall(TimeValue wall) const
{
    if (!m_start)
        return std::nullopt;
    ClockReading reading = *m_start;
    const qint64 movedMs = qint64(wall) * 1000 - m_start->wallMs;
    reading.wallMs += movedMs;
    reading.runningMs += movedMs;
    reading.elapsedMs += movedMs;
    return reading;
}

ClockReading ReadingAt(TimeValue wall)
{
    ClockReading reading;
    reading.wallMs = reading.runningMs = reading.elapsedMs = qint64(wall) * 1000;
    return reading;
}
