#pragma once

#include "almanac/lunardate.h"

#include <QtGlobal>

#include <vector>

// The lunar months of almanac/lunardate.h in the order they come, leap months in their place,
// from the month holding kFirstLunarDay to the one holding kLastLunarDay: the sequence 农历每月
// counts in. Worked out once from the lunar layer's own answers, so a repetition falls where
// the calendar shows that lunar date.

struct LunarMonth
{
    qint64 start = 0; // DayNumber of its first day (before kFirstLunarDay for the first month)
    int days = 0;     // 29 or 30
    int year = 0;
    int month = 0;
    bool leap = false;
};

const std::vector<LunarMonth> &LunarMonths();

// The position in LunarMonths() of the month holding day (a DayNumber): -1 before the first
// month, the last position after the last month.
qint64 LunarMonthAt(qint64 day);
