#pragma once

#include "store/calendardate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// Public holidays (放假) and the make-up workdays (调休上班) of China, from two sources:
//
// - The State Council's yearly notice (国务院办公厅关于…年部分节假日安排的通知), the full
//   arrangement of a year: the days off, including those moved onto weekdays, and the weekend
//   days worked in exchange. These come from a small text file, one line a day,
//
//     2026-02-15 休 春节
//     2026-02-14 班 春节
//
//   date (yyyy-mm-dd), kind (休 = day off, 班 = workday on a weekend) and the holiday's name
//   (the rest of the line), separated by spaces or tabs. Lines starting with # and blank lines
//   hold no data. A day belongs to the Gregorian year of its date; a year with at least one
//   line is a year of the notice, and only its lines count for it.
//
// - The law itself, for a year from kFirstStatutoryYear on that no file covers: the days that
//   the holidays' regulation (StatutoryHoliday) fixes, all days off. It names no make-up workday
//   and no day off moved from a weekend: those come only with the notice.
//
// A year before kFirstStatutoryYear with no line has no holidays: nothing is guessed for it.

enum class HolidayKind
{
    Off,    // 休
    Workday // 班
};

enum class HolidaySource
{
    Notice, // a line of a holiday file: the year's full arrangement
    Law     // the regulation alone: the holiday's own days, without the notice's changes
};

struct HolidayDay
{
    HolidayKind kind = HolidayKind::Off;
    QString name;
    HolidaySource source = HolidaySource::Notice;

    friend bool operator==(const HolidayDay &, const HolidayDay &) = default;
};

// What a Gregorian year's holidays rest on.
enum class YearArrangement
{
    None,    // nothing known: no holiday is shown
    Notice,  // the full arrangement of a holiday file, make-up workdays included
    LawOnly  // the statutory days alone; workdays and moved days off are not known
};

// The first year of the holidays' regulation as revised in 2024 (eight days off at 春节 with
// 除夕, two at 劳动节), and the last year whose lunar days the calendar knows.
inline constexpr int kFirstStatutoryYear = 2025;
inline constexpr int kLastStatutoryYear = 2100;

// The days off that the regulation gives everyone, for a date of the years kFirstStatutoryYear
// .. kLastStatutoryYear, with source Law; nothing for every other date, whatever the notices
// say (HolidayTable::Find weighs the two).
std::optional<HolidayDay> StatutoryHoliday(CalendarDate date);

// A line that was left out, with the reason in the user's language.
struct HolidayLineError
{
    QString source; // the file the line came from
    int line = 0;   // 1-based; 0 when the whole file could not be read
    QString text;   // the line as it stands
    QString reason;
};

class HolidayTable
{
public:
    // Reads every good line and reports each bad one (a date that does not exist or is not
    // yyyy-mm-dd, a kind other than 休 or 班, no name, a date given twice) to errors, when given,
    // and goes on with the next.
    static HolidayTable Parse(QStringView text, const QString &source,
                              QList<HolidayLineError> *errors);

    // A table with every year of `over` and the years of `base` that `over` lacks.
    static HolidayTable Merged(const HolidayTable &base, const HolidayTable &over);

    // The day in a year of the notice (source Notice), or by the law in a year that has none
    // (source Law, see YearArrangement), or nothing.
    std::optional<HolidayDay> Find(CalendarDate date) const;
    YearArrangement Arrangement(int year) const;
    // The years of the notice, ascending.
    QList<int> Years() const;

private:
    QHash<int, HolidayDay> m_days; // by DayNumber
    QSet<int> m_years;
};

inline const QString kHolidayFileName = QStringLiteral("holidays.txt");
// The table shipped with the program (compiled in).
inline const QString kBuiltInHolidayFile = QStringLiteral(":/almanac/holidays.txt");
// The largest holidays.txt read: a century of notices is some 150 KB.
inline constexpr qint64 kMaxHolidayFileBytes = 1024 * 1024;

// The shipped table, overridden year by year by kHolidayFileName in dataDirectory when that file
// exists (an empty directory name looks for no such file). A file that is there but cannot be
// read, or is no regular file (a FIFO, a device, a folder, a link to one of these) or is larger
// than kMaxHolidayFileBytes, is not read from at all and is reported as one error with line 0,
// the reason in the user's language; the shipped table then stands alone.
HolidayTable LoadHolidayTable(const QString &dataDirectory, QList<HolidayLineError> *errors);
