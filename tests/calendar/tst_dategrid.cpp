#include "calendar/dategrid.h"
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

class TestDateGrid : public QObject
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
    void dateBeforeFirst_data();
    void dateBeforeFirst();
    void dateBeforeFirstRefuses_data();
    void dateBeforeFirstRefuses();
    void addDays_data();
    void addDays();
    void leadingDays_data();
    void leadingDays();
    void cellDate_data();
    void cellDate();
    void everyGridIsSixConsecutiveWeeks();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDateGrid::isLeapYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1900: divisible by 100, not by 400") << 1900 << false;
    QTest::newRow("2000: divisible by 400") << 2000 << true;
    QTest::newRow("2024: divisible by 4") << 2024 << true;
    QTest::newRow("2023: not divisible by 4") << 2023 << false;
    QTest::newRow("2100: divisible by 100, not by 400") << 2100 << false;
}

void TestDateGrid::isLeapYear()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(IsLeapYear(quint16(year)), leap);
}

void TestDateGrid::daysInMonth_data()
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

void TestDateGrid::daysInMonth()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(month, quint16(year)), days);
}

void TestDateGrid::dayOfWeek_data()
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

void TestDateGrid::dayOfWeek()
{
    QFETCH(QDate, date);
    QFETCH(int, weekday);
    QCOMPARE(DayOfWeek(quint16(date.year()), date.month(), date.day()), weekday);
}

void TestDateGrid::everyDayAgreesWithChrono()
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
        const CalendarDate next = AddDays(FromChrono(ymd), 1);
        if (!(next == FromChrono(year_month_day(d + days(1)))))
            QFAIL(qPrintable(QStringLiteral("day after %1-%2-%3: %4")
                                 .arg(y).arg(m).arg(day)
                                 .arg(ToQDate(next).toString(Qt::ISODate))));
    }
}

void TestDateGrid::dateBeforeFirst_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("daysBack");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("0 days: the first itself") << 2024 << 3 << 0 << QDate(2024, 3, 1);
    QTest::newRow("1 day before March 2024: the leap day") << 2024 << 3 << 1 << QDate(2024, 2, 29);
    QTest::newRow("28 before March 2024: 2 February") << 2024 << 3 << 28 << QDate(2024, 2, 2);
    QTest::newRow("28 before March 2023: 1 February") << 2023 << 3 << 28 << QDate(2023, 2, 1);
    QTest::newRow("3 before January 2025: back a year") << 2025 << 1 << 3 << QDate(2024, 12, 29);
    QTest::newRow("28 before January 2024") << 2024 << 1 << 28 << QDate(2023, 12, 4);
    QTest::newRow("7 before May: a 30-day April") << 2024 << 5 << 7 << QDate(2024, 4, 24);
    QTest::newRow("-3: forward inside the month") << 2024 << 3 << -3 << QDate(2024, 3, 4);
}

void TestDateGrid::dateBeforeFirst()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, daysBack);
    QFETCH(QDate, expected);
    const std::optional<CalendarDate> date = DateBeforeFirst(quint16(year), month, daysBack);
    QVERIFY(date.has_value());
    QCOMPARE(ToQDate(*date), expected);
}

void TestDateGrid::dateBeforeFirstRefuses_data()
{
    QTest::addColumn<int>("daysBack");
    QTest::newRow("29 days: could leave February") << 29;
    QTest::newRow("100 days") << 100;
}

void TestDateGrid::dateBeforeFirstRefuses()
{
    QFETCH(int, daysBack);
    QVERIFY(!DateBeforeFirst(2024, 3, daysBack).has_value());
}

void TestDateGrid::addDays_data()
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

void TestDateGrid::addDays()
{
    QFETCH(QDate, from);
    QFETCH(int, days);
    QFETCH(QDate, expected);
    const CalendarDate date{quint16(from.year()), quint16(from.month()), quint16(from.day())};
    QCOMPARE(ToQDate(AddDays(date, days)), expected);
}

