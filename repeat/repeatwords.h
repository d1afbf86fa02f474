#pragma once

#include "repeat/repeatrule.h"
#include "repeat/workdaycalendar.h"
#include "store/timevalue.h"

#include <QString>

// Repeat rules in the user's words, for the editor and the query list. A rule is described for
// its first occurrence, which gives the day, the weekday and the lunar date.
//
// The wording: the period, with its number only when the interval is above 1, then "的" before
// what falls in it when a number stands before it or a list of weekdays follows; a note in
// brackets where the day is moved; the end after a comma.
//   每天  每3天  每个工作日，按法定节假日调休  每2个工作日，按法定节假日调休
//   每周的周三  每2周的周一、周三  (weekdays Monday first)
//   每月15日  每3个月的15日  每月31日（没有31日的月份为该月最后一天）
//   每年3月8日  每2年的3月8日  每年2月29日（平年为2月28日）
//   农历每月初一  农历每2个月的十五  农历每月三十（小月为廿九）
//   每年农历八月十五  每2年的农历八月十五  每年农历腊月三十（小月为廿九）
//   每年农历闰四月初八（没有闰四月的年份为四月初八）
//   按导入的规则重复
//   …，共10次  …，到2027年5月1日 (the last day an occurrence may begin on)
// Once is "不重复".
QString DescribeRepeat(const RepeatRule &rule, const LocalDateTime &first);

// Whether the rule moves the first one's day in some periods because they lack it (the 29th to
// 31st of a month, 29 February, a lunar 30th, a leap month), which the editor states beside the
// choice: then MovedDayNote says how, e.g. "没有31日的月份为该月最后一天"; it is empty for a rule
// that never moves its day.
bool MovesDay(const RepeatRule &rule, const LocalDateTime &first);
QString MovedDayNote(const RepeatRule &rule, const LocalDateTime &first);

// What the editor says of a Workdays rule reaching a year whose arrangement the calendar lacks
// (RepeatSeries::FirstYearWithoutArrangement): that such years are plain Monday to Friday, or,
// for a year with its statutory holidays only, that those are skipped with no make-up workdays.
QString ArrangementNote(const WorkdayCalendar &calendar, int year);
