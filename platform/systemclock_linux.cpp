#include "platform/systemclock.h"

#include <QTimeZone>

#include <sys/stat.h>
#include <time.h>

namespace {

qint64 Milliseconds(clockid_t clock)
{
    timespec now = {};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What a file's entry shows of a replacement or a rewrite: a new inode, or new times on the old.
struct FileMark
{
    bool present = false;
    bool link = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified = {};
    timespec changed = {};

    bool operator==(const FileMark &other) const
    {
        return present == other.present && link == other.link && device == other.device
               && inode == other.inode && modified.tv_sec == other.modified.tv_sec
               && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec
               && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileMark MarkOf(const char *path)
{
    FileMark mark;
    struct stat entry = {};
    if (::lstat(path, &entry) != 0)
        return mark;
    mark.present = true;
    mark.link = S_ISLNK(entry.st_mode);
    mark.device = entry.st_dev;
    mark.inode = entry.st_ino;
    mark.modified = entry.st_mtim;
    mark.changed = entry.st_ctim;
    return mark;
}

// Everything the local zone is taken from: TZ and, when it leaves the zone to the system, the
// system's zone files. A TZ that names a zone needs no file looked at; nor do the two text files
// while /etc/localtime is a link, which names the zone itself.
struct ZoneSource
{
    QByteArray tz;
    FileMark localtime;
    FileMark etcTz;
    FileMark timezone;

    bool operator==(const ZoneSource &other) const = default;
};

bool NamesOwnZone(const QByteArray &tz)
{
    const QByteArray name = tz.startsWith(':') ? tz.mid(1) : tz;
    return !name.isEmpty() && name != "/etc/localtime";
}

ZoneSource ReadZoneSource()
{
    ZoneSource source;
    source.tz = qgetenv("TZ");
    if (NamesOwnZone(source.tz))
        return source;
    source.localtime = MarkOf("/etc/localtime");
    if (!source.localtime.link) {
        source.etcTz = MarkOf("/etc/TZ");
        source.timezone = MarkOf("/etc/timezone");
    }
    return source;
}

// The zone as last looked up, kept while its sources are unchanged. Looking it up costs several
// file checks and reads; the offset, worked out from the C library's loaded zone, costs none.
struct ZoneCache
{
    bool valid = false;
    ZoneSource source;
    QByteArray zoneId;
};

void Refresh(ZoneCache &cache)
{
    ZoneSource source = ReadZoneSource();
    if (cache.valid && source == cache.source)
        return;
    // The C library loads the zone again only when told to.
    ::tzset();
    cache.zoneId = QTimeZone::systemTimeZoneId();
    cache.source = std::move(source);
    cache.valid = true;
}

int UtcOffsetSeconds(qint64 wallMs)
{
    const time_t seconds = time_t(wallMs / 1000);
    tm local = {};
    if (!::localtime_r(&seconds, &local))
        return 0;
    return int(local.tm_gmtoff);
}

} // namespace

ClockReading ReadSystemClocks()
{
    thread_local ZoneCache cache;
    Refresh(cache);

    ClockReading reading;
    reading.runningMs = Milliseconds(CLOCK_MONOTONIC);
    reading.elapsedMs = Milliseconds(CLOCK_BOOTTIME);
    reading.wallMs = Milliseconds(CLOCK_REALTIME);
    reading.utcOffsetSeconds = UtcOffsetSeconds(reading.wallMs);
    reading.zoneId = cache.zoneId;
    return reading;
}
