#include "almanac/solarterms.h"
#include "tests/support/suiteguard.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QTimeZone>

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

} // namespace

class TestSolarTerms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void hongKongObservatory_data();
    void hongKongObservatory();
    void everyTermAgreesWithPublishedTable();
    void nearMidnight_data();
    void nearMidnight();
    void instantsAgreeWithNavalObservatory_data();
    void instantsAgreeWithNavalObservatory();
    void termsOfEveryYear();
    void outsideTheRange();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestSolarTerms::hongKongObservatory_data()
{
    // The day of the month of each term, from the Hong Kong Observatory's Gregorian-Lunar
    // Calendar Conversion Table of the year (the years whose whole table or first quarter was at
    // hand), in term order from 小寒.
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<int>>("days");
    QTest::newRow("1923, January to March") << 1923 << QList<int>{6, 21, 5, 19, 6, 21};
    QTest::newRow("1978, January to March") << 1978 << QList<int>{6, 20, 4, 19, 6, 21};
    QTest::newRow("1988, January to March") << 1988 << QList<int>{6, 21, 4, 19, 5, 20};
    QTest::newRow("2009, January to March") << 2009 << QList<int>{5, 20, 4, 18, 5, 20};
    QTest::newRow("2014, whole year")
        << 2014 << QList<int>{5, 20, 4, 19, 6, 21, 5, 20, 5, 21, 6, 21, 7, 23, 7, 23, 8, 23, 8, 23, 7, 22, 7, 22};
    QTest::newRow("2020, whole year")
        << 2020 << QList<int>{6, 20, 4, 19, 5, 20, 4, 19, 5, 20, 5, 21, 6, 22, 7, 22, 7, 22, 8, 23, 7, 22, 7, 21};
}

void TestSolarTerms::hongKongObservatory()
{
    QFETCH(int, year);
    QFETCH(QList<int>, days);
    for (int i = 0; i < days.size(); ++i) {
        const std::optional<CalendarDate> date = SolarTermDate(year, i);
        QVERIFY(date);
        QCOMPARE(ToQDate(*date), QDate(year, i / 2 + 1, days[i]));
    }
}

void TestSolarTerms::everyTermAgreesWithPublishedTable()
{
    QFile file(QStringLiteral(QUANDEL_ALMANAC_DATA "/solar-terms.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    int rows = 0;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ');
        const std::optional<CalendarDate> date = SolarTermDate(f[0].toInt(), f[1].toInt());
        QVERIFY(date);
        QVERIFY2(ToQDate(*date) == QDate::fromString(f[2], Qt::ISODate), qPrintable(line));
        QCOMPARE(SolarTermOn(*date), f[1].toInt());
        ++rows;
    }
    QCOMPARE(rows, 200 * kSolarTermCount);
}

void TestSolarTerms::nearMidnight_data()
{
    // Terms within a minute of midnight China Standard Time, where a coarse solar theory picks
    // the wrong day. Instants from the Swiss Ephemeris 2.10 (JPL DE431).
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("date");
    QTest::newRow("大寒 1979 at 23:59:55") << 1979 << 1 << QDate(1979, 1, 20);
    QTest::newRow("冬至 1951 at 00:00:02") << 1951 << 23 << QDate(1951, 12, 23);
    QTest::newRow("立夏 1911 at 00:00:16") << 1911 << 8 << QDate(1911, 5, 7);
    QTest::newRow("小满 2008 at 00:00:53") << 2008 << 9 << QDate(2008, 5, 21);
    QTest::newRow("冬至 2021 at 23:59:18") << 2021 << 23 << QDate(2021, 12, 21);
}

void TestSolarTerms::nearMidnight()
{
    QFETCH(int, year);
    QFETCH(int, index);
    QFETCH(QDate, date);
    QCOMPARE(ToQDate(*SolarTermDate(year, index)), date);
    QCOMPARE(SolarTermOn(FromQDate(date)), index);
    QCOMPARE(SolarTermOn(FromQDate(date.addDays(1))), std::nullopt);
    QCOMPARE(SolarTermOn(FromQDate(date.addDays(-1))), std::nullopt);
}

void TestSolarTerms::instantsAgreeWithNavalObservatory_data()
{
    // Equinoxes and solstices in UT to the minute, from the U.S. Naval Observatory's "Earth's
    // Seasons" table (as kept in PyEphem's test data).
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("index");
    QTest::addColumn<QDateTime>("instant");
    const QTimeZone utc = QTimeZone::utc();
    QTest::newRow("March equinox 2000") << 2000 << 5 << QDateTime(QDate(2000, 3, 20), QTime(7, 35), utc);
    QTest::newRow("December solstice 2000") << 2000 << 23 << QDateTime(QDate(2000, 12, 21), QTime(13, 37), utc);
    QTest::newRow("September equinox 2003") << 2003 << 17 << QDateTime(QDate(2003, 9, 23), QTime(10, 47), utc);
    QTest::newRow("June solstice 2008") << 2008 << 11 << QDateTime(QDate(2008, 6, 20), QTime(23, 59), utc);
    QTest::newRow("December solstice 2011") << 2011 << 23 << QDateTime(QDate(2011, 12, 22), QTime(5, 30), utc);
}

void TestSolarTerms::instantsAgreeWithNavalObservatory()
{
    QFETCH(int, year);
    QFETCH(int, index);
    QFETCH(QDateTime, instant);
    const std::optional<qint64> time = SolarTermTime(year, index);
    QVERIFY(time);
    // The table rounds to the minute.
    QVERIFY2(std::abs(*time - instant.toSecsSinceEpoch()) <= 60,
             qPrintable(QDateTime::fromSecsSinceEpoch(*time, QTimeZone::utc()).toString(Qt::ISODate)));
}

void TestSolarTerms::termsOfEveryYear()
{
    // Two terms a month in order, 14 to 16 days apart, the last of one year 14 to 16 days before
    // the first of the next; each is found by SolarTermOn on its day alone.
    std::optional<QDate> previous;
    for (int year = kFirstSolarTermYear; year <= kLastSolarTermYear; ++year)
        for (int i = 0; i < kSolarTermCount; ++i) {
            const QDate date = ToQDate(*SolarTermDate(year, i));
            QCOMPARE(date.year(), year);
            QCOMPARE(date.month(), i / 2 + 1);
            if (previous) {
                const qint64 gap = previous->daysTo(date);
                QVERIFY2(gap >= 14 && gap <= 16, qPrintable(date.toString()));
            }
            QCOMPARE(SolarTermOn(FromQDate(date)), i);
            QCOMPARE(SolarTermOn(FromQDate(date.addDays(1))), std::nullopt);
            previous = date;
        }
}

void TestSolarTerms::outsideTheRange()
{
    QVERIFY(!SolarTermDate(1900, 0));
    QVERIFY(!SolarTermDate(2101, 0));
    QVERIFY(!SolarTermDate(2026, -1));
    QVERIFY(!SolarTermDate(2026, 24));
    QVERIFY(!SolarTermTime(1900, 23));
    QCOMPARE(SolarTermOn(CalendarDate{1900, 12, 22}), std::nullopt);
    QCOMPARE(SolarTermOn(CalendarDate{2101, 1, 5}), std::nullopt);
}

QTEST_APPLESS_MAIN(TestSolarTerms)
#include "tst_solarterms.moc"
