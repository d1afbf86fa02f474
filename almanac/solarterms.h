#pragma once

#include "store/calendardate.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The 24 solar terms (节气) of the Gregorian years 1901..2100: the instants at which the sun's
// apparent geocentric longitude, referred to the true equinox of date, reaches a multiple of
// 15 degrees, and the days on which they fall in China Standard Time (UTC+8).
//
// Terms are numbered in the order they fall in a Gregorian year: 0 = 小寒 (285 degrees),
// 1 = 大寒 (300), 2 = 立春 (315), ... 18 = 立冬 (225), 19 = 小雪, 20 = 大雪, 21 = 冬至 (270)...
// in full kSolarTermNames; every year holds each term once. Even indices are the sectional
// terms (节), odd ones the principal terms (中气) that decide the lunar months.
//
// Method, and why it gets the day right: the sun comes from the VSOP87 theory (Bretagnon and
// Francou, 1988, series D: Earth, ecliptic of date), with the terms Meeus keeps in Astronomical
// Algorithms (2nd ed., appendix III) and the further terms of the longitude series down to 5e-8
// radian; then the FK5 frame correction, the IAU 2000 precession-rate correction, nutation in
// longitude from the IAU 1980 terms of 0.01" and more (Meeus table 22.A) and aberration from the
// sun's distance. Dynamical time becomes universal time through delta-T from the polynomials of
// Espenak and Meeus (NASA TP-2006-214141). Against the Swiss Ephemeris 2.10 (JPL DE431) the
// instants agree within 4 seconds of dynamical time over 1901..2100 (1 second r.m.s.), so every
// term of the past lands on the day a precise ephemeris gives, the closest being 大寒 1979 at
// 23:59:55. Meeus's low-precision theory (0.01 degree, a quarter of an hour) or the appendix III
// series alone (20 seconds) would put such terms on the wrong day. For the future the
// unknown delta-T dominates (seconds now, a minute or two by 2100): the Hong Kong Observatory
// names the terms whose day stays uncertain for that reason, the winter solstice of 2021, the
// vernal equinox of 2051, 立春 2083 and the vernal equinox of 2084.

inline constexpr int kSolarTermCount = 24;
inline constexpr int kFirstSolarTermYear = 1901;
inline constexpr int kLastSolarTermYear = 2100;

inline const QString kSolarTermNames[kSolarTermCount] = {
    QStringLiteral("小寒"), QStringLiteral("大寒"), QStringLiteral("立春"), QStringLiteral("雨水"),
    QStringLiteral("惊蛰"), QStringLiteral("春分"), QStringLiteral("清明"), QStringLiteral("谷雨"),
    QStringLiteral("立夏"), QStringLiteral("小满"), QStringLiteral("芒种"), QStringLiteral("夏至"),
    QStringLiteral("小暑"), QStringLiteral("大暑"), QStringLiteral("立秋"), QStringLiteral("处暑"),
    QStringLiteral("白露"), QStringLiteral("秋分"), QStringLiteral("寒露"), QStringLiteral("霜降"),
    QStringLiteral("立冬"), QStringLiteral("小雪"), QStringLiteral("大雪"), QStringLiteral("冬至")};

inline constexpr int kWinterSolstice = 23;

// The sun's apparent longitude in degrees, [0, 360), at a Julian Ephemeris Day (dynamical time).
double ApparentSolarLongitude(double julianEphemerisDay);
// Delta-T = TT - UT in seconds for a (fractional) Gregorian year.
double DeltaT(double year);

// The instant of a term as seconds since 1970-01-01 00:00:00 UTC; nothing outside the years
// 1901..2100 or for an index outside 0..23.
std::optional<qint64> SolarTermTime(int year, int index);
// The day of a term in China Standard Time; nothing as for SolarTermTime.
std::optional<CalendarDate> SolarTermDate(int year, int index);
// The term that falls on a day (China Standard Time), 0..23, or nothing. The days of a year's
// terms are worked out once and kept, so a calendar may ask for every cell it draws.
std::optional<int> SolarTermOn(CalendarDate date);
