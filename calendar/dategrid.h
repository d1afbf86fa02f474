#pragma once

#include "store/calendardate.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The 42-cell month grid of the calendar over plain Gregorian dates (store/calendardate.h). The
// week starts on Sunday.

inline constexpr int kGridCells = 42; // 6 rows of 7 columns, Sunday first

// The date daysBack days before the first of the month; 0 gives the first itself. Refuses
// counts of 29 or more (the result could leave the previous month) and gives nothing; a window
// that passes such a count shows kDaysBackRefused as a plain message at that moment.
std::optional<CalendarDate> DateBeforeFirst(quint16 year, int month, int daysBack);
inline const QString kDaysBackRefused = QStringLiteral(" 最大差距天数不能超过28天,将产生错误！");
// The cells before the first of the month, 0..7: the first's weekday, except that a 28-day
// February starting on a Sunday gets a whole week of January above it (7).
int LeadingDays(quint16 year, int month);
// The date of cell 0.
CalendarDate GridStart(quint16 year, int month);
// The date of cell index (0..41).
CalendarDate CellDate(quint16 year, int month, int index);
