#include "almanac/lunardate.h"
#include "almanac/solarterms.h"
#include "store/calendardate.h"
#include "tests/support/suiteguard.h"

#include <QFile>
#include <QTest>

#include <optional>

namespace {

QDate ToQDate(CalendarDate d)
{
    return QDate(d.year, d.month, d.day);
}

CalendarDate FromQDate(QDate d)
{
    return CalendarDate{quint16(d.year()), quint16(d.month()), quint16(d.day())};
}

// The data lines of a file in tests/almanac/data, split at spaces; # lines are comments.
QList<QStringList> DataLines(const char *name)
{
    QFile file(QStringLiteral(QUANDEL_ALMANAC_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line.split(u' ', Qt::SkipEmptyParts));
    }
    return lines;
}

QDate Iso(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

} // namespace

class TestLunarDate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void springFestival_data();
    void springFestival();
    void springFestivalEveryYear();
    void hongKongObservatoryMonths_data();
    void hongKongObservatoryMonths();
    void monthStartsAgreeWithAstronomy();
    void leapMonth_data();
    void leapMonth();
    void everyDayOfTheRange();
    void everyYear();
    void toLunarEdges_data();
    void toLunarEdges();
    void fromLunarRefuses_data();
    void fromLunarRefuses();
    void yearNames_data();
    void yearNames();
    void monthAndDayNames_data();
    void monthAndDayNames();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestLunarDate::springFestival_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("date");
    // Hong Kong Observatory, Gregorian-Lunar Calendar Conversion Tables of those years.
    QTest::newRow("1923, HKO table") << 1923 << QDate(1923, 2, 16);
    QTest::newRow("1978, HKO table") << 1978 << QDate(1978, 2, 7);
    QTest::newRow("1988, HKO table") << 1988 << QDate(1988, 2, 17);
    QTest::newRow("2009, HKO table") << 2009 << QDate(2009, 1, 26);
    QTest::newRow("2020, HKO table") << 2020 << QDate(2020, 1, 25);
    // State Council holiday notices: 除夕 2024-02-09, 除夕 2025-01-28, 腊月二十八 2026-02-15
    // in a 29-day 腊月.
    QTest::newRow("2024, day after 除夕 of the notice") << 2024 << QDate(2024, 2, 10);
    QTest::newRow("2025, day after 除夕 of the notice") << 2025 << QDate(2025, 1, 29);
    QTest::newRow("2026, two days after 腊月二十八 of the notice") << 2026 << QDate(2026, 2, 17);
    // lunar-javascript 1.7.7 (tests/almanac/data/month-starts.txt).
    QTest::newRow("2100, last year of the range") << 2100 << QDate(2100, 2, 9);
}

void TestLunarDate::springFestival()
{
    QFETCH(int, year);
    QFETCH(QDate, date);
    const std::optional<CalendarDate> newYear = LunarNewYear(year);
    QVERIFY(newYear);
    QCOMPARE(ToQDate(*newYear), date);
    QCOMPARE(ToLunar(FromQDate(date)), (LunarDate{year, 1, 1, false}));
    QCOMPARE(ToLunar(FromQDate(date.addDays(-1)))->year, year - 1);
}

void TestLunarDate::springFestivalEveryYear()
{
    // Debian's python3-lunardate, a separately kept transcription of the month table.
    const QList<QStringList> lines = DataLines("spring-festivals.txt");
    QCOMPARE(lines.size(), 2099 - 1901 + 1);
    for (const QStringList &f : lines) {
        const int year = f[0].toInt();
        const std::optional<CalendarDate> newYear = LunarNewYear(year);
        QVERIFY(newYear);
        QCOMPARE(ToQDate(*newYear), Iso(f[1]));
    }
}