void TestDateGrid::leadingDays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("leading");
    QTest::newRow("Feb 2015 starts on Sunday: a full week of January above") << 2015 << 2 << 7;
    QTest::newRow("Feb 2026 starts on Sunday: a full week of January above") << 2026 << 2 << 7;
    QTest::newRow("Feb 2004, leap year starting on Sunday: top row") << 2004 << 2 << 0;
    QTest::newRow("Sep 2024 starts on Sunday, not February: top row") << 2024 << 9 << 0;
    QTest::newRow("Feb 2021 starts on Monday") << 2021 << 2 << 1;
    QTest::newRow("Jan 2025 starts on Wednesday") << 2025 << 1 << 3;
    QTest::newRow("Jun 2024 starts on Saturday") << 2024 << 6 << 6;
}

void TestDateGrid::leadingDays()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, leading);
    QCOMPARE(LeadingDays(quint16(year), month), leading);
}

void TestDateGrid::cellDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("Feb 2015 cell 0: last Sunday of January") << 2015 << 2 << 0 << QDate(2015, 1, 25);
    QTest::newRow("Feb 2015 cell 7: the first") << 2015 << 2 << 7 << QDate(2015, 2, 1);
    QTest::newRow("Feb 2015 cell 41: a whole week of March") << 2015 << 2 << 41 << QDate(2015, 3, 7);
    QTest::newRow("Feb 2026 cell 0") << 2026 << 2 << 0 << QDate(2026, 1, 25);
    QTest::newRow("Feb 2026 cell 7") << 2026 << 2 << 7 << QDate(2026, 2, 1);
    QTest::newRow("Feb 2026 cell 41") << 2026 << 2 << 41 << QDate(2026, 3, 7);
    QTest::newRow("Feb 2004 cell 0: the first") << 2004 << 2 << 0 << QDate(2004, 2, 1);
    QTest::newRow("Feb 2004 cell 28: the leap day") << 2004 << 2 << 28 << QDate(2004, 2, 29);
    QTest::newRow("Feb 2004 cell 41") << 2004 << 2 << 41 << QDate(2004, 3, 13);
    QTest::newRow("Sep 2024 cell 0: the first") << 2024 << 9 << 0 << QDate(2024, 9, 1);
    QTest::newRow("Sep 2024 cell 41") << 2024 << 9 << 41 << QDate(2024, 10, 12);
    QTest::newRow("Jan 2025 cell 0: back into December 2024") << 2025 << 1 << 0 << QDate(2024, 12, 29);
    QTest::newRow("Jan 2025 cell 3: the first") << 2025 << 1 << 3 << QDate(2025, 1, 1);
    QTest::newRow("Dec 2024 cell 31: forward into 2025") << 2024 << 12 << 31 << QDate(2025, 1, 1);
    QTest::newRow("Dec 2024 cell 41") << 2024 << 12 << 41 << QDate(2025, 1, 11);
    QTest::newRow("Jan 1900 cell 0: 31 December 1899") << 1900 << 1 << 0 << QDate(1899, 12, 31);
    QTest::newRow("Jan 1900 cell 1: the first") << 1900 << 1 << 1 << QDate(1900, 1, 1);
    QTest::newRow("Dec 2099 cell 41: into 2100") << 2099 << 12 << 41 << QDate(2100, 1, 9);
}

void TestDateGrid::cellDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, cell);
    QFETCH(QDate, expected);
    QCOMPARE(ToQDate(CellDate(quint16(year), month, cell)), expected);
    if (cell == 0)
        QCOMPARE(ToQDate(GridStart(quint16(year), month)), expected);
}

void TestDateGrid::everyGridIsSixConsecutiveWeeks()
{
    for (int y = 1900; y <= 2100; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const QString month = QStringLiteral("%1-%2").arg(y).arg(m);
            const int leading = LeadingDays(quint16(y), m);
            const int trailing = 42 - leading - DaysInMonth(m, quint16(y));
            if (trailing < 5 || trailing > 13)
                QFAIL(qPrintable(month + QStringLiteral(": %1 trailing cells").arg(trailing)));
            const QDate first(y, m, 1);
            const QDate start = ToQDate(GridStart(quint16(y), m));
            QCOMPARE(start.dayOfWeek(), 7); // Qt numbers Sunday 7
            QCOMPARE(start.daysTo(first), qint64(leading));
            for (int i = 0; i < kGridCells; ++i) {
                if (ToQDate(CellDate(quint16(y), m, i)) != start.addDays(i))
                    QFAIL(qPrintable(month + QStringLiteral(": cell %1").arg(i)));
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestDateGrid)
#include "tst_dategrid.moc"
