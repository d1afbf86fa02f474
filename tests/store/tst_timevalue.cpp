#include "store/timevalue.h"
#include "tests/support/suiteguard.h"
#include "tests/support/timezoneguard.h"

#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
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

constexpr qint64 kSummerNoonUtc = 1719835200; // 2024-07-01 12:00:00 UTC
constexpr LocalDateTime kShanghaiSummerNoon{2024, 7, 1, 20, 0, 0};
constexpr LocalDateTime kBerlinSummerNoon{2024, 7, 1, 14, 0, 0};

// Qt's reading of a time value in local time, through the C library's mktime and localtime.
LocalDateTime QtLocal(qint64 t)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(t, Qt::LocalTime);
    return {dt.date().year(), dt.date().month(), dt.date().day(),
            dt.time().hour(), dt.time().minute(), dt.time().second()};
}

qint64 QtNoonOffset(const QDate &date)
{
    return QDateTime(date, QTime(12, 0), Qt::LocalTime).offsetFromUtc();
}

// The rule of LocalToTime worked out with Qt's local date-times alone: the offsets at noon of
// the days around, the earliest that reads back, otherwise the one before.
TimeValue QtLocalToTime(const LocalDateTime &local, qint64 before, qint64 after)
{
    const QDate date(local.year, local.month, local.day);
    const qint64 wall =
        QDateTime(date, QTime(local.hour, local.minute, local.second), Qt::UTC).toSecsSinceEpoch();
    std::optional<TimeValue> first;
    for (const qint64 offset : {before, after}) {
        const TimeValue candidate = wall - offset;
        if (QtLocal(candidate) == local && (!first || candidate < *first))
            first = candidate;
    }
    return first ? *first : wall - before;
}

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
    void normaliseDateText_data();
    void normaliseDateText();
    void formatLocal_data();
    void formatLocal();
    void formatLocalAgreesWithQtOverTheRange();
    void agreesWithQtLocalTimeOverTheRange_data();
    void agreesWithQtLocalTimeOverTheRange();
    void noticesAChangeOfTz();
    void noticesAChangedZoneFileWithinAMinute();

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

void TestTimeValue::normaliseDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // empty: refused

    const auto row = [](const char *name, const char16_t *text, const char16_t *stored) {
        QTest::newRow(name) << QString::fromUtf16(text) << QString::fromUtf16(stored);
    };
    row("stored form passes", u"2014-10-28 08:00:00", u"2014-10-28 08:00:00");
    row("slashes and one-digit fields", u"2014/10/1 8:00:00", u"2014-10-01 08:00:00");
    row("dashes and one-digit time fields", u"2014-10-1 8:0:0", u"2014-10-01 08:00:00");
    row("slashes, two-digit fields", u"2014/10/01 08:00:00", u"2014-10-01 08:00:00");
    row("blanks around and between", u" 2014-10-28   08:00:00\t", u"2014-10-28 08:00:00");
    row("29 February of a leap year", u"2016-2-29 0:0:0", u"2016-02-29 00:00:00");
    row("29 February of another year", u"2015-02-29 00:00:00", u"");
    row("30 February", u"2014-02-30 08:00:00", u"");
    row("31 April", u"2014/4/31 8:00:00", u"");
    row("month 13", u"2014-13-01 08:00:00", u"");
    row("month 0", u"2014-00-01 08:00:00", u"");
    row("23:59:59", u"2014-10-28 23:59:59", u"2014-10-28 23:59:59");
    row("24:00:00", u"2014-10-28 24:00:00", u"");
    row("minute 60", u"2014-10-28 08:60:00", u"");
    row("second 60", u"2014-10-28 08:00:60", u"");
    row("first day of 1900", u"1900-01-01 00:00:00", u"1900-01-01 00:00:00");
    row("last day of 1899", u"1899-12-31 23:59:59", u"");
    row("last second of 3000", u"3000/12/31 23:59:59", u"3000-12-31 23:59:59");
    row("first day of 3001", u"3001-01-01 00:00:00", u"");
    row("two-digit year", u"14/10/1 8:00:00", u"");
    row("five-digit year", u"02014-10-01 08:00:00", u"");
    row("three-digit month", u"2014-010-01 08:00:00", u"");
    row("date only", u"2014-10-28", u"");
    row("no seconds", u"2014-10-28 08:00", u"");
    row("separators mixed", u"2014/10-28 08:00:00", u"");
    row("ISO T between date and time", u"2014-10-28T08:00:00", u"");
    row("no blank between date and time", u"2014-10-2808:00:00", u"");
    row("sign", u"+2014-10-28 08:00:00", u"");
    row("full-width digits", u"２０１４-10-28 08:00:00", u"");
    row("text after the seconds", u"2014-10-28 08:00:00 am", u"");
    row("words", u"明天早上", u"");
    row("empty", u"", u"");
}