void TestLunarDate::hongKongObservatoryMonths_data()
{
    // First days of months in the Hong Kong Observatory's conversion tables (January to March of
    // 1923, 1978, 1988 and 2009; the whole of 2020 with its leap fourth month).
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1923 腊月") << QDate(1923, 1, 17) << 1922 << 12 << false;
    QTest::newRow("1923 二月") << QDate(1923, 3, 17) << 1923 << 2 << false;
    QTest::newRow("1978 腊月") << QDate(1978, 1, 9) << 1977 << 12 << false;
    QTest::newRow("1978 二月") << QDate(1978, 3, 9) << 1978 << 2 << false;
    QTest::newRow("1988 腊月") << QDate(1988, 1, 19) << 1987 << 12 << false;
    QTest::newRow("1988 二月") << QDate(1988, 3, 18) << 1988 << 2 << false;
    QTest::newRow("2009 二月") << QDate(2009, 2, 25) << 2009 << 2 << false;
    QTest::newRow("2020 二月") << QDate(2020, 2, 23) << 2020 << 2 << false;
    QTest::newRow("2020 三月") << QDate(2020, 3, 24) << 2020 << 3 << false;
    QTest::newRow("2020 四月") << QDate(2020, 4, 23) << 2020 << 4 << false;
    QTest::newRow("2020 闰四月") << QDate(2020, 5, 23) << 2020 << 4 << true;
    QTest::newRow("2020 五月") << QDate(2020, 6, 21) << 2020 << 5 << false;
    QTest::newRow("2020 六月") << QDate(2020, 7, 21) << 2020 << 6 << false;
    QTest::newRow("2020 七月") << QDate(2020, 8, 19) << 2020 << 7 << false;
    QTest::newRow("2020 八月") << QDate(2020, 9, 17) << 2020 << 8 << false;
    QTest::newRow("2020 九月") << QDate(2020, 10, 17) << 2020 << 9 << false;
    QTest::newRow("2020 十月") << QDate(2020, 11, 15) << 2020 << 10 << false;
    QTest::newRow("2020 冬月") << QDate(2020, 12, 15) << 2020 << 11 << false;
}

void TestLunarDate::hongKongObservatoryMonths()
{
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(bool, leap);
    QCOMPARE(ToLunar(FromQDate(date)), (LunarDate{year, month, 1, leap}));
    QVERIFY(ToLunar(FromQDate(date.addDays(-1)))->day >= 29);
}

void TestLunarDate::monthStartsAgreeWithAstronomy()
{
    // Every month start of an astronomical computation (lunar-javascript). The table parts
    // from it in the two months its comment names, where the new moon lies within minutes of
    // midnight: the computation begins 六月 1933 on 07-23 and 七月 2097 on 08-07.
    QStringList disagreements;
    const QList<QStringList> lines = DataLines("month-starts.txt");
    QVERIFY(lines.size() > 2400);
    for (const QStringList &f : lines) {
        const QDate expected = Iso(f[0]);
        const LunarDate lunar{f[1].toInt(), f[2].toInt(), 1, f[3] == u"1"};
        const std::optional<CalendarDate> start = FromLunar(lunar);
        if (!start || ToQDate(*start) != expected)
            disagreements.append(f[0]);
    }
    QCOMPARE(disagreements, (QStringList{QStringLiteral("1933-07-23"), QStringLiteral("2097-08-07")}));
    QCOMPARE(ToQDate(*FromLunar({1933, 6, 1, false})), QDate(1933, 7, 22));
    QCOMPARE(ToQDate(*FromLunar({2097, 7, 1, false})), QDate(2097, 8, 8));
}

void TestLunarDate::leapMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("leap");
    QTest::newRow("2020: leap 4") << 2020 << 4;
    QTest::newRow("2023: leap 2") << 2023 << 2;
    QTest::newRow("2025: leap 6") << 2025 << 6;
    QTest::newRow("2028: leap 5") << 2028 << 5;
    QTest::newRow("2033: leap 11") << 2033 << 11;
    QTest::newRow("2024: none") << 2024 << 0;
    QTest::newRow("2026: none") << 2026 << 0;
    QTest::newRow("1899: outside the table") << 1899 << 0;
    QTest::newRow("2101: outside the table") << 2101 << 0;
}

