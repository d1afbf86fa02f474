#include "almanac/lunardate.h"

#include "store/calendardate.h"

#include <array>

namespace {

// One entry a lunar year, 1900..2100:
//   bits  0..12  the lengths of the year's months in the order they come, the leap month in its
//                place after the month it repeats: bit i set = the (i+1)-th month has 30 days,
//                clear = 29; a year without a leap month uses bits 0..11
//   bits 13..16  the leap month, 1..12, or 0 for none
//   bits 17..22  the day of the Gregorian year on which the lunar year begins, 0 = 1 January
//
// Source: the month lengths and leap months are those of the lunar-information table for
// 1900-2100 published with the npm package solarlunar 3.1.0 (ISC licence, file
// dist/solarlunar.cjs, array lunarInfo: 1900-2049 the long-circulating table, 2050-2100 marked
// in the file as added by JJonline), re-encoded here with each year's first day worked out from
// the chain of month lengths (lunar year 1900 begins on 1900-01-31). Checked against the Hong
// Kong Observatory's Gregorian-Lunar Calendar Conversion Tables where they were at hand (January
// to March of 1923, 1978, 1988 and 2009, the whole of 2020), against the Spring Festivals
// 1901-2099 of Debian's python3-lunardate, and against an astronomical computation of new moons
// and principal terms (the npm package lunar-javascript 1.7.7) for every month; that computation
// parts from the table in two months only, where a new moon lies within minutes of midnight
// China Standard Time, and the published table is kept:
//   1933  the leap fifth month has 29 days (the sixth month begins on 1933-07-22; the new moon
//         fell at about 00:03 on 07-23)
//   2097  the sixth month has 30 days (the seventh begins on 2097-08-08; the new moon is
//         predicted for about 23:59 on 08-07)
// The Observatory itself names 2057-09-28, 2089-09-04 and 2097-08-07 as new moons too close to
// midnight to fix the day for certain.
constexpr std::array<quint32, 201> kYears = {
    0x03d16d2, 0x0620752, 0x04c0ea5, 0x038b64a, 0x05c064b, // 1900
    0x0440a9b, 0x0309556, 0x056056a, 0x0400b59, 0x02a5752, // 1905
    0x0500752, 0x03adb25, 0x0600b25, 0x0480a4b, 0x032b4ab, // 1910
    0x05802ad, 0x042056b, 0x02c4b69, 0x0520da9, 0x03efd92, // 1915
    0x0640e92, 0x04c0d25, 0x036ba4d, 0x05c0a56, 0x04602b6, // 1920
    0x02e95b5, 0x05606d4, 0x0400ea9, 0x02c5e92, 0x0500e92, // 1925
    0x03acd26, 0x05e052b, 0x0480a57, 0x032b2d6, 0x0580b5a, // 1930
    0x04406d4, 0x02e6ec9, 0x0520749, 0x03cf693, 0x0620a93, // 1935
    0x04c052b, 0x034ca5b, 0x05a0aad, 0x046056a, 0x0309b55, // 1940
    0x0560ba4, 0x0400b49, 0x02a5a93, 0x0500a95, 0x038f52d, // 1945
    0x05e0536, 0x0480aad, 0x034b5aa, 0x05805b2, 0x0420da5, // 1950
    0x02e7d4a, 0x0540d4a, 0x03d0a95, 0x0600a97, 0x04c0556, // 1955
    0x036cab5, 0x05a0ad5, 0x04606d2, 0x0308ea5, 0x0560ea5, // 1960
    0x040064a, 0x0286c97, 0x04e0a9b, 0x03af55a, 0x05e056a, // 1965
    0x0480b69, 0x034b752, 0x05a0b52, 0x0420b25, 0x02c964b, // 1970
    0x0520a4b, 0x03d14ab, 0x06002ad, 0x04a056d, 0x036cb69, // 1975
    0x05c0da9, 0x0460d92, 0x0309d25, 0x0560d25, 0x0415a4d, // 1980
    0x0640a56, 0x04e02b6, 0x038c5b5, 0x05e06d5, 0x0480ea9, // 1985
    0x034be92, 0x05a0e92, 0x0440d26, 0x02c6a56, 0x0500a57, // 1990
    0x03d14d6, 0x062035a, 0x04a06d5, 0x036b6c9, 0x05c0749, // 1995
    0x0460693, 0x02e952b, 0x054052b, 0x03e0a5b, 0x02a555a, // 2000
    0x04e056a, 0x038fb55, 0x0600ba4, 0x04a0b49, 0x032ba93, // 2005
    0x0580a95, 0x042052d, 0x02c8aad, 0x0500ab5, 0x03d35aa, // 2010
    0x06205d2, 0x04c0da5, 0x036dd4a, 0x05c0d4a, 0x0460c95, // 2015
    0x030952e, 0x0540556, 0x03e0ab5, 0x02a55b2, 0x05006d2, // 2020
    0x038cea5, 0x05e0725, 0x048064b, 0x032ac97, 0x0560cab, // 2025
    0x042055a, 0x02c6ad6, 0x0520b69, 0x03d7752, 0x0620b52, // 2030
    0x04c0b25, 0x036da4b, 0x05a0a4b, 0x04404ab, 0x02ea55b, // 2035
    0x05405ad, 0x03e0b6a, 0x02a5b52, 0x0500d92, 0x03afd25, // 2040
    0x05e0d25, 0x0480a55, 0x032b4ad, 0x05804b6, 0x04005b5, // 2045
    0x02c6daa, 0x0520ec9, 0x03f1e92, 0x0620e92, 0x04c0d26, // 2050
    0x036ca56, 0x05a0a57, 0x04404d6, 0x02e86d5, 0x0540755, // 2055
    0x0400749, 0x0286e93, 0x04e0693, 0x038f52b, 0x05e052b, // 2060
    0x0460a5b, 0x032b55a, 0x058056a, 0x0420b65, 0x02c974a, // 2065
    0x0520b4a, 0x03d1a95, 0x0620a95, 0x04a052d, 0x034caad, // 2070
    0x05a0ab5, 0x04605aa, 0x02e8ba5, 0x0540da5, 0x0400d4a, // 2075
    0x02a7c95, 0x04e0c96, 0x038f94e, 0x05e0556, 0x0480ab5, // 2080
    0x032b5b2, 0x05806d2, 0x0420ea5, 0x02e8e4a, 0x050068b, // 2085
    0x03b0c97, 0x06004ab, 0x04a055b, 0x034cad6, 0x05a0b6a, // 2090
    0x0460752, 0x0309725, 0x0540b25, 0x03e0a8b, 0x028549b, // 2095
    0x04e04ab, // 2100
};

constexpr int YearLeap(quint32 entry)
{
    return int((entry >> 13) & 0xF);
}

constexpr int MonthCount(quint32 entry)
{
    return YearLeap(entry) == 0 ? 12 : 13;
}

constexpr int MonthLength(quint32 entry, int position)
{
    return (entry >> position) & 1 ? 30 : 29;
}

constexpr int NewYearDayNumber(int year)
{
    const quint32 entry = kYears[year - kFirstLunarYear];
    return DayNumber(CalendarDate{quint16(year), 1, 1}) + int((entry >> 17) & 0x3F);
}

constexpr int YearLength(quint32 entry)
{
    int days = 0;
    for (int i = 0; i < MonthCount(entry); ++i)
        days += MonthLength(entry, i);
    return days;
}

// The table is one chain of months: each year ends the day before the next begins.
constexpr bool ChainHolds()
{
    for (int y = kFirstLunarYear; y < kLastLunarYear; ++y)
        if (NewYearDayNumber(y) + YearLength(kYears[y - kFirstLunarYear]) != NewYearDayNumber(y + 1))
            return false;
    return true;
}
static_assert(ChainHolds(), "a year's months must end the day before the next year begins");

// Position 0..12 of a month within its year's entry, or -1 when the year has no such month.
int MonthPosition(quint32 entry, int month, bool leap)
{
    const int leapMonth = YearLeap(entry);
    if (month < 1 || month > 12 || (leap && leapMonth != month))
        return -1;
    return month - 1 + (leap || (leapMonth != 0 && month > leapMonth) ? 1 : 0);
}

bool InRange(int year)
{
    return year >= kFirstLunarYear && year <= kLastLunarYear;
}

const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QString kAnimals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");

// Position of a year in the sixty-year cycle counted from a 甲子 year (1984), 0..59.
int CyclePosition(int year)
{
    return ((year - 1984) % 60 + 60) % 60;
}

} // namespace

