// Costs of the repeat rules: a month's range of one series of each kind, the rules far longer
// than the range, and 10,000 repeating reminders beside 20,000 one-offs for a month grid and for
// the due check of one second.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_repeat
//
//   month/KIND          Meeting over March 2026 (times worked out) of one series
//   grid/KIND           DayMask over the 42 days of March 2026's grid (days only)
//   long/CASE           Meeting over March 2026 of a rule far longer than that: begun in 1926,
//                       counted to 1,000,000, ended before it began, every 1000 days or weeks
//   read/KIND           ReadStored of the kind's stored text and the series made from it
//   make/CASE           the series made of an imported (General) rule read before, as a load
//                       of the list makes it: counted to 20, 100,000 and 1,000,000, endless,
//                       daily for a century, ended before it began
//   cold_grid/CASE      such a series made and its grid of March 2026 marked (DayMask), the
//                       first query of a fresh series, for rules begun 30 years or more before
//                       and the same begun a year before
//   warm_grid/CASE      the grid again on a series that has met it before
//   grid_10000_repeating  the 42 cells of a grid counted over 10,000 series of the editor's
//                         kinds (DayMask, spread over each occurrence's days)
//   grid_10000_imported   the same over 10,000 imported (General) series whose year libical
//                         has expanded before (each series keeps the years it met)
//   grid_10000_imported_cold  the same the first time: libical expands each series' year
//   grid_20000_oneoffs    the same grid over 20,000 one-off reminders (DayIndex through the
//                         list's index), what the calendar does today
//   due_10000_repeating   the occurrences of 10,000 series meeting one second, each asked
//   due_10000_imported    the same over 10,000 imported series (their year expanded before)
//   due_change_one_series what a due set keyed on each series' next change does when one comes:
//                         that series' occurrence now and its next change (NextChangeAfter)
//   due_20000_oneoffs     the reminders of 20,000 one-offs meeting one second (PlanIndex)
//
// TZ is Asia/Shanghai unless set.

#include "calendar/dayindex.h"
#include "store/calendardate.h"
#include "almanac/holidaytable.h"
#include "repeat/repeatseries.h"
#include "repeat/ruletext.h"
#include "store/planindex.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TimeValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return LocalToTime(LocalDateTime{y, mo, d, h, mi, s}).value_or(0);
}

std::shared_ptr<const WorkdayCalendar> Workdays()
{
    static const HolidayTable table = LoadHolidayTable(QString(), nullptr);
    static const auto calendar =
        std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(table));
    return calendar;
}

struct Sample
{
    const char *name;
    const char *rrule;
    int workdays;
    LocalDateTime first;
};

