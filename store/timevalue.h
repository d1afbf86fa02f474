#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// Time values: signed 64-bit counts of seconds since 1970-01-01 00:00:00 UTC. They are made
// from and shown as local date-times, the time-zone rules of the system deciding whether
// daylight-saving time applies on a date.
//
// The rules are the C library's: TZ when it is set, the system's zone file otherwise. They are
// read again when TZ changes and otherwise at most once a minute (of the zone clock below), so
// that a change of the system's zone, or of the zone file a TZ such as ":/etc/localtime" names,
// shows within a minute without the file being looked at for every conversion. Conversions are
// for the user-interface thread.
using TimeValue = qint64;

// A local calendar date and time of day, one-second resolution.
struct LocalDateTime
{
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0; // 0..59
    int second = 0; // 0..59

    friend bool operator==(const LocalDateTime &, const LocalDateTime &) = default;
};

// The range of local date-times the program forms time values for.
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 3000;

// The time value of a local date-time, or nothing when the fields do not form one: a field out
// of its range, a day the month does not have, a year outside kFirstYear..kLastYear.
// A wall-clock time that a spring-forward change skips is read with the offset in force before
// the change, so it lands after the gap by the gap's length (02:30 on a day that jumps from
// 02:00 to 03:00 becomes 03:30); TimeToLocal of the result is then not the input. A time that
// occurs twice when the clocks go back is its first occurrence (still daylight-saving time).
// Every other valid local time round-trips through TimeToLocal.
std::optional<TimeValue> LocalToTime(const LocalDateTime &local);

// The local date-time of a time value.
LocalDateTime TimeToLocal(TimeValue time);

// The current time, to the second.
TimeValue CurrentTime();

// The clock, in milliseconds, by which the zone rules are read again once a minute; a steady
// clock unless a test puts in its own (an empty function puts the steady clock back). A clock
// that goes back reads the rules again too. The next conversion reads them at once.
void SetZoneCheckClock(std::function<qint64()> milliseconds);

// The zone rules held still for a run of conversions: while one exists, the conversions take
// the rules as they stood when the first of them was made (read again then if due) and look at
// neither TZ nor the clock above, which costs more than a conversion itself. For a run of many
// conversions that nothing between them can change the zone for, such as a month's reminders
// worked out at once or a load of the store; on the user-interface thread, as every conversion.
class ZoneRulesHeld
{
public:
    ZoneRulesHeld();
    ~ZoneRulesHeld();
    ZoneRulesHeld(const ZoneRulesHeld &) = delete;
    ZoneRulesHeld &operator=(const ZoneRulesHeld &) = delete;
};

// "%Y-%m-%d %H:%M:%S": four-digit year, the rest two digits, 24-hour clock. This is also the
// form the store keeps and returns.
QString FormatLocal(const LocalDateTime &local);
QString FormatTime(TimeValue time);

// The six numbers of "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second) read as
// scanf does: blanks before each number are skipped, a number may carry a sign, the separators
// must match. Nothing when the text does not hold all six.
std::optional<LocalDateTime> ParseSixNumbers(const QString &text);

// True for the exact stored form "yyyy-mm-dd hh:mm:ss" of a valid local date-time in range.
bool IsStoredDateTimeText(const QString &text);

// Other programs write the stored date-times with one-digit fields and "/" between the date's
// numbers ("2014/10/1 8:00:00", "2014-10-1 8:0:0"). The text in the stored form: unchanged when
// it is in that form already; the six numbers of year, month, day, hour, minute and second
// (ASCII digits, "-" or "/" both times between the date's numbers, blanks between date and
// time, ":" between the time's numbers, blanks around the whole) put into it. Nothing when the
// text holds no such six numbers or they do not form a date-time the store keeps (30 February,
// 24:00:00, a year outside 1900..3000).
std::optional<QString> NormaliseDateText(const QString &text);
