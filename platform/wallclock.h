#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Telling a suspend, a clock that was set and a change of time zone apart from time that simply
// passed, by comparing two readings of the system's clocks taken some time apart (two ticks of a
// timer). Pure arithmetic on the readings: ReadSystemClocks (systemclock.h) takes them.

// The clocks at one moment.
struct ClockReading
{
    // The wall clock: milliseconds since 1970-01-01 00:00 UTC. Jumps when the clock is set (by
    // hand or by time synchronisation) and runs on through a suspend.
    qint64 wallMs = 0;
    // Milliseconds since some fixed point, counted only while the system runs: stands still
    // through a suspend, never set (CLOCK_MONOTONIC on Linux).
    qint64 runningMs = 0;
    // Milliseconds since some fixed point, counted through a suspend too, never set
    // (CLOCK_BOOTTIME on Linux). Where the system has no such clock it equals runningMs, and a
    // suspend then reads as the wall clock set forward by the time asleep.
    qint64 elapsedMs = 0;
    // Local time's offset from UTC at wallMs, in seconds east of Greenwich: changes with the
    // time zone and at daylight-saving changes.
    int utcOffsetSeconds = 0;
    // The system time zone's IANA id ("Asia/Shanghai"); empty where it is unknown.
    QByteArray zoneId;
};

// What happened between two readings besides the time that passed. Each part is 0 (or false)
// when it did not happen; several may happen between the same readings (a resume after which the
// clock is corrected).
struct ClockChange
{
    qint64 sleptMs = 0;       // time the system was suspended
    qint64 clockSetMs = 0;    // how far the wall clock was set: forward positive, back negative
    int utcOffsetShiftSeconds = 0; // how far local time moved with the offset from UTC
    bool zoneChanged = false; // another time zone: the zone id differs (both known)

    bool operator==(const ClockChange &) const = default;
};

// Differences between the clocks' progress smaller than this are the clocks' own drift and the
// time it takes to read three clocks one after the other, not a suspend or a set clock.
// Synchronisation slews a clock by at most half a millisecond a second, so a minute between the
// readings drifts by 30 ms at most.
constexpr qint64 kClockToleranceMs = 2000;

// The change between an earlier and a later reading: sleptMs is how much more the elapsed clock
// moved than the running one, clockSetMs how much more (or less) the wall clock moved than the
// elapsed one, each only when it is larger than toleranceMs (the tolerance applies to each part
// on its own); the offset shift is exact. Nothing when nothing of the kind happened. The elapsed
// clock moving less than the running one, which the system's clocks never do, reads as nothing
// slept.
std::optional<ClockChange> CompareClockReadings(const ClockReading &before,
                                                const ClockReading &after,
                                                qint64 toleranceMs = kClockToleranceMs);

// The last reading kept between ticks: each Tick compares the new reading with the one before.
class ClockJumpDetector
{
public:
    // The change since the previous tick's reading; nothing on the first tick, which has none.
    std::optional<ClockChange> Tick(const ClockReading &now);

private:
    std::optional<ClockReading> m_previous;
};
