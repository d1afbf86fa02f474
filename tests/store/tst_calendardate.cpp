#include "store/calendardate.h"
#include "tests/support/suiteguard.h"

#include <QDate>
#include <QTest>

#include <chrono>
#include <optional>

namespace {

QDate ToQDate(CalendarDate d)
{
    return QDate(d.year, d.month, d.day);
}

CalendarDate FromChrono(std::chrono::year_month_day ymd)
{
    return CalendarDate{quint16(int(ymd.year())), quint16(unsigned(ymd.month())),
                        quint16(unsigned(ymd.day()))};
}

} // namespace

class TestCalendarDate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void isLeapYear_data();
    void isLeapYear();
    void daysInMonth_data();
    void daysInMonth();
    void dayOfWeek_data();
    void dayOfWeek();
    void everyDayAgreesWithChrono();
    void addDays_data();
    void addDays();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestCalendarDate::isLeapYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1900: divisible by 100, not by 400") << 1900 << false;
    QTest::newRow("2000: divisible by 400") << 2000 << true;
    QTest::newRow("2024: divisible by 4") << 2024 << true;
    QTest::newRow("2023: not divisible by 4") << 2023 << false;
    QTest::newRow("2100: divisible by 100, not by 400") << 2100 << false;
}

void TestCalendarDate::isLeapYear()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(IsLeapYear(quint16(year)), leap);
}

void TestCalendarDate::daysInMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");
    QTest::newRow("February 2024, leap year") << 2 << 2024 << 29;
    QTest::newRow("February 2023, common year") << 2 << 2023 << 28;
    QTest::newRow("February 1900, century") << 2 << 1900 << 28;
    QTest::newRow("February 2000, fourth century") << 2 << 2000 << 29;
    QTest::newRow("January") << 1 << 2024 << 31;
    QTest::newRow("April") << 4 << 2024 << 30;
    QTest::newRow("November") << 11 << 2024 << 30;
    QTest::newRow("December") << 12 << 2024 << 31;
    QTest::newRow("month 13 is no month") << 13 << 2024 << 0;
    QTest::newRow("month 0 is no month") << 0 << 2024 << 0;
}

void TestCalendarDate::daysInMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(month, quint16(year)), days);
}

void TestCalendarDate::dayOfWeek_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("weekday");
    QTest::newRow("2024-01-01 Monday") << QDate(2024, 1, 1) << 1;
    QTest::newRow("2000-01-01 Saturday") << QDate(2000, 1, 1) << 6;
    QTest::newRow("2024-09-01 Sunday") << QDate(2024, 9, 1) << 0;
    QTest::newRow("1900-01-01 Monday") << QDate(1900, 1, 1) << 1;
    QTest::newRow("2024-02-29 Thursday, before the leap day counts") << QDate(2024, 2, 29) << 4;
    QTest::newRow("2024-03-01 Friday, after the leap day counts") << QDate(2024, 3, 1) << 5;
    QTest::newRow("2100-03-01 Monday, no leap day in 2100") << QDate(2100, 3, 1) << 1;
    QTest::newRow("2100-12-31 Friday") << QDate(2100, 12, 31) << 5;
}

void TestCalendarDate::dayOfWeek()
{
    QFETCH(QDate, date);
    QFETCH(int, weekday);
    QCOMPARE(DayOfWeek(quint16(date.year()), date.month(), date.day()), weekday);
}

void TestCalendarDate::everyDayAgreesWithChrono()
{
    using namespace std::chrono;
    const sys_days last = sys_days(year(2100) / December / 31);
    for (sys_days d = sys_days(year(1900) / January / 1); d <= last; d += days(1)) {
        const year_month_day ymd(d);
        const int y = int(ymd.year());
        const int m = int(unsigned(ymd.month()));
        const int day = int(unsigned(ymd.day()));
        const int expected = int(weekday(d).c_encoding());
        if (DayOfWeek(quint16(y), m, day) != expected)
            QFAIL(qPrintable(QStringLiteral("weekday of %1-%2-%3: %4, expected %5")
                                 .arg(y).arg(m).arg(day)
                                 .arg(DayOfWeek(quint16(y), m, day)).arg(expected)));
        if (day == 1) {
            const auto lastDay = year_month_day_last(ymd.year(), month_day_last(ymd.month()));
            QCOMPARE(DaysInMonth(m, quint16(y)), int(unsigned(lastDay.day())));
            QCOMPARE(IsLeapYear(quint16(y)), ymd.year().is_leap());
        }
        const CalendarDate date = FromChrono(ymd);
        const int dayNumber = int(d.time_since_epoch().count());
        if (DayNumber(date) != dayNumber || !(DateOfDayNumber(dayNumber) == date))
            QFAIL(qPrintable(QStringLiteral("day number of %1-%2-%3: %4, expected %5")
                                 .arg(y).arg(m).arg(day)
                                 .arg(DayNumber(date)).arg(dayNumber)));
        const CalendarDate next = AddDays(date, 1);
        if (!(next == FromChrono(year_month_day(d + days(1)))))
            QFAIL(qPrintable(QStringLiteral("day after %1-%2-%3: %4")
                                 .arg(y).arg(m).arg(day)
                                 .arg(ToQDate(next).toString(Qt::ISODate))));
    }
}

void TestCalendarDate::addDays_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("0 days") << QDate(2024, 5, 17) << 0 << QDate(2024, 5, 17);
    QTest::newRow("31 January + 30: across a leap February")
        << QDate(2024, 1, 31) << 30 << QDate(2024, 3, 1);
    QTest::newRow("25 December 2023 + 10: into the next year")
        << QDate(2023, 12, 25) << 10 << QDate(2024, 1, 4);
    QTest::newRow("28 February 2024 + 1: the leap day") << QDate(2024, 2, 28) << 1 << QDate(2024, 2, 29);
    QTest::newRow("28 February 2023 + 1: March") << QDate(2023, 2, 28) << 1 << QDate(2023, 3, 1);
    QTest::newRow("1 January 2024 + 366: twelve carries") << QDate(2024, 1, 1) << 366 << QDate(2025, 1, 1);
    QTest::newRow("31 December 2099 + 1") << QDate(2099, 12, 31) << 1 << QDate(2100, 1, 1);
}

void TestCalendarDate::addDays()
{
    QFETCH(QDate, from);
    QFETCH(int, days);
    QFETCH(QDate, expected);
    const CalendarDate date{quint16(from.year()), quint16(from.month()), quint16(from.day())};
    QCOMPARE(ToQDate(AddDays(date, days)), expected);
}

QTEST_APPLESS_MAIN(TestCalendarDate)
#include "tst_calendardate.moc"