std::optional<LunarDate> ToLunar(CalendarDate date)
{
    const int n = DayNumber(date);
    if (n < DayNumber(kFirstLunarDay) || n > DayNumber(kLastLunarDay))
        return std::nullopt;
    int year = date.year;
    if (n < NewYearDayNumber(year))
        --year; // January or February before the lunar new year
    const quint32 entry = kYears[year - kFirstLunarYear];
    const int leapMonth = YearLeap(entry);
    int offset = n - NewYearDayNumber(year);
    for (int i = 0; i < MonthCount(entry); ++i) {
        const int length = MonthLength(entry, i);
        if (offset < length) {
            const bool leap = leapMonth != 0 && i == leapMonth;
            const int month = leapMonth != 0 && i >= leapMonth ? i : i + 1;
            return LunarDate{year, month, offset + 1, leap};
        }
        offset -= length;
    }
    return std::nullopt; // not reached: the chain of years covers every day
}

std::optional<CalendarDate> FromLunar(LunarDate date)
{
    if (!InRange(date.year))
        return std::nullopt;
    const quint32 entry = kYears[date.year - kFirstLunarYear];
    const int position = MonthPosition(entry, date.month, date.leap);
    if (position < 0 || date.day < 1 || date.day > MonthLength(entry, position))
        return std::nullopt;
    int n = NewYearDayNumber(date.year) + date.day - 1;
    for (int i = 0; i < position; ++i)
        n += MonthLength(entry, i);
    if (n < DayNumber(kFirstLunarDay) || n > DayNumber(kLastLunarDay))
        return std::nullopt;
    return DateOfDayNumber(n);
}

