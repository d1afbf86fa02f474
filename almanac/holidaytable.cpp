#include "almanac/holidaytable.h"

#include "almanac/lunardate.h"
#include "almanac/solarterms.h"
#include "platform/regularfile.h"
#include "store/calendardate.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

std::optional<CalendarDate> ParseDate(QStringView text)
{
    // yyyy-mm-dd exactly: four, two and two ASCII digits.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    auto number = [text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 1 || month < 0 || day < 1 || day > DaysInMonth(month, quint16(year)))
        return std::nullopt;
    return CalendarDate{quint16(year), quint16(month), quint16(day)};
}

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The line split into its first two fields and the rest.
struct Fields
{
    QStringView date, kind, name;
};

Fields Split(QStringView line)
{
    Fields f;
    auto take = [&line]() {
        qsizetype i = 0;
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        qsizetype j = i;
        while (j < line.size() && !IsSpace(line[j]))
            ++j;
        const QStringView field = line.mid(i, j - i);
        line = line.mid(j);
        return field;
    };
    f.date = take();
    f.kind = take();
    f.name = line.trimmed();
    return f;
}

} // namespace

// The days off of 《全国年节及纪念日放假办法》 (issued by the Government Administration Council
// on 1949-12-23; revised by the State Council in 1999, 2007, 2013 and, by its decree No. 795 of
// 2024-11-10, a fourth time, in force from 2025-01-01), article 2, the holidays of all citizens:
//   元旦     1 day    1 January
//   春节     4 days   农历除夕 and 正月初一 to 初三
//   清明节   1 day    the day of the solar term 清明
//   劳动节   2 days   1 and 2 May
//   端午节   1 day    农历五月初五
//   中秋节   1 day    农历八月十五
//   国庆节   3 days   1 to 3 October
// Article 6 gives a holiday that falls on a Saturday or Sunday a day off on a workday instead
// (补假), and the yearly notice moves days off and makes weekend days workdays (调休); the
// regulation fixes neither date, so neither is here. Article 3's holidays of some citizens only
// (a half day for women on 8 March, ...) are not days off for everyone and are left out.
std::optional<HolidayDay> StatutoryHoliday(CalendarDate date)
{
    if (date.year < kFirstStatutoryYear || date.year > kLastStatutoryYear)
        return std::nullopt;
    const auto off = [](const QString &name) {
        return HolidayDay{HolidayKind::Off, name, HolidaySource::Law};
    };
    const std::optional<LunarDate> lunar = ToLunar(date);
    const bool midAutumn = lunar && !lunar->leap && lunar->month == 8 && lunar->day == 15;
    if (date.month == 1 && date.day == 1)
        return off(QStringLiteral("元旦"));
    if (date.month == 5 && date.day <= 2)
        return off(QStringLiteral("劳动节"));
    if (date.month == 10 && date.day <= 3) {
        // 中秋 can fall on one of these days (as on 2020-10-01); the days do not add up.
        return off(midAutumn ? QStringLiteral("国庆节、中秋节") : QStringLiteral("国庆节"));
    }
    // 除夕 is the last day of the lunar year, 腊月廿九 where 腊月 has 29 days: the day before
    // 正月初一. Both it and 初一 to 初三 lie in the Gregorian year of that 正月初一.
    if (const std::optional<CalendarDate> newYear = LunarNewYear(date.year)) {
        const int fromNewYear = DayNumber(date) - DayNumber(*newYear);
        if (fromNewYear >= -1 && fromNewYear <= 2)
            return off(QStringLiteral("春节"));
    }
    constexpr int kQingming = 6; // kSolarTermNames[6], 清明
    if (SolarTermDate(date.year, kQingming) == date)
        return off(QStringLiteral("清明节"));
    if (lunar && !lunar->leap && lunar->month == 5 && lunar->day == 5)
        return off(QStringLiteral("端午节"));
    if (midAutumn)
        return off(QStringLiteral("中秋节"));
    return std::nullopt;
}

