#include "calendar/dategrid.h"
#include "tests/support/suiteguard.h"

#include <QDate>
#include <QTest>

#include <optional>

namespace {

QDate ToQDate(CalendarDate d)
{
    return QDate(d.year, d.month, d.day);
}

} // namespace

class TestDateGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void dateBeforeFirst_data();
    void dateBeforeFirst();
    void dateBeforeFirstRefuses_data();
    void dateBeforeFirstRefuses();
    void leadingDays_data();
    void leadingDays();
    void cellDate_data();
    void cellDate();
    void everyGridIsSixConsecutiveWeeks();

private:
    std::optional<SuiteGuard> m_pinned;
};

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