void TestTimeValue::normaliseDateText()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const std::optional<QString> result = NormaliseDateText(text);
    QCOMPARE(result.value_or(QString()), stored);
}

void TestTimeValue::formatLocal_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, LocalDateTime l, const char *text) {
        QTest::newRow(name) << l.year << l.month << l.day << l.hour << l.minute << l.second
                            << QString::fromLatin1(text);
    };
    row("first second of the range", {1900, 1, 1, 0, 0, 0}, "1900-01-01 00:00:00");
    row("last second of the range", {3000, 12, 31, 23, 59, 59}, "3000-12-31 23:59:59");
    row("one-digit fields padded", {2024, 3, 5, 7, 8, 9}, "2024-03-05 07:08:09");
    row("year 0", {0, 1, 1, 0, 0, 0}, "0000-01-01 00:00:00");
    row("three-digit year padded", {999, 12, 31, 23, 59, 59}, "0999-12-31 23:59:59");
    row("year 9999, the last of four digits", {9999, 99, 99, 99, 99, 99}, "9999-99-99 99:99:99");
    row("year 10000 widens the field", {10000, 1, 1, 0, 0, 0}, "10000-01-01 00:00:00");
    row("hour 100 widens the field", {2024, 1, 1, 100, 0, 0}, "2024-01-01 100:00:00");
    row("negative year", {-1, 1, 1, 0, 0, 0}, "-001-01-01 00:00:00");
    row("negative second", {2024, 1, 1, 0, 0, -5}, "2024-01-01 00:00:-5");
}

void TestTimeValue::formatLocal()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(int, second);
    QFETCH(QString, text);
    QCOMPARE(FormatLocal({year, month, day, hour, minute, second}), text);
}

// Every day of the store's years at a time that moves through the day, against Qt's own text.
void TestTimeValue::formatLocalAgreesWithQtOverTheRange()
{
    const QString form = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    int s = 0;
    for (QDate date(kFirstYear, 1, 1); date.year() <= kLastYear; date = date.addDays(1)) {
        s = (s + 7919) % 86400;
        const QTime time(s / 3600, s / 60 % 60, s % 60);
        const QString text =
            FormatLocal({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()});
        if (text != QDateTime(date, time, Qt::UTC).toString(form))
            QFAIL(qPrintable(text));
    }
}

void TestTimeValue::agreesWithQtLocalTimeOverTheRange_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Shanghai: summer time 1986 to 1991 only") << QByteArray("Asia/Shanghai");
    QTest::newRow("Berlin: CET and CEST") << QByteArray("Europe/Berlin");
    QTest::newRow("New York: changes at 02:00") << QByteArray("America/New_York");
    QTest::newRow("Santiago: changes at midnight, southern") << QByteArray("America/Santiago");
    QTest::newRow("Lord Howe: half-hour summer time") << QByteArray("Australia/Lord_Howe");
    QTest::newRow("Dublin: negative summer time in winter") << QByteArray("Europe/Dublin");
    QTest::newRow("Apia: 2011-12-30 skipped") << QByteArray("Pacific/Apia");
    QTest::newRow("Kwajalein: a day skipped, a noon repeated") << QByteArray("Pacific/Kwajalein");
    QTest::newRow("POSIX rule without a zone file") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
}

