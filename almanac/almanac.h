#pragma once

#include "almanac/holidaytable.h"
#include "almanac/lunardate.h"
#include "calendar/dategrid.h"

#include <QString>

#include <array>
#include <optional>

// What a calendar shows of the Chinese calendar beside a day's number: the traditional festivals
// and the public holidays of fixed Gregorian date, the one short label a cell has room for, the
// holiday marks, and all of that for the 42 cells of a month grid at once.

enum class Festival
{
    None,
    SpringFestival, // 春节, 正月初一
    Lantern,        // 元宵, 正月十五
    DragonBoat,     // 端午, 五月初五
    Qixi,           // 七夕, 七月初七
    MidAutumn,      // 中秋, 八月十五
    DoubleNinth,    // 重阳, 九月初九
    Laba,           // 腊八, 腊月初八
    NewYearsEve,    // 除夕, the last day of the lunar year (腊月廿九 or 三十)
    // The public holidays that no lunar festival or solar term names, on their first day.
    NewYearsDay,    // 元旦, 1 January
    LabourDay,      // 劳动节, 1 May
    NationalDay     // 国庆节, 1 October
};

// The public holidays are named from the year after the regulation that made them (December
// 1949) on.
inline constexpr int kFirstPublicHolidayYear = 1950;

// Lunar festivals fall in ordinary months only: a leap month repeats none of them. A lunar
// festival on the day of a public holiday wins (中秋 on 1 October 2020). Nothing outside
// 1901-01-01 .. 2100-12-31.
Festival FestivalOn(CalendarDate date);
// "春节" "元宵" "端午" "七夕" "中秋" "重阳" "腊八" "除夕" "元旦" "劳动节" "国庆节"; empty for
// None.
QString FestivalName(Festival festival);

enum class DayLabelKind
{
    LunarDay,   // "初二" .. "三十"
    LunarMonth, // on the first day of a month its name: "正月", "闰六月", "冬月"
    SolarTerm,  // "立春"
    Festival    // "春节"
};

struct DayLabel
{
    QString text;
    DayLabelKind kind = DayLabelKind::LunarDay;
    // The label in two characters, for a cell that has room for no more: the text itself where
    // it is that short, "劳动" "国庆" for the holidays, "闰六" for a leap month's "闰六月".
    QString shortText;
};

// The label under a day's number: a festival if there is one, else a solar term, else the month's
// name on its first day, else the lunar day. Nothing outside 1901-01-01 .. 2100-12-31.
std::optional<DayLabel> LunarDayLabel(CalendarDate date);

// The Chinese calendar of one cell.
struct AlmanacDay
{
    CalendarDate date;
    std::optional<LunarDate> lunar; // nothing outside the covered days
    DayLabel label;                 // empty text outside the covered days
    std::optional<HolidayDay> holiday;
};

// The cells of a month grid (CellDate order) and the title's lunar year.
struct MonthAlmanac
{
    quint16 year = 0; // the displayed month the cells are of; 0 for none
    int month = 0;    // 1..12; 0 for none
    std::array<AlmanacDay, kGridCells> cells;
    // The lunar year in which the month ends, "丙午马年" for February 2026 (春节 on the 17th);
    // empty outside the covered years.
    QString yearTitle;

    bool IsFor(quint16 displayedYear, int displayedMonth) const
    {
        return year == displayedYear && month == displayedMonth;
    }
};

// Worked out once per displayed month: the solar terms of a year are computed on first use and
// kept, the rest is table lookups.
MonthAlmanac ComposeMonthAlmanac(quint16 year, int month, const HolidayTable &holidays);