// One of each kind the editor makes, and an imported rule.
const Sample kKinds[] = {
    {"daily", "FREQ=DAILY", 0, {2025, 3, 1, 9, 0, 0}},
    {"workdays", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", 1, {2025, 3, 3, 9, 0, 0}},
    {"weekly", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR", 0, {2025, 3, 3, 19, 0, 0}},
    {"monthly", "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1", 0, {2025, 1, 31, 10, 0, 0}},
    {"yearly", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1", 0, {2024, 2, 29, 8, 0, 0}},
    {"lunar_monthly", "RSCALE=CHINESE;FREQ=MONTHLY", 0, {2025, 1, 29, 8, 0, 0}},
    {"lunar_yearly", "RSCALE=CHINESE;FREQ=YEARLY;SKIP=BACKWARD", 0, {2020, 5, 30, 8, 0, 0}},
    {"general", "FREQ=MONTHLY;BYDAY=-1FR", 0, {2025, 1, 31, 18, 0, 0}},
};

const Sample kLong[] = {
    {"daily_since_1926", "FREQ=DAILY", 0, {1926, 3, 1, 8, 0, 0}},
    {"workdays_since_1926", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", 1, {1926, 3, 1, 8, 0, 0}},
    {"lunar_monthly_since_1901", "RSCALE=CHINESE;FREQ=MONTHLY", 0, {1901, 2, 19, 8, 0, 0}},
    {"daily_count_1000000", "FREQ=DAILY;COUNT=1000000", 0, {2026, 1, 1, 7, 0, 0}},
    {"weekly_count_1000000", "FREQ=WEEKLY;BYDAY=MO,TH;COUNT=1000000", 0, {2026, 1, 1, 7, 0, 0}},
    {"daily_until_before_begin", "FREQ=DAILY;UNTIL=20200101T000000", 0, {2026, 3, 1, 7, 0, 0}},
    {"daily_interval_1000", "FREQ=DAILY;INTERVAL=1000", 0, {2023, 6, 29, 7, 0, 0}},
    {"weekly_interval_1000", "FREQ=WEEKLY;INTERVAL=1000;BYDAY=MO,FR", 0, {2007, 2, 5, 7, 0, 0}},
    {"general_since_1926", "FREQ=MONTHLY;BYDAY=-1FR", 0, {1926, 3, 26, 18, 0, 0}},
};

// Imported rules libical expands (General), long in count, in years or in neither.
const Sample kGeneral[] = {
    {"general_count_20", "FREQ=MONTHLY;BYDAY=2SU;COUNT=20", 0, {2026, 1, 11, 9, 0, 0}},
    {"general_count_100000", "FREQ=MONTHLY;BYDAY=2SU;COUNT=100000", 0, {2026, 1, 11, 9, 0, 0}},
    {"general_count_1000000", "FREQ=MONTHLY;BYDAY=2SU;COUNT=1000000", 0, {2026, 1, 11, 9, 0, 0}},
    {"general_endless", "FREQ=MONTHLY;BYDAY=2SU", 0, {2026, 1, 11, 9, 0, 0}},
    {"general_daily_since_1926", "FREQ=DAILY;BYMONTHDAY=1,11,21", 0, {1926, 3, 1, 8, 0, 0}},
    {"general_until_before_begin", "FREQ=MONTHLY;BYDAY=2SU;UNTIL=20200101T000000", 0,
     {2026, 1, 11, 9, 0, 0}},
};

// Imported rules begun long before the grid asked for, counted or not, and the same begun a
// year before it.
const Sample kGeneralOld[] = {
    {"count_20_since_1996", "FREQ=MONTHLY;BYDAY=2SU;COUNT=20", 0, {1996, 1, 14, 9, 0, 0}},
    {"count_1000_since_1996", "FREQ=MONTHLY;BYDAY=2SU;COUNT=1000", 0, {1996, 1, 14, 9, 0, 0}},
    {"count_100000_since_1996", "FREQ=MONTHLY;BYDAY=2SU;COUNT=100000", 0, {1996, 1, 14, 9, 0, 0}},
    {"count_100000_daily_since_1926", "FREQ=DAILY;BYMONTHDAY=1,11,21;COUNT=100000", 0,
     {1926, 3, 1, 8, 0, 0}},
    {"endless_since_1926", "FREQ=MONTHLY;BYDAY=2SU", 0, {1926, 1, 10, 9, 0, 0}},
    {"endless_since_2025", "FREQ=MONTHLY;BYDAY=2SU", 0, {2025, 1, 12, 9, 0, 0}},
    {"endless_daily_since_1926", "FREQ=DAILY;BYMONTHDAY=1,11,21", 0, {1926, 3, 1, 8, 0, 0}},
    {"endless_daily_since_2025", "FREQ=DAILY;BYMONTHDAY=1,11,21", 0, {2025, 3, 1, 8, 0, 0}},
    {"until_before_begin", "FREQ=MONTHLY;BYDAY=2SU;UNTIL=20200101T000000", 0,
     {2026, 1, 11, 9, 0, 0}},
};

RepeatRule RuleOf(const Sample &s)
{
    const RuleReading reading =
        ReadStored(StoredRule{QString::fromLatin1(s.rrule), s.workdays}, s.first);
    if (!reading.rule)
        std::abort();
    return *reading.rule;
}

RepeatSeries Make(const Sample &s)
{
    const TimeValue begin = *LocalToTime(s.first);
    return RepeatSeries(RuleOf(s), begin, begin + 1800, Workdays());
}

void MakeGeneral(benchmark::State &state, const Sample &s)
{
    const RepeatRule rule = RuleOf(s);
    if (rule.kind != RepeatKind::General)
        std::abort();
    const TimeValue begin = *LocalToTime(s.first);
    for (auto _ : state)
        benchmark::DoNotOptimize(RepeatSeries(rule, begin, begin + 1800));
}

void ColdGrid(benchmark::State &state, const Sample &s)
{
    const RepeatRule rule = RuleOf(s);
    const TimeValue begin = *LocalToTime(s.first);
    const CalendarDate first = GridStart(2026, 3);
    for (auto _ : state) {
        const RepeatSeries series(rule, begin, begin + 1800);
        benchmark::DoNotOptimize(series.DayMask(first, kGridCells));
    }
}

void Month(benchmark::State &state, const Sample &s)
{
    const RepeatSeries series = Make(s);
    const TimeValue from = At(2026, 3, 1);
    const TimeValue to = At(2026, 3, 31, 23, 59, 59);
    for (auto _ : state)
        benchmark::DoNotOptimize(series.Meeting(from, to));
}

void Grid(benchmark::State &state, const Sample &s)
{
    const RepeatSeries series = Make(s);
    const CalendarDate first = GridStart(2026, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(series.DayMask(first, kGridCells));
}

void Read(benchmark::State &state, const Sample &s)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Make(s));
}

// Reminders of every kind the editor makes (or, imported, of the General sample alone), begun
// over the five years before 2026.
std::vector<RepeatSeries> ManySeries(int count, bool imported)
{
    std::vector<RepeatSeries> all;
    all.reserve(std::size_t(count));
    QRandomGenerator random(7);
    const int kinds = int(std::size(kKinds)) - 1; // the last is the imported one
    for (int i = 0; i < count; ++i) {
        Sample s = kKinds[imported ? kinds : i % kinds];
        s.first.year = 2021 + int(random.bounded(5));
        s.first.hour = int(random.bounded(24));
        // Days that keep each sample's kind (a 29 February).
        if (s.first.month == 2 && s.first.day == 29)
            s.first.year = 2024 - 4 * int(random.bounded(2));
        all.push_back(Make(s));
    }
    return all;
}

// One-offs over the year around March 2026, as the store bench makes them.
std::vector<PlanItem> ManyOneOffs(int count)
{
    std::vector<PlanItem> plans;
    QRandomGenerator random(42);
    const TimeValue middle = At(2026, 3, 15);
    const qint64 spread = 365LL * 86400;
    for (int i = 0; i < count; ++i) {
        PlanItem p;
        p.ID = i + 1;
        p.BeginDate = middle - spread + qint64(random.bounded(quint32(2 * spread / 60))) * 60;
        const int shape = int(random.bounded(100));
        p.EndDate = p.BeginDate
            + (shape < 70   ? random.bounded(3 * 3600)
               : shape < 90 ? random.bounded(3 * 86400)
                            : random.bounded(60 * 86400));
        plans.push_back(p);
    }
    std::sort(plans.begin(), plans.end(),
              [](const PlanItem &a, const PlanItem &b) { return a.BeginDate > b.BeginDate; });
    return plans;
}

// Each series' cells, spread over the days an occurrence lasts, counted cell by cell.
void CountCells(const std::vector<RepeatSeries> &all, CalendarDate first, int (&cells)[kGridCells])
{
    for (const RepeatSeries &series : all) {
        quint64 mask = series.DayMask(first, kGridCells);
        for (int d = 0; d < series.SpanDays() && d < kGridCells; ++d)
            mask |= mask << 1;
        mask &= (quint64(1) << kGridCells) - 1;
        for (; mask != 0; mask &= mask - 1)
            ++cells[__builtin_ctzll(mask)];
    }
}

// warm: the General series have met the year before (libical's expansion of a year is kept).
void GridRepeating(benchmark::State &state, bool imported, bool warm)
{
    const std::vector<RepeatSeries> all = ManySeries(10000, imported);
    const CalendarDate first = GridStart(2026, 3);
    if (warm) {
        int cells[kGridCells] = {};
        CountCells(all, first, cells);
    }
    for (auto _ : state) {
        int cells[kGridCells] = {};
        CountCells(all, first, cells);
        benchmark::DoNotOptimize(cells);
    }
}

void GridOneOffs(benchmark::State &state)
{
    const std::vector<PlanItem> plans = ManyOneOffs(20000);
    const PlanIndex index(plans);
    for (auto _ : state) {
        DayIndex cells;
        cells.Build(plans, index, 2026, 3);
        benchmark::DoNotOptimize(cells);
    }
}

void DueRepeating(benchmark::State &state, bool imported)
{
    const std::vector<RepeatSeries> all = ManySeries(10000, imported);
    TimeValue now = At(2026, 3, 16, 10, 0, 0);
    for (const RepeatSeries &series : all)
        benchmark::DoNotOptimize(series.Meeting(now - 1, now - 1));
    for (auto _ : state) {
        std::size_t due = 0;
        for (const RepeatSeries &series : all)
            due += series.Meeting(now, now).size();
        benchmark::DoNotOptimize(due);
        ++now;
    }
}

// What a due set over the series does when a second reaches a series' next change: the
// occurrence of that series meeting now and its next change.
void DueChange(benchmark::State &state)
{
    const std::vector<RepeatSeries> all = ManySeries(10000, false);
    TimeValue now = At(2026, 3, 16, 10, 0, 0);
    std::size_t i = 0;
    for (auto _ : state) {
        const RepeatSeries &series = all[i++ % all.size()];
        benchmark::DoNotOptimize(series.Meeting(now, now));
        benchmark::DoNotOptimize(series.NextChangeAfter(now));
        now += 7;
    }
}

void DueOneOffs(benchmark::State &state)
{
    const std::vector<PlanItem> plans = ManyOneOffs(20000);
    const PlanIndex index(plans);
    TimeValue now = At(2026, 3, 16, 10, 0, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.Meeting(now, now));
        ++now;
    }
}

int Register()
{
    qputenv("TZ", qgetenv("TZ").isEmpty() ? QByteArray("Asia/Shanghai") : qgetenv("TZ"));
    for (const Sample &s : kKinds) {
        benchmark::RegisterBenchmark((std::string("month/") + s.name).c_str(), Month, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("grid/") + s.name).c_str(), Grid, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("read/") + s.name).c_str(), Read, s)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const Sample &s : kLong)
        benchmark::RegisterBenchmark((std::string("long/") + s.name).c_str(), Month, s)
            ->Unit(benchmark::kMicrosecond);
    for (const Sample &s : kGeneral)
        benchmark::RegisterBenchmark((std::string("make/") + s.name).c_str(), MakeGeneral, s)
            ->Unit(benchmark::kMicrosecond);
    for (const Sample &s : kGeneralOld) {
        benchmark::RegisterBenchmark((std::string("cold_grid/") + s.name).c_str(), ColdGrid, s)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("warm_grid/") + s.name).c_str(), Grid, s)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("grid_10000_repeating", GridRepeating, false, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("grid_10000_imported", GridRepeating, true, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("grid_10000_imported_cold", GridRepeating, true, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("grid_20000_oneoffs", GridOneOffs)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("due_10000_repeating", DueRepeating, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("due_10000_imported", DueRepeating, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("due_change_one_series", DueChange)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("due_20000_oneoffs", DueOneOffs)->Unit(benchmark::kMicrosecond);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
