// Costs of the Chinese calendar rules a calendar composition would call.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_almanac
//
//   month_almanac   the 42 cells of a month (lunar dates, labels, holiday marks) with the
//                   year's solar terms already worked out: what a redraw of a month costs
//   year_terms      the 24 solar terms of a year from the solar theory: what the first month
//                   shown of a year adds once (the days are kept after that)
//   cell_label      one day's label on its own
//   load_holidays   reading and parsing the shipped holiday file

#include "almanac/almanac.h"
#include "almanac/solarterms.h"

#include <benchmark/benchmark.h>

namespace {

void MonthAlmanac(benchmark::State &state)
{
    const HolidayTable holidays = LoadHolidayTable(QString(), nullptr);
    int month = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComposeMonthAlmanac(2026, month % 12 + 1, holidays));
        ++month;
    }
}
BENCHMARK(MonthAlmanac)->Name("month_almanac")->Unit(benchmark::kMicrosecond);

void YearTerms(benchmark::State &state)
{
    int year = kFirstSolarTermYear;
    for (auto _ : state) {
        for (int i = 0; i < kSolarTermCount; ++i)
            benchmark::DoNotOptimize(SolarTermTime(year, i));
        year = year == kLastSolarTermYear ? kFirstSolarTermYear : year + 1;
    }
}
BENCHMARK(YearTerms)->Name("year_terms")->Unit(benchmark::kMicrosecond);

void CellLabel(benchmark::State &state)
{
    int day = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LunarDayLabel(CalendarDate{2026, 3, quint16(day % 31 + 1)}));
        ++day;
    }
}
BENCHMARK(CellLabel)->Name("cell_label")->Unit(benchmark::kMicrosecond);

void LoadHolidays(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadHolidayTable(QString(), nullptr));
}
BENCHMARK(LoadHolidays)->Name("load_holidays")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
