#pragma once

#include "repeat/icalrule.h"
#include "store/timevalue.h"

#include <QtGlobal>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The days of a General rule's occurrences after its first one, as libical expands them, kept
// year by year as they are asked for: libical takes microseconds for each step and for each
// start, a year once found is a look-up. Safe to share between threads; a query locks while it
// fills a year or walks. For the files of repeat/ only.
//
// A COUNT bounds the days by their number from the first, which libical cannot start in the
// middle of a rule: where a year could hold a day past the count (the days from the first day
// to the year's end could hold more than the count leaves: one a day at most, and at most what
// the rule's BY lists can pick in each of its periods), the days
// before it are counted by one walk of libical's expansion from the first occurrence, kept as a
// count per year and taken up where it stopped by the next query that reaches further. So a
// count the days up to a year cannot exhaust costs nothing there, and one that can costs a walk
// to that year once, never further than where the count runs out.
class GeneralDays
{
public:
    // The days after firstDay (the first occurrence's, whose local begin is first) up to
    // lastDay, DayNumbers; at most countAfter of them (a COUNT less the first one), any number
    // when countAfter is below 0.
    GeneralDays(std::unique_ptr<IcalRule> rule, const LocalDateTime &first, qint64 firstDay,
                qint64 lastDay, qint64 countAfter = -1);

    // Calls take(day) for the days from `from` on, in order, until it returns false or the days
    // end.
    template <typename Take>
    void ForEach(qint64 from, Take take) const
    {
        for (int year = YearOf(from); year <= m_lastYearBound; ++year) {
            const std::vector<qint64> *days = Year(year);
            if (!days)
                return;
            for (auto day = std::lower_bound(days->begin(), days->end(), from); day != days->end();
                 ++day)
                if (!take(*day))
                    return;
        }
    }

    // The days of a year, ascending; null past the last day libical or the count gives.
    const std::vector<qint64> *Year(int year) const;
    // The number of days before day. Walks libical's expansion from the first occurrence to
    // day's year, once for each series (a later query goes on from where it stopped).
    qint64 CountBefore(qint64 day) const;
    // The last day; nothing when there is none. A counted rule whose count the days up to
    // lastDay could exhaust walks to its end; others look back year by year from lastDay.
    std::optional<qint64> LastDay() const;

    static int YearOf(qint64 day);

private:
    const std::vector<qint64> *YearLocked(int year) const;
    void Fill(int year) const;
    // Counts the days of the years up to year (and learns where the count runs out).
    void WalkThrough(int year) const;
    qint64 BeforeYear(int year) const;
    // The most days the rule can have after the first up to day (see above).
    qint64 MostUpTo(qint64 day) const;

    std::unique_ptr<IcalRule> m_rule;
    LocalDateTime m_first;
    qint64 m_firstDay = 0;
    int m_firstYear = 0;
    qint64 m_countAfter = -1;
    // For MostUpTo: the most days in one period (0: one a day is all that is known), the
    // interval, the first one's period (its day, week's first day, month count or year).
    qint64 m_mostInPeriod = 0;
    qint64 m_interval = 1;
    qint64 m_period0 = 0;
    // The bound given, for ForEach's loop; the days themselves may stop earlier.
    int m_lastYearBound = 0;
    mutable std::mutex m_mutex;
    // Under m_mutex from here on.
    // The last day, lowered to the count's last once the walk has found it.
    mutable qint64 m_lastDay = 0;
    mutable int m_lastYear = 0;
    // Whole years, never changed once in: a reference into the map stays good.
    mutable std::map<int, std::vector<qint64>> m_years;
    // The last year libical gives a day in, once its expansion has been seen to end.
    mutable std::optional<int> m_endYear;
    // The walk from the first occurrence: libical's iterator, the day it gave past the year
    // walked through, the days counted and the last of them, the count before each year from
    // the first one's (m_before[i] for the year m_firstYear + i).
    mutable std::unique_ptr<IcalDays> m_walk;
    mutable std::optional<qint64> m_walkPending;
    mutable int m_walkedYear = 0;
    mutable bool m_walkEnded = false;
    mutable qint64 m_walkCount = 0;
    mutable qint64 m_walkLastDay = 0;
    mutable std::vector<qint64> m_before;
};