HolidayTable HolidayTable::Parse(QStringView text, const QString &source,
                                 QList<HolidayLineError> *errors)
{
    HolidayTable table;
    auto report = [&](int number, QStringView line, const QString &reason) {
        if (errors)
            errors->append(HolidayLineError{source, number, line.toString(), reason});
    };
    int number = 0;
    for (QStringView line : text.split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (number == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1); // a byte order mark some editors write
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const Fields f = Split(trimmed);
        const std::optional<CalendarDate> date = ParseDate(f.date);
        if (!date) {
            report(number, line, QStringLiteral("日期不是有效的 yyyy-mm-dd"));
            continue;
        }
        HolidayKind kind;
        if (f.kind == u"休")
            kind = HolidayKind::Off;
        else if (f.kind == u"班")
            kind = HolidayKind::Workday;
        else {
            report(number, line, QStringLiteral("类别应为“休”或“班”"));
            continue;
        }
        if (f.name.isEmpty()) {
            report(number, line, QStringLiteral("缺少节日名称"));
            continue;
        }
        const int key = DayNumber(*date);
        if (table.m_days.contains(key)) {
            report(number, line, QStringLiteral("这一天前面已经写过"));
            continue;
        }
        table.m_days.insert(key, HolidayDay{kind, f.name.toString()});
        table.m_years.insert(date->year);
    }
    return table;
}

HolidayTable HolidayTable::Merged(const HolidayTable &base, const HolidayTable &over)
{
    HolidayTable merged = over;
    for (auto it = base.m_days.cbegin(); it != base.m_days.cend(); ++it) {
        const int year = DateOfDayNumber(it.key()).year;
        if (!over.m_years.contains(year)) {
            merged.m_days.insert(it.key(), it.value());
            merged.m_years.insert(year);
        }
    }
    return merged;
}

std::optional<HolidayDay> HolidayTable::Find(CalendarDate date) const
{
    if (!m_years.contains(date.year))
        return StatutoryHoliday(date);
    const auto it = m_days.constFind(DayNumber(date));
    if (it == m_days.cend())
        return std::nullopt;
    return *it;
}

YearArrangement HolidayTable::Arrangement(int year) const
{
    if (m_years.contains(year))
        return YearArrangement::Notice;
    if (year >= kFirstStatutoryYear && year <= kLastStatutoryYear)
        return YearArrangement::LawOnly;
    return YearArrangement::None;
}

QList<int> HolidayTable::Years() const
{
    QList<int> years(m_years.cbegin(), m_years.cend());
    std::sort(years.begin(), years.end());
    return years;
}

namespace {

void ReportUnreadable(const QString &path, const QString &reason, QList<HolidayLineError> *errors)
{
    if (errors)
        errors->append(HolidayLineError{path, 0, {}, QStringLiteral("无法读取：") + reason});
}

// The shipped table, a resource compiled into the program.
HolidayTable ReadBuiltIn(QList<HolidayLineError> *errors)
{
    QFile file(kBuiltInHolidayFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportUnreadable(kBuiltInHolidayFile, file.errorString(), errors);
        return {};
    }
    return HolidayTable::Parse(QString::fromUtf8(file.readAll()), kBuiltInHolidayFile, errors);
}

} // namespace

HolidayTable LoadHolidayTable(const QString &dataDirectory, QList<HolidayLineError> *errors)
{
    HolidayTable table = ReadBuiltIn(errors);
    if (dataDirectory.isEmpty())
        return table;
    // The data directory may hold anything under this name: a FIFO would block the start-up
    // in open(), /dev/zero or /dev/urandom would fill the memory.
    const QString path = QDir(dataDirectory).filePath(kHolidayFileName);
    const FileRead read = ReadRegularFile(path, kMaxHolidayFileBytes);
    if (read.problem == FileProblem::Missing)
        return table;
    if (!read.Ok()) {
        ReportUnreadable(path, DescribeFileProblem(read), errors);
        return table;
    }
    return HolidayTable::Merged(table, HolidayTable::Parse(QString::fromUtf8(read.bytes), path,
                                                           errors));
}
