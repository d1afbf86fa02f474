#include "store/timevalue.h"
#include "tests/support/suiteguard.h"
#include "tests/support/timezoneguard.h"

#include <QDateTime>
#include <QTest>

#include <cstdio>
#include <optional>

char *toString(const LocalDateTime &l)
{
    return QTest::toString(QStringLiteral("%1-%2-%3 %4:%5:%6")
                               .arg(l.year)
                               .arg(l.month)
                               .arg(l.day)
                               .arg(l.hour)
                               .arg(l.minute)
                               .arg(l.second));
}

namespace {

// The local reading of t for a fixed offset, worked out without the time-zone database.
LocalDateTime AtOffset(qint64 t, int offsetSeconds)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(t + offsetSeconds, Qt::UTC);
    return {utc.date().year(), utc.date().month(), utc.date().day(),
            utc.time().hour(), utc.time().minute(), utc.time().second()};
}

constexpr qint64 kHour = 3600;
// Europe/Berlin in 2024: CET (+1) to CEST (+2) at 01:00 UTC on 31 March, back at 01:00 UTC on
// 27 October.
constexpr qint64 kBerlinSpringForward = 1711846800; // 2024-03-31 01:00:00 UTC
constexpr qint64 kBerlinFallBack = 1729990800;      // 2024-10-27 01:00:00 UTC

} // namespace

class TestTimeValue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void berlinSpringForwardDay();
    void berlinFallBackDay();
    void skippedAndRepeatedTimes_data();
    void skippedAndRepeatedTimes();
    void formsOnlyValidDateTimesInRange_data();
    void formsOnlyValidDateTimesInRange();
    void parseSixNumbers_data();
    void parseSixNumbers();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestTimeValue::berlinSpringForwardDay()
{
    const TimeZoneGuard zone("Europe/Berlin");
    // Every hour and half hour from the evening before to the day after, in UTC.
    for (qint64 t = kBerlinSpringForward - 3 * kHour; t < kBerlinSpringForward + 47 * kHour;
         t += kHour / 2) {
        const LocalDateTime expected = AtOffset(t, t < kBerlinSpringForward ? 3600 : 7200);
        QCOMPARE(TimeToLocal(t), expected);
        QCOMPARE(LocalToTime(expected), std::optional<TimeValue>(t));
    }
    // Every wall-clock hour of the day itself forms and reads back, except the skipped 02:00.
    for (int hour = 0; hour < 24; ++hour) {
        const LocalDateTime local{2024, 3, 31, hour, 0, 0};
        const auto time = LocalToTime(local);
        QVERIFY(time);
        if (hour != 2)
            QCOMPARE(TimeToLocal(*time), local);
    }
}

void TestTimeValue::berlinFallBackDay()
{
    const TimeZoneGuard zone("Europe/Berlin");
    for (qint64 t = kBerlinFallBack - 4 * kHour; t < kBerlinFallBack + 46 * kHour;
         t += kHour / 2) {
        const bool summer = t < kBerlinFallBack;
        const LocalDateTime expected = AtOffset(t, summer ? 7200 : 3600);
        QCOMPARE(TimeToLocal(t), expected);
        // 02:00 to 02:59 happen twice; the reading names the first, in summer time.
        const bool secondPass = !summer && t < kBerlinFallBack + kHour;
        QCOMPARE(LocalToTime(expected), std::optional<TimeValue>(secondPass ? t - kHour : t));
    }
}

