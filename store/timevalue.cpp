#include "store/timevalue.h"

#include "store/calendardate.h"

#include <QDateTime>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

bool InRange(const LocalDateTime &l)
{
    return l.year >= kFirstYear && l.year <= kLastYear && l.month >= 1 && l.month <= 12
        && l.day >= 1 && l.day <= 31 && l.hour >= 0 && l.hour <= 23 && l.minute >= 0
        && l.minute <= 59 && l.second >= 0 && l.second <= 59
        && l.day <= DaysInMonth(l.month, quint16(l.year));
}

constexpr qint64 kZoneCheckMs = 60 * 1000;
constexpr qint64 kDay = 86400;
constexpr qint64 kUnixEpochJulianDay = 2440588;

qint64 SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The identity of a zone file: a change of any of these is a new file.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modified = 0;
    long modifiedNs = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

std::optional<FileStamp> StampOf(const char *path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The file a TZ of the form ":/path" or "/path" names, or nothing for other forms.
const char *ZoneFileOf(const QByteArray &tz)
{
    const char *value = tz.constData();
    if (*value == ':')
        ++value;
    return *value == '/' ? value : nullptr;
}

struct ZoneCheck
{
    std::function<qint64()> clock = SteadyMilliseconds;
    std::optional<qint64> lastRead;
    bool tzSet = false;
    QByteArray tz;
    std::optional<FileStamp> zoneFile;
    // Noon offsets of recent days, slot by Julian day number; cleared whenever the rules are
    // read again.
    struct Noon
    {
        qint64 julianDay = std::numeric_limits<qint64>::min();
        qint64 offset = 0;
    };
    std::array<Noon, 4096> noons;
};

ZoneCheck &Check()
{
    static ZoneCheck check;
    return check;
}

// The ZoneRulesHeld alive: while above 0, the rules stay as they are.
constinit int g_held = 0;

// localtime_r goes by the rules as the C library last read them, while mktime and Qt's local
// conversions call tzset() every time, which looks at the zone file again (a stat of it per
// conversion when TZ is unset). Here the rules are read again when TZ has changed, and else at
// most once a minute: tzset() looks at the system's zone file itself, but a TZ that names a
// file (":/etc/localtime") is taken as read while it stays the same text, so that file is
// watched here.
void KeepZoneRulesCurrent()
{
    if (g_held > 0)
        return;
    ZoneCheck &check = Check();
    const qint64 now = check.clock();
    const char *tz = std::getenv("TZ");
    const bool tzSame = check.lastRead && (tz != nullptr) == check.tzSet
        && (!tz || check.tz == tz);
    if (tzSame && now >= *check.lastRead && now - *check.lastRead < kZoneCheckMs)
        return;
    tzset();
    check.tzSet = tz != nullptr;
    check.tz = tz ? QByteArray(tz) : QByteArray();
    const char *file = tz ? ZoneFileOf(check.tz) : nullptr;
    const std::optional<FileStamp> stamp = file ? StampOf(file) : std::nullopt;
    if (tzSame && file && stamp != check.zoneFile) {
        // Another text for a moment makes the C library read the file again.
        qputenv("TZ", "UTC0");
        tzset();
        qputenv("TZ", check.tz);
        tzset();
    }
    check.zoneFile = stamp;
    check.noons.fill({});
    check.lastRead = now;
}

// The seconds of a wall-clock date (a DayNumber) and time counted as if it were UTC.
qint64 WallSeconds(qint64 day, int secondsOfDay)
{
    return day * kDay + secondsOfDay;
}

bool LocalFields(TimeValue time, std::tm &fields)
{
    const std::time_t t = static_cast<std::time_t>(time);
    return localtime_r(&t, &fields) != nullptr;
}

LocalDateTime ToLocal(TimeValue time)
{
    std::tm fields{};
    if (!LocalFields(time, fields)) {
        // Beyond what the C library represents: Qt's own reading.
        const QDateTime dt = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime);
        const QDate d = dt.date();
        const QTime t = dt.time();
        return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    }
    return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
            fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

long OffsetAt(TimeValue time)
{
    std::tm fields{};
    return LocalFields(time, fields) ? fields.tm_gmtoff : 0;
}

// The UTC offset in force at 12:00 local time on date, or 0 when no instant reads as that noon
// (a day the zone skips), which is what Qt gives for such a local time. Where noon occurs
// twice, the first that reads back of the offsets in force two days before, on the day and two
// days after is taken: the one mktime picks in every zone of the tz database.
qint64 ReadNoonOffset(qint64 day)
{
    const qint64 noon = WallSeconds(day, 12 * 3600);
    const CalendarDate date = DateOfDayNumber(int(day));
    const LocalDateTime wanted{date.year, date.month, date.day, 12, 0, 0};
    long tried[3];
    int count = 0;
    for (const qint64 probe : {noon - 2 * kDay, noon, noon + 2 * kDay}) {
        const long offset = OffsetAt(probe);
        if (std::find(tried, tried + count, offset) != tried + count)
            continue;
        tried[count++] = offset;
        if (ToLocal(noon - offset) == wanted)
            return offset;
    }
    return 0;
}

// ReadNoonOffset, kept for the days met since the rules were last read: reminders crowd on
// few days, and each reading takes several conversions.
qint64 NoonOffset(ZoneCheck &check, qint64 day)
{
    const qint64 julianDay = day + kUnixEpochJulianDay;
    ZoneCheck::Noon &slot = check.noons[std::size_t(julianDay) % check.noons.size()];
    if (slot.julianDay != julianDay)
        slot = {julianDay, ReadNoonOffset(day)};
    return slot.offset;
}

} // namespace

