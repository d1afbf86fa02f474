#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets TZ for its lifetime and puts back what was there, even when a check fails midway.
class TimeZoneGuard
{
public:
    explicit TimeZoneGuard(const char *zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard &) = delete;
    TimeZoneGuard &operator=(const TimeZoneGuard &) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};