void TestLunarDate::leapMonth()
{
    QFETCH(int, year);
    QFETCH(int, leap);
    QCOMPARE(LeapMonth(year), leap);
    if (leap != 0) {
        QVERIFY(FromLunar({year, leap, 1, true}));
        QVERIFY(LunarYearDays(year) >= 383);
    }
}

void TestLunarDate::everyDayOfTheRange()
{
    // Each day round-trips, and the lunar date advances by one day, or to day 1 of the next
    // month after a 29th or 30th.
    std::optional<LunarDate> previous;
    for (int n = DayNumber(kFirstLunarDay); n <= DayNumber(kLastLunarDay); ++n) {
        const CalendarDate date = DateOfDayNumber(n);
        const std::optional<LunarDate> lunar = ToLunar(date);
        QVERIFY(lunar);
        QCOMPARE(FromLunar(*lunar), date);
        if (previous) {
            if (lunar->day == 1) {
                QVERIFY2(previous->day == 29 || previous->day == 30, qPrintable(ToQDate(date).toString()));
                QCOMPARE(previous->day, LunarMonthDays(previous->year, previous->month, previous->leap));
            } else {
                QCOMPARE(lunar->day, previous->day + 1);
                QCOMPARE(lunar->month, previous->month);
                QCOMPARE(lunar->leap, previous->leap);
            }
        }
        previous = lunar;
    }
}

void TestLunarDate::everyYear()
{
    for (int year = 1901; year <= 2100; ++year) {
        const int leap = LeapMonth(year);
        int months = 0, days = 0;
        for (int month = 1; month <= 12; ++month)
            for (bool isLeap : {false, true}) {
                const int length = LunarMonthDays(year, month, isLeap);
                if (isLeap && month != leap) {
                    QCOMPARE(length, 0);
                    continue;
                }
                QVERIFY(length == 29 || length == 30);
                ++months;
                days += length;
            }
        QCOMPARE(months, leap == 0 ? 12 : 13);
        QCOMPARE(LunarYearDays(year), days);
        QVERIFY(leap == 0 ? days >= 353 && days <= 355 : days >= 383 && days <= 385);
        // 春节 between 21 January and 20 February.
        const QDate newYear = ToQDate(*LunarNewYear(year));
        QVERIFY2(newYear >= QDate(year, 1, 21) && newYear <= QDate(year, 2, 20), qPrintable(newYear.toString()));
        // The winter solstice falls in the eleventh month, never in a leap month.
        const std::optional<LunarDate> solstice = ToLunar(*SolarTermDate(year, kWinterSolstice));
        QVERIFY(solstice);
        QCOMPARE(solstice->month, 11);
        QVERIFY(!solstice->leap);
    }
}

void TestLunarDate::toLunarEdges_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1900-12-31: before the range") << QDate(1900, 12, 31) << false << 0 << 0 << 0 << false;
    QTest::newRow("1901-01-01: first day, 冬月十一") << QDate(1901, 1, 1) << true << 1900 << 11 << 11 << false;
    QTest::newRow("2100-12-31: last day, 腊月初一") << QDate(2100, 12, 31) << true << 2100 << 12 << 1 << false;
    QTest::newRow("2101-01-01: after the range") << QDate(2101, 1, 1) << false << 0 << 0 << 0 << false;
    QTest::newRow("2025-07-25: 闰六月初一") << QDate(2025, 7, 25) << true << 2025 << 6 << 1 << true;
    QTest::newRow("2033-12-22: 闰冬月初一") << QDate(2033, 12, 22) << true << 2033 << 11 << 1 << true;
}

void TestLunarDate::toLunarEdges()
{
    QFETCH(QDate, date);
    QFETCH(bool, covered);
    const std::optional<LunarDate> lunar = ToLunar(FromQDate(date));
    QCOMPARE(lunar.has_value(), covered);
    if (!covered)
        return;
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);
    QCOMPARE(*lunar, (LunarDate{year, month, day, leap}));
}

