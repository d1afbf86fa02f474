#pragma once

#include "store/calendardate.h"

#include <QString>

#include <optional>

// The Chinese lunisolar calendar (农历) of the Gregorian days 1901-01-01 .. 2100-12-31, the
// calendar China issues: months begin on the day of the new moon in China Standard Time, the
// winter solstice falls in the eleventh month, and a thirteen-month year repeats as a leap month
// (闰月) the first month that holds no principal solar term.
//
// Lunar years are numbered by the Gregorian year in which their first day (正月初一) falls: the
// lunar year 2026 runs from 2026-02-17 to 2027-02-05. Months are 1..12; a leap month carries the
// number of the month it follows and the leap flag. The lunar years 1900 (from its eleventh month
// on) .. 2100 are covered; everything outside gives nothing.

struct LunarDate
{
    int year = 0;      // 1900..2100
    int month = 1;     // 1..12
    int day = 1;       // 1..30
    bool leap = false; // the leap month after month `month`

    friend bool operator==(const LunarDate &, const LunarDate &) = default;
};

inline constexpr CalendarDate kFirstLunarDay{1901, 1, 1};
inline constexpr CalendarDate kLastLunarDay{2100, 12, 31};
inline constexpr int kFirstLunarYear = 1900;
inline constexpr int kLastLunarYear = 2100;

// The lunar date of a Gregorian day; nothing outside kFirstLunarDay .. kLastLunarDay.
std::optional<LunarDate> ToLunar(CalendarDate date);
// The Gregorian day of a lunar date; nothing for a date that does not exist (a 30th of a 29-day
// month, a leap month the year does not have) or that lies outside the covered days.
std::optional<CalendarDate> FromLunar(LunarDate date);

// The first day of the lunar year (春节); nothing outside 1900..2100.
std::optional<CalendarDate> LunarNewYear(int year);
// The leap month of a lunar year, 1..12, or 0 when it has none (or lies outside 1900..2100).
int LeapMonth(int year);
// 29 or 30; 0 for a month the year does not have.
int LunarMonthDays(int year, int month, bool leap);
// 353..355 or 383..385; 0 outside 1900..2100.
int LunarYearDays(int year);

// The sexagenary (stem-branch, 干支) name of a lunar year, "丙午" for 2026; any year.
QString StemBranchYear(int year);
// The zodiac animal (生肖) of a lunar year, "马" for 2026; any year.
QString ZodiacAnimal(int year);
// The year's name as a calendar's title gives it: "丙午马年".
QString LunarYearTitle(int year);
// "正月" "二月" .. "十月" "冬月" "腊月", with "闰" before a leap month ("闰六月"); empty for a
// month outside 1..12.
QString LunarMonthName(int month, bool leap);
// "初一" .. "初十" "十一" .. "二十" "廿一" .. "廿九" "三十"; empty outside 1..30.
QString LunarDayName(int day);
