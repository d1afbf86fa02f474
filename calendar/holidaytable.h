#pragma once

#include "calendar/dategrid.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

// Public holidays (放假) and the make-up workdays (调休上班) of the years whose arrangement the
// State Council has announced, read from a small text file: one line a day,
//
//   2026-02-15 休 春节
//   2026-02-14 班 春节
//
// date (yyyy-mm-dd), kind (休 = day off, 班 = workday on a weekend) and the holiday's name (the
// rest of the line), separated by spaces or tabs. Lines starting with # and blank lines hold no
// data. A day belongs to the Gregorian year of its date. A year with no line has no holidays:
// nothing is guessed for it.

enum class HolidayKind
{
    Off,    // 休
    Workday // 班
};

struct HolidayDay
{
    HolidayKind kind = HolidayKind::Off;
    QString name;

    friend bool operator==(const HolidayDay &, const HolidayDay &) = default;
};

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

    std::optional<HolidayDay> Find(CalendarDate date) const;
    bool HasYear(int year) const { return m_years.contains(year); }
    // Ascending.
    QList<int> Years() const;
    bool IsEmpty() const { return m_days.isEmpty(); }

private:
    QHash<int, HolidayDay> m_days; // by DayNumber
    QSet<int> m_years;
};

inline const QString kHolidayFileName = QStringLiteral("holidays.txt");
// The table shipped with the program (compiled in).
inline const QString kBuiltInHolidayFile = QStringLiteral(":/calendar/holidays.txt");
// The largest holidays.txt read: a century of notices is some 150 KB.
inline constexpr qint64 kMaxHolidayFileBytes = 1024 * 1024;

// The shipped table, overridden year by year by kHolidayFileName in dataDirectory when that file
// exists (an empty directory name looks for no such file). A file that is there but cannot be
// read, or is no regular file (a FIFO, a device, a folder, a link to one of these) or is larger
// than kMaxHolidayFileBytes, is not read from at all and is reported as one error with line 0,
// the reason in the user's language; the shipped table then stands alone.
HolidayTable LoadHolidayTable(const QString &dataDirectory, QList<HolidayLineError> *errors);