std::optional<TimeValue> LocalToTime(const LocalDateTime &local)
{
    if (!InRange(local))
        return std::nullopt;
    KeepZoneRulesCurrent();
    ZoneCheck &check = Check();
    const qint64 day =
        DayNumber(CalendarDate{quint16(local.year), quint16(local.month), quint16(local.day)});
    const qint64 wall = WallSeconds(day, local.hour * 3600 + local.minute * 60 + local.second);
    // The offsets in force before and after any change on this day, taken at noon of the days
    // around it (in zones that change at midnight the day's own 00:00 may be skipped).
    const qint64 before = NoonOffset(check, day - 1);
    const qint64 after = NoonOffset(check, day + 1);
    // No change: whether or not it reads back, the time is the one of that offset.
    if (before == after)
        return wall - before;
    std::optional<TimeValue> first;
    for (const qint64 offset : {before, after}) {
        const TimeValue candidate = wall - offset;
        if (ToLocal(candidate) == local && (!first || candidate < *first))
            first = candidate;
    }
    // Neither offset reads back as this wall-clock time: it lies in a skipped hour.
    return first ? *first : wall - before;
}

LocalDateTime TimeToLocal(TimeValue time)
{
    KeepZoneRulesCurrent();
    return ToLocal(time);
}

ZoneRulesHeld::ZoneRulesHeld()
{
    KeepZoneRulesCurrent();
    ++g_held;
}

ZoneRulesHeld::~ZoneRulesHeld()
{
    --g_held;
}

void SetZoneCheckClock(std::function<qint64()> milliseconds)
{
    ZoneCheck &check = Check();
    check.clock = milliseconds ? std::move(milliseconds) : SteadyMilliseconds;
    check.lastRead.reset();
}

TimeValue CurrentTime()
{
    return static_cast<TimeValue>(std::time(nullptr));
}

QString FormatLocal(const LocalDateTime &l)
{
    // Every date and time the store keeps, written digit by digit: imports and the list form
    // two texts a reminder. Fields beyond four and two digits, or negative, take arg's form.
    const auto fits = [](int value, int limit) { return value >= 0 && value < limit; };
    if (fits(l.year, 10000) && fits(l.month, 100) && fits(l.day, 100) && fits(l.hour, 100)
        && fits(l.minute, 100) && fits(l.second, 100)) {
        QString text(19, Qt::Uninitialized);
        char16_t *c = reinterpret_cast<char16_t *>(text.data());
        const auto put = [&c](int value, int digits) {
            for (int i = digits - 1; i >= 0; --i, value /= 10)
                c[i] = char16_t(u'0' + value % 10);
            c += digits;
        };
        const auto separate = [&c](char16_t separator) { *c++ = separator; };
        put(l.year, 4);
        separate(u'-');
        put(l.month, 2);
        separate(u'-');
        put(l.day, 2);
        separate(u' ');
        put(l.hour, 2);
        separate(u':');
        put(l.minute, 2);
        separate(u':');
        put(l.second, 2);
        return text;
    }
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(l.year, 4, 10, QLatin1Char('0'))
        .arg(l.month, 2, 10, QLatin1Char('0'))
        .arg(l.day, 2, 10, QLatin1Char('0'))
        .arg(l.hour, 2, 10, QLatin1Char('0'))
        .arg(l.minute, 2, 10, QLatin1Char('0'))
        .arg(l.second, 2, 10, QLatin1Char('0'));
}

