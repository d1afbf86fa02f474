#pragma once

#include "platform/wallclock.h"

// The system's clocks read now, one after the other within microseconds: the wall clock, the
// clock that counts while the system runs and the one that counts through a suspend too, with the
// local zone's offset from UTC as the rest of the program's local times use it and the system
// zone's id. On Linux the three clocks are CLOCK_REALTIME, CLOCK_MONOTONIC and CLOCK_BOOTTIME;
// elsewhere the wall clock and Qt's monotonic clock, which serves as both of the others.
ClockReading ReadSystemClocks();