void TestTimeValue::skippedAndRepeatedTimes_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<qint64>("expected");

    // 02:30 is skipped; read with CET it is 01:30 UTC, which Berlin shows as 03:30.
    QTest::newRow("Berlin 2024-03-31 02:30, skipped: 03:30 CEST")
        << QByteArray("Europe/Berlin") << 2024 << 3 << 31 << 2 << 30 << qint64(1711848600);
    QTest::newRow("Berlin 2024-03-31 01:59, before the gap")
        << QByteArray("Europe/Berlin") << 2024 << 3 << 31 << 1 << 59 << qint64(1711846740);
    QTest::newRow("Berlin 2024-03-31 03:00, after the gap")
        << QByteArray("Europe/Berlin") << 2024 << 3 << 31 << 3 << 0 << qint64(1711846800);
    QTest::newRow("Berlin 2024-10-27 02:30, repeated: first, CEST")
        << QByteArray("Europe/Berlin") << 2024 << 10 << 27 << 2 << 30 << qint64(1729989000);
    // Santiago moves from 00:00 to 01:00, so the day's own midnight does not exist.
    QTest::newRow("Santiago 2024-09-08 00:30, skipped at midnight: 01:30 -03")
        << QByteArray("America/Santiago") << 2024 << 9 << 8 << 0 << 30 << qint64(1725769800);
    QTest::newRow("Santiago 2024-04-06 23:30, repeated: first, -03")
        << QByteArray("America/Santiago") << 2024 << 4 << 6 << 23 << 30 << qint64(1712457000);
    QTest::newRow("Shanghai 2014-10-28 08:00, no daylight-saving time")
        << QByteArray("Asia/Shanghai") << 2014 << 10 << 28 << 8 << 0 << qint64(1414454400);
}

void TestTimeValue::skippedAndRepeatedTimes()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(qint64, expected);
    const TimeZoneGuard guard(zone.constData());
    QCOMPARE(LocalToTime({year, month, day, hour, minute, 0}), std::optional<TimeValue>(expected));
}

void TestTimeValue::formsOnlyValidDateTimesInRange_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("forms");

    for (const char *zone : {"Asia/Shanghai", "Europe/Berlin"}) {
        const QByteArray z(zone);
        auto row = [&](const char *name) {
            return &(QTest::newRow((QByteArray(name) + " in " + z).constData()) << z);
        };
        *row("3000-12-31 23:59:59, last second") << 3000 << 12 << 31 << 23 << 59 << 59 << true;
        *row("3001-01-01 00:00:00, one second later") << 3001 << 1 << 1 << 0 << 0 << 0 << false;
        *row("1900-01-01 00:00:00, first second") << 1900 << 1 << 1 << 0 << 0 << 0 << true;
        *row("1899-12-31 23:59:59, one second earlier") << 1899 << 12 << 31 << 23 << 59 << 59 << false;
        *row("2014-02-28") << 2014 << 2 << 28 << 8 << 0 << 0 << true;
        *row("2014-02-30") << 2014 << 2 << 30 << 8 << 0 << 0 << false;
        *row("2024-02-29, leap year") << 2024 << 2 << 29 << 8 << 0 << 0 << true;
        *row("2023-02-29, common year") << 2023 << 2 << 29 << 8 << 0 << 0 << false;
        *row("2000-02-29, leap century") << 2000 << 2 << 29 << 8 << 0 << 0 << true;
        *row("1900-02-29, common century") << 1900 << 2 << 29 << 8 << 0 << 0 << false;
        *row("2014-04-31") << 2014 << 4 << 31 << 8 << 0 << 0 << false;
        *row("month 0") << 2014 << 0 << 1 << 8 << 0 << 0 << false;
        *row("month 13") << 2014 << 13 << 1 << 8 << 0 << 0 << false;
        *row("day 0") << 2014 << 1 << 0 << 8 << 0 << 0 << false;
        *row("23:59:59") << 2014 << 10 << 28 << 23 << 59 << 59 << true;
        *row("24:00:00") << 2014 << 10 << 28 << 24 << 0 << 0 << false;
        *row("minute 60") << 2014 << 10 << 28 << 8 << 60 << 0 << false;
        *row("second 60") << 2014 << 10 << 28 << 8 << 0 << 60 << false;
        *row("negative hour") << 2014 << 10 << 28 << -1 << 0 << 0 << false;
    }
}

