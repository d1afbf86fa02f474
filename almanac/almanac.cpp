#include "almanac/almanac.h"

#include "almanac/solarterms.h"
#include "store/calendardate.h"

namespace {

Festival FestivalOf(const LunarDate &lunar)
{
    if (lunar.leap)
        return Festival::None;
    struct Fixed
    {
        int month, day;
        Festival festival;
    };
    static constexpr Fixed fixed[] = {
        {1, 1, Festival::SpringFestival}, {1, 15, Festival::Lantern}, {5, 5, Festival::DragonBoat},
        {7, 7, Festival::Qixi},           {8, 15, Festival::MidAutumn}, {9, 9, Festival::DoubleNinth},
        {12, 8, Festival::Laba},
    };
    for (const Fixed &f : fixed)
        if (f.month == lunar.month && f.day == lunar.day)
            return f.festival;
    return Festival::None;
}

// 除夕 is the day before 正月初一, whatever the length of the last month.
bool IsNewYearsEve(CalendarDate date, const LunarDate &lunar)
{
    if (lunar.month != 12)
        return false;
    if (const std::optional<CalendarDate> next = LunarNewYear(lunar.year + 1))
        return DayNumber(*next) == DayNumber(date) + 1;
    return false;
}

Festival PublicHolidayOn(CalendarDate date)
{
    if (date.year < kFirstPublicHolidayYear || date.day != 1)
        return Festival::None;
    switch (date.month) {
    case 1:
        return Festival::NewYearsDay;
    case 5:
        return Festival::LabourDay;
    case 10:
        return Festival::NationalDay;
    default:
        return Festival::None;
    }
}

Festival FestivalOf(CalendarDate date, const LunarDate &lunar)
{
    if (IsNewYearsEve(date, lunar))
        return Festival::NewYearsEve;
    if (const Festival festival = FestivalOf(lunar); festival != Festival::None)
        return festival;
    return PublicHolidayOn(date);
}

// Two characters at most. The longer labels are three characters, 劳动节, 国庆节 and the leap
// months' 闰六月: each keeps its first two, which say as much.
QString ShortText(const QString &text)
{
    return text.left(2);
}

DayLabel Labelled(const QString &text, DayLabelKind kind)
{
    return {text, kind, ShortText(text)};
}

DayLabel LabelOf(CalendarDate date, const LunarDate &lunar)
{
    if (const Festival festival = FestivalOf(date, lunar); festival != Festival::None)
        return Labelled(FestivalName(festival), DayLabelKind::Festival);
    if (const std::optional<int> term = SolarTermOn(date))
        return Labelled(kSolarTermNames[*term], DayLabelKind::SolarTerm);
    if (lunar.day == 1)
        return Labelled(LunarMonthName(lunar.month, lunar.leap), DayLabelKind::LunarMonth);
    return Labelled(LunarDayName(lunar.day), DayLabelKind::LunarDay);
}

} // namespace

Festival FestivalOn(CalendarDate date)
{
    const std::optional<LunarDate> lunar = ToLunar(date);
    return lunar ? FestivalOf(date, *lunar) : Festival::None;
}

QString FestivalName(Festival festival)
{
    switch (festival) {
    case Festival::SpringFestival:
        return QStringLiteral("春节");
    case Festival::Lantern:
        return QStringLiteral("元宵");
    case Festival::DragonBoat:
        return QStringLiteral("端午");
    case Festival::Qixi:
        return QStringLiteral("七夕");
    case Festival::MidAutumn:
        return QStringLiteral("中秋");
    case Festival::DoubleNinth:
        return QStringLiteral("重阳");
    case Festival::Laba:
        return QStringLiteral("腊八");
    case Festival::NewYearsEve:
        return QStringLiteral("除夕");
    case Festival::NewYearsDay:
        return QStringLiteral("元旦");
    case Festival::LabourDay:
        return QStringLiteral("劳动节");
    case Festival::NationalDay:
        return QStringLiteral("国庆节");
    case Festival::None:
        break;
    }
    return {};
}

std::optional<DayLabel> LunarDayLabel(CalendarDate date)
{
    const std::optional<LunarDate> lunar = ToLunar(date);
    if (!lunar)
        return std::nullopt;
    return LabelOf(date, *lunar);
}

MonthAlmanac ComposeMonthAlmanac(quint16 year, int month, const HolidayTable &holidays)
{
    MonthAlmanac almanac;
    almanac.year = year;
    almanac.month = month;
    for (int i = 0; i < kGridCells; ++i) {
        AlmanacDay &cell = almanac.cells[i];
        cell.date = CellDate(year, month, i);
        cell.lunar = ToLunar(cell.date);
        if (cell.lunar)
            cell.label = LabelOf(cell.date, *cell.lunar);
        cell.holiday = holidays.Find(cell.date);
    }
    const CalendarDate last{year, quint16(month), quint16(DaysInMonth(month, year))};
    if (const std::optional<LunarDate> lunar = ToLunar(last))
        almanac.yearTitle = LunarYearTitle(lunar->year);
    return almanac;
}