void TestLunarDate::fromLunarRefuses_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("leap");
    QTest::newRow("a leap month the year lacks") << 2026 << 6 << 1 << true;
    QTest::newRow("the 30th of a 29-day month (腊月 2025)") << 2025 << 12 << 30 << false;
    QTest::newRow("day 0") << 2026 << 1 << 0 << false;
    QTest::newRow("month 13") << 2026 << 13 << 1 << false;
    QTest::newRow("before 1901-01-01 (冬月初十 1900)") << 1900 << 11 << 10 << false;
    QTest::newRow("after 2100-12-31 (腊月初二 2100)") << 2100 << 12 << 2 << false;
    QTest::newRow("year 2101") << 2101 << 1 << 1 << false;
}

void TestLunarDate::fromLunarRefuses()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, leap);
    QVERIFY(!FromLunar({year, month, day, leap}));
}

void TestLunarDate::yearNames_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("stemBranch");
    QTest::addColumn<QString>("animal");
    QTest::addColumn<QString>("title");
    QTest::newRow("1900") << 1900 << QStringLiteral("庚子") << QStringLiteral("鼠") << QStringLiteral("庚子鼠年");
    QTest::newRow("1984, start of a cycle") << 1984 << QStringLiteral("甲子") << QStringLiteral("鼠") << QStringLiteral("甲子鼠年");
    QTest::newRow("2025") << 2025 << QStringLiteral("乙巳") << QStringLiteral("蛇") << QStringLiteral("乙巳蛇年");
    QTest::newRow("2026") << 2026 << QStringLiteral("丙午") << QStringLiteral("马") << QStringLiteral("丙午马年");
    QTest::newRow("2043, end of a cycle") << 2043 << QStringLiteral("癸亥") << QStringLiteral("猪") << QStringLiteral("癸亥猪年");
    QTest::newRow("2100") << 2100 << QStringLiteral("庚申") << QStringLiteral("猴") << QStringLiteral("庚申猴年");
}

void TestLunarDate::yearNames()
{
    QFETCH(int, year);
    QFETCH(QString, stemBranch);
    QFETCH(QString, animal);
    QFETCH(QString, title);
    QCOMPARE(StemBranchYear(year), stemBranch);
    QCOMPARE(ZodiacAnimal(year), animal);
    QCOMPARE(LunarYearTitle(year), title);
}

void TestLunarDate::monthAndDayNames_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("leap");
    QTest::addColumn<QString>("monthName");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("dayName");
    QTest::newRow("正月, 初一") << 1 << false << QStringLiteral("正月") << 1 << QStringLiteral("初一");
    QTest::newRow("闰六月, 初十") << 6 << true << QStringLiteral("闰六月") << 10 << QStringLiteral("初十");
    QTest::newRow("十月, 十一") << 10 << false << QStringLiteral("十月") << 11 << QStringLiteral("十一");
    QTest::newRow("冬月, 二十") << 11 << false << QStringLiteral("冬月") << 20 << QStringLiteral("二十");
    QTest::newRow("腊月, 廿一") << 12 << false << QStringLiteral("腊月") << 21 << QStringLiteral("廿一");
    QTest::newRow("闰腊月, 三十") << 12 << true << QStringLiteral("闰腊月") << 30 << QStringLiteral("三十");
    QTest::newRow("month 0, day 0") << 0 << false << QString() << 0 << QString();
    QTest::newRow("month 13, day 31") << 13 << false << QString() << 31 << QString();
}

void TestLunarDate::monthAndDayNames()
{
    QFETCH(int, month);
    QFETCH(bool, leap);
    QFETCH(QString, monthName);
    QFETCH(int, day);
    QFETCH(QString, dayName);
    QCOMPARE(LunarMonthName(month, leap), monthName);
    QCOMPARE(LunarDayName(day), dayName);
}

QTEST_APPLESS_MAIN(TestLunarDate)
#include "tst_lunardate.moc"