std::optional<CalendarDate> LunarNewYear(int year)
{
    if (!InRange(year))
        return std::nullopt;
    return DateOfDayNumber(NewYearDayNumber(year));
}

int LeapMonth(int year)
{
    return InRange(year) ? YearLeap(kYears[year - kFirstLunarYear]) : 0;
}

int LunarMonthDays(int year, int month, bool leap)
{
    if (!InRange(year))
        return 0;
    const quint32 entry = kYears[year - kFirstLunarYear];
    const int position = MonthPosition(entry, month, leap);
    return position < 0 ? 0 : MonthLength(entry, position);
}

int LunarYearDays(int year)
{
    return InRange(year) ? YearLength(kYears[year - kFirstLunarYear]) : 0;
}

QString StemBranchYear(int year)
{
    const int p = CyclePosition(year);
    return QString(kStems[p % 10]) + kBranches[p % 12];
}

QString ZodiacAnimal(int year)
{
    return QString(kAnimals[CyclePosition(year) % 12]);
}

QString LunarYearTitle(int year)
{
    return StemBranchYear(year) + ZodiacAnimal(year) + QStringLiteral("年");
}

QString LunarMonthName(int month, bool leap)
{
    static const QString names[12] = {
        QStringLiteral("正月"), QStringLiteral("二月"), QStringLiteral("三月"),
        QStringLiteral("四月"), QStringLiteral("五月"), QStringLiteral("六月"),
        QStringLiteral("七月"), QStringLiteral("八月"), QStringLiteral("九月"),
        QStringLiteral("十月"), QStringLiteral("冬月"), QStringLiteral("腊月")};
    if (month < 1 || month > 12)
        return {};
    return leap ? QStringLiteral("闰") + names[month - 1] : names[month - 1];
}

QString LunarDayName(int day)
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    if (day < 1 || day > 30)
        return {};
    if (day == 10)
        return QStringLiteral("初十");
    if (day == 20)
        return QStringLiteral("二十");
    if (day == 30)
        return QStringLiteral("三十");
    static const QString tens[3] = {QStringLiteral("初"), QStringLiteral("十"), QStringLiteral("廿")};
    return tens[day / 10] + digits[day % 10 - 1];
}
