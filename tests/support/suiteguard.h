#pragma once

#include "tests/support/localeguard.h"
#include "tests/support/timezoneguard.h"

// The time zone and the locale a suite's expectations are written for, set while it exists.
// A suite makes it in initTestCase (after the application object) and drops it in
// cleanupTestCase, so that it passes whatever the environment it was started in.
struct SuiteGuard
{
    SuiteGuard(const char *zone, const char *locale) : zone(zone), locale(locale) {}

    TimeZoneGuard zone;
    LocaleGuard locale;
};