void TestTimeValue::formsOnlyValidDateTimesInRange()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(bool, forms);
    const TimeZoneGuard guard(zone.constData());
    const LocalDateTime local{year, month, day, hour, minute, second};
    const auto time = LocalToTime(local);
    QCOMPARE(time.has_value(), forms);
    if (forms)
        QCOMPARE(TimeToLocal(*time), local);
}

void TestTimeValue::parseSixNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    QTest::addColumn<QList<int>>("numbers");

    using L = QList<int>;
    QTest::newRow("stored form") << QStringLiteral("2014-10-28 08:00:00") << true
                                 << L{2014, 10, 28, 8, 0, 0};
    QTest::newRow("leading blanks") << QStringLiteral("   2014-10-28 08:00:00") << true
                                    << L{2014, 10, 28, 8, 0, 0};
    QTest::newRow("blanks before numbers after a blank or colon")
        << QStringLiteral("2014-10-28   8: 5: 7") << true << L{2014, 10, 28, 8, 5, 7};
    QTest::newRow("tab between date and time") << QStringLiteral("2014-10-28\t08:00:00") << true
                                               << L{2014, 10, 28, 8, 0, 0};
    QTest::newRow("no blank between date and time") << QStringLiteral("2014-10-2808:00:00")
                                                    << false << L{};
    QTest::newRow("single digits") << QStringLiteral("2014-1-2 3:4:5") << true
                                   << L{2014, 1, 2, 3, 4, 5};
    QTest::newRow("plus signs") << QStringLiteral("+2014-+10-+28 +8:+0:+0") << true
                                << L{2014, 10, 28, 8, 0, 0};
    QTest::newRow("minus sign read as a negative month") << QStringLiteral("2014--10-28 08:00:00")
                                                         << true << L{2014, -10, 28, 8, 0, 0};
    QTest::newRow("sign without digits") << QStringLiteral("2014-+-28 08:00:00") << false << L{};
    QTest::newRow("trailing text ignored") << QStringLiteral("2014-10-28 08:00:00 tomorrow")
                                           << true << L{2014, 10, 28, 8, 0, 0};
    QTest::newRow("fraction of a second ignored") << QStringLiteral("2014-10-28 08:00:00.75")
                                                  << true << L{2014, 10, 28, 8, 0, 0};
    QTest::newRow("seconds missing") << QStringLiteral("2014-10-28 08:00") << false << L{};
    QTest::newRow("time missing") << QStringLiteral("2014-10-28") << false << L{};
    QTest::newRow("blank before a dash") << QStringLiteral("2014 -10-28 08:00:00") << false << L{};
    QTest::newRow("slashes") << QStringLiteral("2014/10/28 08:00:00") << false << L{};
    QTest::newRow("ISO T separator") << QStringLiteral("2014-10-28T08:00:00") << false << L{};
    QTest::newRow("words") << QStringLiteral("tomorrow") << false << L{};
    QTest::newRow("empty") << QString() << false << L{};
    QTest::newRow("blanks only") << QStringLiteral("   ") << false << L{};
}

void TestTimeValue::parseSixNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(QList<int>, numbers);

    // The C library's own reading is the reference the expectations were written against.
    int c[6] = {};
    const int read = std::sscanf(text.toUtf8().constData(), "%d-%d-%d %d:%d:%d", &c[0], &c[1],
                                 &c[2], &c[3], &c[4], &c[5]);
    QCOMPARE(read == 6, parses);

    const auto parsed = ParseSixNumbers(text);
    QCOMPARE(parsed.has_value(), parses);
    if (!parses)
        return;
    const LocalDateTime expected{numbers[0], numbers[1], numbers[2],
                                 numbers[3], numbers[4], numbers[5]};
    QCOMPARE(*parsed, expected);
    QCOMPARE(*parsed, (LocalDateTime{c[0], c[1], c[2], c[3], c[4], c[5]}));
}

QTEST_APPLESS_MAIN(TestTimeValue)
#include "tst_timevalue.moc"