// Every day of the years 1900 to 2100, and of every fiftieth year after to 3000 (where the
// zones' rules repeat): one local time of it formed and one instant of it read; on a day whose
// noon offsets around it differ, every half hour of it both ways.
void TestTimeValue::agreesWithQtLocalTimeOverTheRange()
{
    QFETCH(QByteArray, zone);
    const TimeZoneGuard guard(zone.constData());
    constexpr qint64 kHalfHour = 30 * 60;
    int changeDays = 0;
    for (int year = kFirstYear; year <= kLastYear; year += year < 2100 ? 1 : 50) {
        const QDate first(year, 1, 1);
        qint64 before = QtNoonOffset(first.addDays(-1));
        qint64 today = QtNoonOffset(first);
        for (QDate date = first; date.year() == year; date = date.addDays(1)) {
            const qint64 after = QtNoonOffset(date.addDays(1));
            const qint64 dayNumber = date.toJulianDay();
            const qint64 midnight = QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            const bool change = before != after;
            changeDays += change;
            const qint64 step = change ? kHalfHour : 86400;
            for (qint64 s = change ? 0 : (dayNumber * 7919) % 86400; s < 86400; s += step) {
                const LocalDateTime local{date.year(),   date.month(),      date.day(),
                                          int(s / 3600), int(s / 60 % 60), int(s % 60)};
                const auto time = LocalToTime(local);
                QVERIFY(time);
                if (*time != QtLocalToTime(local, before, after))
                    QFAIL(qPrintable(QStringLiteral("%1: formed %2").arg(FormatLocal(local)).arg(*time)));
                const qint64 instant = midnight + s - 14 * 3600 + (change ? 0 : dayNumber % 3600);
                if (TimeToLocal(instant) != QtLocal(instant))
                    QFAIL(qPrintable(QStringLiteral("%1 read as %2").arg(instant).arg(FormatTime(instant))));
            }
            before = today;
            today = after;
        }
    }
    // The sweep met the zone's changes (a zone without any would test little).
    QVERIFY(changeDays > 0);
}

void TestTimeValue::noticesAChangeOfTz()
{
    const TimeZoneGuard guard("Asia/Shanghai");
    QCOMPARE(TimeToLocal(kSummerNoonUtc), kShanghaiSummerNoon);
    // Nothing tells the C library of the change.
    qputenv("TZ", "Europe/Berlin");
    QCOMPARE(TimeToLocal(kSummerNoonUtc), kBerlinSummerNoon);
    QCOMPARE(LocalToTime(kBerlinSummerNoon), std::optional<TimeValue>(kSummerNoonUtc));
    // Rules held still for a run of conversions follow TZ again once the run ends.
    {
        const ZoneRulesHeld held;
        qputenv("TZ", "Asia/Shanghai");
        QCOMPARE(TimeToLocal(kSummerNoonUtc), kBerlinSummerNoon);
    }
    QCOMPARE(TimeToLocal(kSummerNoonUtc), kShanghaiSummerNoon);
    QCOMPARE(LocalToTime(kShanghaiSummerNoon), std::optional<TimeValue>(kSummerNoonUtc));
}

void TestTimeValue::noticesAChangedZoneFileWithinAMinute()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("localtime"));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Shanghai"), link));
    const TimeZoneGuard guard(qPrintable(QLatin1Char(':') + link));
    qint64 now = 1'000'000;
    SetZoneCheckClock([&now] { return now; });
    const auto restoreClock = qScopeGuard([] { SetZoneCheckClock({}); });
    QCOMPARE(TimeToLocal(kSummerNoonUtc), kShanghaiSummerNoon);

    // The system's zone is set anew, as a new link.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), link));
    now += 59'999;
    QCOMPARE(TimeToLocal(kSummerNoonUtc), kShanghaiSummerNoon);
    now += 1;
    QCOMPARE(TimeToLocal(kSummerNoonUtc), kBerlinSummerNoon);
    QCOMPARE(LocalToTime(kBerlinSummerNoon), std::optional<TimeValue>(kSummerNoonUtc));

    // A clock set back reads the rules again as well.
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Shanghai"), link));
    now -= 1;
    QCOMPARE(LocalToTime(kShanghaiSummerNoon), std::optional<TimeValue>(kSummerNoonUtc));
}

QTEST_APPLESS_MAIN(TestTimeValue)
#include "tst_timevalue.moc"
