#pragma once

#include "repeat/icalrule.h"
#include "store/timevalue.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The days of a General rule's occurrences after its first one, as libical expands them, kept
// year by year as they are asked for: libical takes microseconds for each step and for each
// start, a year once found is a look-up. Safe to share between threads; a query locks while it
// fills a year. For the files of repeat/ only.
class GeneralDays
{
public:
    // The days after firstDay (the first occurrence's, whose local begin is first) up to
    // lastDay, DayNumbers.
    GeneralDays(std::unique_ptr<IcalRule> rule, const LocalDateTime &first, qint64 firstDay,
                qint64 lastDay);

    // Calls take(day) for the days from `from` on, in order, until it returns false or the days
    // end.
    template <typename Take>
    void ForEach(qint64 from, Take take) const
    {
        for (int year = YearOf(from); year <= m_lastYear; ++year) {
            const std::vector<qint64> *days = Year(year);
            if (!days)
                return;
            for (const qint64 day : *days)
                if (day >= from && !take(day))
                    return;
        }
    }

    // The days of a year, ascending; null past the last day libical gives.
    const std::vector<qint64> *Year(int year) const;

    static int YearOf(qint64 day);

private:
    void Fill(int year) const; // under m_mutex

    std::unique_ptr<IcalRule> m_rule;
    LocalDateTime m_first;
    qint64 m_firstDay = 0;
    qint64 m_lastDay = 0;
    int m_lastYear = 0;
    mutable std::mutex m_mutex;
    // Whole years, never changed once in: a reference into the map stays good.
    mutable std::map<int, std::vector<qint64>> m_years;
    // The last year libical gives a day in, once its expansion has been seen to end.
    mutable std::optional<int> m_endYear;
};