QString FormatTime(TimeValue time)
{
    return FormatLocal(TimeToLocal(time));
}

std::optional<LocalDateTime> ParseSixNumbers(const QString &text)
{
    int numbers[6] = {};
    const char16_t separators[5] = {u'-', u'-', u' ', u':', u':'};
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    for (int k = 0; k < 6; ++k) {
        if (k > 0) {
            // A blank in the format matches any run of white space, even none.
            if (separators[k - 1] == u' ') {
                skipBlanks();
            } else {
                if (i >= n || text[i] != QChar(separators[k - 1]))
                    return std::nullopt;
                ++i;
            }
        }
        skipBlanks();
        bool negative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        const qsizetype start = i;
        qint64 value = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), 1'000'000'000);
            ++i;
        }
        if (i == start)
            return std::nullopt;
        numbers[k] = static_cast<int>(negative ? -value : value);
    }
    return LocalDateTime{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

bool IsStoredDateTimeText(const QString &text)
{
    // Digits and separators in their places, read in place: an import tests every date of
    // every row this way, more than once.
    static constexpr char16_t kForm[] = u"0000-00-00 00:00:00";
    if (text.size() != 19)
        return false;
    const QChar *c = text.constData();
    for (int i = 0; i < 19; ++i) {
        const bool digit = c[i] >= u'0' && c[i] <= u'9';
        if (kForm[i] == u'0' ? !digit : c[i] != kForm[i])
            return false;
    }
    const auto number = [c](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i)
            value = value * 10 + (c[i].unicode() - u'0');
        return value;
    };
    return InRange({number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2),
                    number(17, 2)});
}

namespace {

// Reads up to maxDigits ASCII digits at i; false when there is none or more follow.
bool ReadNumber(QStringView text, qsizetype &i, int maxDigits, int &value)
{
    const qsizetype start = i;
    value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        if (i - start == maxDigits)
            return false;
        value = value * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    return i > start;
}

bool ReadSeparator(QStringView text, qsizetype &i, QChar separator)
{
    if (i >= text.size() || text[i] != separator)
        return false;
    ++i;
    return true;
}

// The six numbers as NormaliseDateText takes them: stricter than ParseSixNumbers (no signs, at
// most four and two digits, nothing after the seconds), "-" or "/" between the date's numbers.
std::optional<LocalDateTime> ReadWrittenDateTime(QStringView text)
{
    std::array<int, 6> n = {};
    qsizetype i = 0;
    if (!ReadNumber(text, i, 4, n[0]) || i >= text.size() || (text[i] != u'-' && text[i] != u'/'))
        return std::nullopt;
    const QChar dateSeparator = text[i];
    if (!ReadSeparator(text, i, dateSeparator) || !ReadNumber(text, i, 2, n[1])
        || !ReadSeparator(text, i, dateSeparator) || !ReadNumber(text, i, 2, n[2]))
        return std::nullopt;
    const qsizetype dateEnd = i;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i == dateEnd || !ReadNumber(text, i, 2, n[3]) || !ReadSeparator(text, i, u':')
        || !ReadNumber(text, i, 2, n[4]) || !ReadSeparator(text, i, u':')
        || !ReadNumber(text, i, 2, n[5]) || i != text.size())
        return std::nullopt;
    return LocalDateTime{n[0], n[1], n[2], n[3], n[4], n[5]};
}

} // namespace

std::optional<QString> NormaliseDateText(const QString &text)
{
    if (IsStoredDateTimeText(text))
        return text;
    const std::optional<LocalDateTime> local = ReadWrittenDateTime(QStringView(text).trimmed());
    if (!local)
        return std::nullopt;
    // The store's own test of its form decides what it keeps.
    QString stored = FormatLocal(*local);
    if (!IsStoredDateTimeText(stored))
        return std::nullopt;
    return stored;
}
