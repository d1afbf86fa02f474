#include "platform/systemclock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimeZone>

// Systems without a clock that counts through a suspend: Qt's monotonic clock serves as both,
// so that a suspend reads as the wall clock set forward.
ClockReading ReadSystemClocks()
{
    QElapsedTimer monotonic;
    monotonic.start();
    ClockReading reading;
    reading.runningMs = reading.elapsedMs = monotonic.msecsSinceReference();
    reading.wallMs = QDateTime::currentMSecsSinceEpoch();
    reading.utcOffsetSeconds = QDateTime::fromMSecsSinceEpoch(reading.wallMs).offsetFromUtc();
    reading.zoneId = QTimeZone::systemTimeZoneId();
    return reading;
}
