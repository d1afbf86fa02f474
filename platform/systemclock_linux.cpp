#include "platform/systemclock.h"

#include <QDateTime>
#include <QTimeZone>

#include <time.h>

namespace {

qint64 Milliseconds(clockid_t clock)
{
    timespec now = {};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

ClockReading ReadSystemClocks()
{
    ClockReading reading;
    reading.runningMs = Milliseconds(CLOCK_MONOTONIC);
    reading.elapsedMs = Milliseconds(CLOCK_BOOTTIME);
    reading.wallMs = Milliseconds(CLOCK_REALTIME);
    reading.utcOffsetSeconds = QDateTime::fromMSecsSinceEpoch(reading.wallMs).offsetFromUtc();
    reading.zoneId = QTimeZone::systemTimeZoneId();
    return reading;
}
