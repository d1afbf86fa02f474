#include "exchange/icsexport.h"
#include "exchange/icsgather.h"
#include "repeat/repeatrule.h"
#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>
#include <optional>

// The export's files read back by libical and by python3-icalendar, a reader of its own (with
// pytz and the system's zone files), and the zones' VTIMEZONEs against Qt's reading of the same
// zones.

namespace {

struct FreeComponent
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, FreeComponent>;

// 2024-05-10 12:00:00 UTC.
constexpr TimeValue kNow = 1715342400;
const IcsContext kShanghai{kNow, QStringLiteral("Asia/Shanghai")};

IcsReminder Reminder(const QString &title, const QString &begin, const QString &end, int isWholeDay = 0)
{
    IcsReminder reminder;
    reminder.id = 1;
    reminder.title = title;
    reminder.begin = begin;
    reminder.end = end;
    reminder.isWholeDay = isWholeDay;
    reminder.uid = PlanUid{QStringLiteral("test-1@quandel"), {}};
    return reminder;
}

IcsReminder Repeating(const QString &rrule, const QString &begin, int workdays = 0)
{
    IcsReminder reminder = Reminder(QStringLiteral("重复"), begin, begin.left(11) + QStringLiteral("23:00:00"));
    reminder.rule = StoredRule{rrule, workdays};
    return reminder;
}

Component Parse(const QByteArray &bytes)
{
    return Component(icalparser_parse_string(bytes.constData()));
}

icalcomponent *FirstEvent(icalcomponent *calendar)
{
    return calendar ? icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT) : nullptr;
}

// A DTSTART or DTEND as libical reads it with the file's own VTIMEZONE: "yyyymmddThhmmssZ", a
// date "yyyymmdd", or empty when there is none.
QString LibicalWhen(icalcomponent *calendar, icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *property = icalcomponent_get_first_property(event, kind);
    if (!property)
        return {};
    icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
    if (time.is_date)
        return QString::fromLatin1(icaltime_as_ical_string(time));
    if (icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER)) {
        icaltimezone *zone = icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid));
        if (!zone)
            return QStringLiteral("no VTIMEZONE");
        time = icaltime_set_timezone(&time, zone);
    }
    return QString::fromLatin1(icaltime_as_ical_string(
        icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone())));
}

// The X- properties of a component as libical reads them, "NAME;VALUE=DATE:value": the values
// libical splits at the commas of a list joined again.
QStringList LibicalX(icalcomponent *event)
{
    QStringList found;
    QString last;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        QString name = QString::fromUtf8(icalproperty_get_x_name(p));
        if (icalparameter *type = icalproperty_get_first_parameter(p, ICAL_VALUE_PARAMETER))
            name += QStringLiteral(";VALUE=") + QString::fromLatin1(icalparameter_enum_to_string(icalparameter_get_value(type)));
        const QString value = QString::fromUtf8(icalproperty_get_value_as_string(p));
        if (name == last)
            found.back() += u',' + value;
        else
            found.append(name + u':' + value);
        last = name;
    }
    return found;
}

// python3-icalendar's reading of the file (readics.py).
QJsonObject PythonReading(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.ics"));
    if (!WriteBytes(path, bytes))
        return {};
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUANDEL_READICS), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("readics.py: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonObject PythonEvent(const QByteArray &bytes)
{
    return PythonReading(bytes).value(QStringLiteral("events")).toArray().at(0).toObject();
}

QString PythonUtc(const QJsonObject &event, const QString &name)
{
    const QJsonObject when = event.value(name).toObject();
    if (when.isEmpty())
        return {};
    if (when.contains(QStringLiteral("date")))
        return when.value(QStringLiteral("date")).toString();
    return when.value(QStringLiteral("utc")).toString();
}

// The parts of an RRULE value, in any order.
QStringList RuleParts(const QString &rule)
{
    QStringList parts = rule.split(u';');
    parts.sort();
    return parts;
}

// The file from its first VEVENT, for a failure's message.
QByteArray Events(const QByteArray &bytes)
{
    return bytes.mid(bytes.indexOf("BEGIN:VEVENT"));
}

QStringList Lines(const QByteArray &bytes)
{
    QStringList lines;
    for (const QByteArray &line : bytes.split('\n'))
        lines.append(QString::fromUtf8(line));
    return lines;
}

} // namespace

class TestIcsExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }

    void calendarAndLines();
    void texts_data();
    void texts();
    void times_data();
    void times();
    void zoneTransitions_data();
    void zoneTransitions();
    void rules_data();
    void rules();
    void stoppedAndAlarms_data();
    void stoppedAndAlarms();
    void gatheredFromTheStore();
    void fileReplacedWhole_data();
    void fileReplacedWhole();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestIcsExport::calendarAndLines()
{
    IcsReminder first = Reminder(QStringLiteral("二十个汉字的标题二十个汉字的标题二十个汉"),
                                 QStringLiteral("2024-05-10 09:00:00"), QStringLiteral("2024-05-10 10:00:00"));
    first.text = QStringLiteral("很长的内容，").repeated(40) + QStringLiteral("😀") + QStringLiteral("尾");
    IcsReminder second = Reminder(QStringLiteral("second"), QStringLiteral("2024-05-11 00:00:00"),
                                  QStringLiteral("2024-05-11 23:59:59"), 1);
    second.uid = PlanUid{QStringLiteral("other@example.com"), QStringLiteral("20240511")};
    const QByteArray bytes = IcsCalendar({first, second}, kShanghai);

    // CR LF after every line; none longer than 75 octets; a fold never inside a character.
    QVERIFY(bytes.endsWith("END:VCALENDAR\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    for (const QByteArray &line : bytes.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData()); // its CR included
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(line);
        QVERIFY2(!utf8.hasError() && !text.contains(QChar::ReplacementCharacter), line.constData());
    }
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));

    const QJsonObject python = PythonReading(bytes);
    QCOMPARE(python.value(QStringLiteral("prodid")).toString(), QStringLiteral("-//quandel//quandel 1.0.0//ZH"));
    QCOMPARE(python.value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
    QCOMPARE(python.value(QStringLiteral("calscale")).toString(), QStringLiteral("GREGORIAN"));
    QCOMPARE(python.value(QStringLiteral("zones")).toArray(), QJsonArray{QStringLiteral("Asia/Shanghai")});
    const QJsonArray events = python.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 2);
    const QJsonObject one = events.at(0).toObject();
    const QJsonObject two = events.at(1).toObject();
    QCOMPARE(one.value(QStringLiteral("summary")).toString(), first.title);
    QCOMPARE(one.value(QStringLiteral("description")).toString(), first.text);
    QCOMPARE(one.value(QStringLiteral("uid")).toString(), QStringLiteral("test-1@quandel"));
    QCOMPARE(one.value(QStringLiteral("dtstamp")).toString(), QStringLiteral("20240510T120000Z"));
    QVERIFY(one.value(QStringLiteral("recurrence_id")).isNull());
    QCOMPARE(two.value(QStringLiteral("uid")).toString(), QStringLiteral("other@example.com"));
    QCOMPARE(two.value(QStringLiteral("recurrence_id")).toString(), QStringLiteral("20240511"));

    const Component calendar = Parse(bytes);
    QVERIFY(calendar);
    QCOMPARE(icalcomponent_count_components(calendar.get(), ICAL_VTIMEZONE_COMPONENT), 1);
    QCOMPARE(icalcomponent_count_components(calendar.get(), ICAL_VEVENT_COMPONENT), 2);
    icalcomponent *event = FirstEvent(calendar.get());
    QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(event)), first.title);
    QCOMPARE(QString::fromUtf8(icalcomponent_get_description(event)), first.text);
}

void TestIcsExport::texts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read"); // the text as a reader gets it back

    QTest::newRow("line breaks, commas, semicolons, backslashes, an emoji")
        << QStringLiteral("周会; 三楼, A\\B")
        << QStringLiteral("第一行\n第二行，逗号, 分号; 反斜杠 \\ 😀")
        << QStringLiteral("第一行\n第二行，逗号, 分号; 反斜杠 \\ 😀");
    QTest::newRow("a CR LF line break reads as a line break")
        << QStringLiteral("两行") << QStringLiteral("第一行\r\n第二行") << QStringLiteral("第一行\n第二行");
    QTest::newRow("a backslash before n stays a backslash")
        << QStringLiteral("C:\\new") << QStringLiteral("C:\\new\\n") << QStringLiteral("C:\\new\\n");
    QTest::newRow("a character outside the BMP where a fold falls")
        << QStringLiteral("😀").repeated(30) << QStringLiteral("a😀").repeated(40) << QStringLiteral("a😀").repeated(40);
}

void TestIcsExport::texts()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, read);
    IcsReminder reminder = Reminder(title, QStringLiteral("2024-05-10 09:00:00"), QStringLiteral("2024-05-10 10:00:00"));
    reminder.text = text;
    const QByteArray bytes = IcsCalendar({reminder}, kShanghai);
    for (const QByteArray &line : bytes.split('\n'))
        QVERIFY2(line.size() <= 76 && !QString::fromUtf8(line).contains(QChar::ReplacementCharacter), line.constData());

    const QJsonObject python = PythonEvent(bytes);
    QEXPECT_FAIL("a backslash before n stays a backslash",
                 "python3-icalendar 4.0.3 reads an escaped backslash before n as a line break", Continue);
    QCOMPARE(python.value(QStringLiteral("summary")).toString(), title);
    QEXPECT_FAIL("a backslash before n stays a backslash",
                 "python3-icalendar 4.0.3 reads an escaped backslash before n as a line break", Continue);
    QCOMPARE(python.value(QStringLiteral("description")).toString(), read);
    const Component calendar = Parse(bytes);
    icalcomponent *event = FirstEvent(calendar.get());
    QVERIFY(event);
    QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(event)), title);
    QCOMPARE(QString::fromUtf8(icalcomponent_get_description(event)), read);
    // The alarm says the title.
    icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
    QVERIFY(alarm);
    QCOMPARE(QString::fromUtf8(icalcomponent_get_description(alarm)), title);
}

void TestIcsExport::times_data()
{
    QTest::addColumn<QString>("zone"); // of the context; empty for none
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("wholeDay");
    QTest::addColumn<QString>("dtstart"); // UTC, or a date
    QTest::addColumn<QString>("dtend");   // the same; empty for none
    QTest::addColumn<QString>("startLine"); // the DTSTART line as written

    const QString shanghai = QStringLiteral("Asia/Shanghai");
    const QString berlin = QStringLiteral("Europe/Berlin");
    QTest::newRow("09:00 in Shanghai is 01:00Z")
        << shanghai << QStringLiteral("2024-05-10 09:00:00") << QStringLiteral("2024-05-10 10:30:00") << 0
        << QStringLiteral("20240510T010000Z") << QStringLiteral("20240510T023000Z")
        << QStringLiteral("DTSTART;TZID=Asia/Shanghai:20240510T090000");
    QTest::newRow("Berlin, the day before the clocks go forward: 09:00 is 08:00Z")
        << berlin << QStringLiteral("2026-03-28 09:00:00") << QStringLiteral("2026-03-28 10:00:00") << 0
        << QStringLiteral("20260328T080000Z") << QStringLiteral("20260328T090000Z")
        << QStringLiteral("DTSTART;TZID=Europe/Berlin:20260328T090000");
    QTest::newRow("Berlin, across the change: 01:00 CET to 04:00 CEST")
        << berlin << QStringLiteral("2026-03-29 01:00:00") << QStringLiteral("2026-03-29 04:00:00") << 0
        << QStringLiteral("20260329T000000Z") << QStringLiteral("20260329T020000Z")
        << QStringLiteral("DTSTART;TZID=Europe/Berlin:20260329T010000");
    QTest::newRow("Berlin, across the change back: 01:30 CEST to 03:30 CET")
        << berlin << QStringLiteral("2026-10-25 01:30:00") << QStringLiteral("2026-10-25 03:30:00") << 0
        << QStringLiteral("20261024T233000Z") << QStringLiteral("20261025T023000Z")
        << QStringLiteral("DTSTART;TZID=Europe/Berlin:20261025T013000");
    QTest::newRow("no zone: UTC by the system's rules (Shanghai)")
        << QString() << QStringLiteral("2024-05-10 09:00:00") << QStringLiteral("2024-05-10 10:00:00") << 0
        << QStringLiteral("20240510T010000Z") << QStringLiteral("20240510T020000Z")
        << QStringLiteral("DTSTART:20240510T010000Z");
    QTest::newRow("a zone libical does not know: UTC")
        << QStringLiteral("CST-8") << QStringLiteral("2024-05-10 09:00:00") << QStringLiteral("2024-05-10 10:00:00") << 0
        << QStringLiteral("20240510T010000Z") << QStringLiteral("20240510T020000Z")
        << QStringLiteral("DTSTART:20240510T010000Z");
    QTest::newRow("an end not after the begin: no DTEND")
        << shanghai << QStringLiteral("2024-05-10 09:00:00") << QStringLiteral("2024-05-10 09:00:00") << 0
        << QStringLiteral("20240510T010000Z") << QString()
        << QStringLiteral("DTSTART;TZID=Asia/Shanghai:20240510T090000");
    QTest::newRow("whole day: dates, DTEND the next day")
        << berlin << QStringLiteral("2024-05-10 00:00:00") << QStringLiteral("2024-05-10 23:59:59") << 1
        << QStringLiteral("20240510") << QStringLiteral("20240511") << QStringLiteral("DTSTART;VALUE=DATE:20240510");
    QTest::newRow("whole days over a year's end")
        << shanghai << QStringLiteral("2024-12-30 00:00:00") << QStringLiteral("2024-12-31 23:59:59") << 1
        << QStringLiteral("20241230") << QStringLiteral("20250101") << QStringLiteral("DTSTART;VALUE=DATE:20241230");
    QTest::newRow("whole day on 29 February")
        << QString() << QStringLiteral("2024-02-29 00:00:00") << QStringLiteral("2024-02-29 23:59:59") << 1
        << QStringLiteral("20240229") << QStringLiteral("20240301") << QStringLiteral("DTSTART;VALUE=DATE:20240229");
}

void TestIcsExport::times()
{
    QFETCH(QString, zone);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(int, wholeDay);
    QFETCH(QString, dtstart);
    QFETCH(QString, dtend);
    QFETCH(QString, startLine);
    const QByteArray bytes = IcsCalendar({Reminder(QStringLiteral("t"), begin, end, wholeDay)}, {kNow, zone});
    QVERIFY2(Lines(bytes).contains(startLine + u'\r'), Events(bytes).constData());

    const Component calendar = Parse(bytes);
    icalcomponent *event = FirstEvent(calendar.get());
    QVERIFY(event);
    QCOMPARE(LibicalWhen(calendar.get(), event, ICAL_DTSTART_PROPERTY), dtstart);
    QCOMPARE(LibicalWhen(calendar.get(), event, ICAL_DTEND_PROPERTY), dtend);
    const QJsonObject python = PythonEvent(bytes);
    QCOMPARE(PythonUtc(python, QStringLiteral("dtstart")), dtstart);
    QCOMPARE(PythonUtc(python, QStringLiteral("dtend")), dtend);
}

void TestIcsExport::zoneTransitions_data()
{
    QTest::addColumn<QString>("zone");
    QTest::newRow("Europe/Berlin") << QStringLiteral("Europe/Berlin");
    QTest::newRow("Asia/Shanghai: daylight-saving time 1986 to 1991") << QStringLiteral("Asia/Shanghai");
    QTest::newRow("America/New_York: the rules of 2007") << QStringLiteral("America/New_York");
    QTest::newRow("Australia/Adelaide: half an hour") << QStringLiteral("Australia/Adelaide");
    QTest::newRow("Australia/Lord_Howe") << QStringLiteral("Australia/Lord_Howe");
    QTest::newRow("America/Santiago") << QStringLiteral("America/Santiago");
    QTest::newRow("Africa/Casablanca") << QStringLiteral("Africa/Casablanca");
    QTest::newRow("Asia/Jerusalem") << QStringLiteral("Asia/Jerusalem");
    QTest::newRow("America/Sao_Paulo") << QStringLiteral("America/Sao_Paulo");
}

void TestIcsExport::zoneTransitions()
{
    // The VTIMEZONE the file carries, read back by libical, against the C library's reading of
    // the system's zone file: 1970..2099, every day at noon UTC and every quarter of an hour of
    // the days the offset changes on, the same wall-clock time in both.
    QFETCH(QString, zone);
    const QByteArray bytes = IcsCalendar({}, {kNow, zone});
    const Component calendar = Parse(bytes);
    icalcomponent *vtimezone = icalcomponent_get_first_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT);
    QVERIFY(vtimezone);
    QCOMPARE(QString::fromUtf8(icalproperty_get_tzid(icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY))), zone);
    icaltimezone *fromFile = icalcomponent_get_timezone(calendar.get(), zone.toUtf8().constData());
    QVERIFY(fromFile);

    // The zone as the C library reads it from the zone file, apart from Qt's reading, which
    // the writer takes the past changes from.
    const TimeZoneGuard pinned(zone.toUtf8().constData());
    const auto system = [](qint64 t) {
        const time_t at = time_t(t);
        tm fields{};
        localtime_r(&at, &fields);
        return fields;
    };
    const qint64 first = 0;                  // 1970-01-01
    const qint64 last = 4102444800;          // 2100-01-01
    int compared = 0;
    for (qint64 day = first; day < last; day += 86400) {
        // Noon UTC every day, and every quarter of an hour of a day the offset changes.
        const bool changes = system(day).tm_gmtoff != system(day + 86400).tm_gmtoff;
        for (qint64 t = changes ? day : day + 43200; t < day + 86400; t += changes ? 900 : 86400) {
            const tm expected = system(t);
            const icaltimetype utc = icaltime_from_timet_with_zone(time_t(t), 0, icaltimezone_get_utc_timezone());
            const icaltimetype local = icaltime_convert_to_zone(utc, fromFile);
            if (local.year != expected.tm_year + 1900 || local.month != expected.tm_mon + 1
                || local.day != expected.tm_mday || local.hour != expected.tm_hour
                || local.minute != expected.tm_min || local.second != expected.tm_sec)
                QFAIL(qPrintable(QStringLiteral("%1 at %2: libical %3, the C library %4:%5")
                                     .arg(zone, QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(Qt::ISODate),
                                          QString::fromLatin1(icaltime_as_ical_string(local)))
                                     .arg(expected.tm_hour).arg(expected.tm_min)));
            ++compared;
        }
    }
    QVERIFY(compared > 45000);
}

void TestIcsExport::rules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("workdays");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<int>("wholeDay");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("rrule");      // as written (its parts in any order)
    QTest::addColumn<QStringList>("x");      // the X- properties, as libical reads them
    QTest::addColumn<QStringList>("days");   // the first occurrences' days as libical expands them

    const QString shanghai = QStringLiteral("Asia/Shanghai");
    QTest::newRow("every 2 days")
        << QStringLiteral("FREQ=DAILY;INTERVAL=2") << 0 << QStringLiteral("2024-05-10 09:00:00") << 0 << shanghai
        << QStringLiteral("FREQ=DAILY;INTERVAL=2") << QStringList{}
        << QStringList{QStringLiteral("20240510"), QStringLiteral("20240512"), QStringLiteral("20240514")};
    QTest::newRow("every workday: Monday to Friday and the interval beside it")
        << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << 1 << QStringLiteral("2024-05-10 09:00:00") << 0 << shanghai
        << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << QStringList{QStringLiteral("X-QUANDEL-WORKDAYS:1")}
        << QStringList{QStringLiteral("20240510"), QStringLiteral("20240513"), QStringLiteral("20240514")};
    QTest::newRow("every third workday")
        << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << 3 << QStringLiteral("2024-05-10 09:00:00") << 0 << shanghai
        << QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR") << QStringList{QStringLiteral("X-QUANDEL-WORKDAYS:3")}
        << QStringList{QStringLiteral("20240510"), QStringLiteral("20240513"), QStringLiteral("20240514")};
    QTest::newRow("weekly on Monday and Wednesday")
        << QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE") << 0 << QStringLiteral("2024-05-06 09:00:00") << 0 << shanghai
        << QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE") << QStringList{}
        << QStringList{QStringLiteral("20240506"), QStringLiteral("20240508"), QStringLiteral("20240513")};
    QTest::newRow("monthly on the 31st: the last day of shorter months")
        << QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1") << 0 << QStringLiteral("2024-01-31 09:00:00") << 0 << shanghai
        << QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1") << QStringList{}
        << QStringList{QStringLiteral("20240131"), QStringLiteral("20240229"), QStringLiteral("20240331"), QStringLiteral("20240430")};
    QTest::newRow("yearly on 29 February: 28 February in common years")
        << QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1") << 0 << QStringLiteral("2024-02-29 00:00:00") << 1 << shanghai
        << QStringLiteral("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1") << QStringList{}
        << QStringList{QStringLiteral("20240229"), QStringLiteral("20250228"), QStringLiteral("20260228"), QStringLiteral("20270228"), QStringLiteral("20280229")};
    // 正月初一 of 2024, 二月初一, 三月初一; the Spring Festivals of 2025 and 2026.
    QTest::newRow("lunar monthly")
        << QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY") << 0 << QStringLiteral("2024-02-10 08:00:00") << 0 << shanghai
        << QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY") << QStringList{}
        << QStringList{QStringLiteral("20240210"), QStringLiteral("20240310"), QStringLiteral("20240409")};
    QTest::newRow("lunar yearly")
        << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY") << 0 << QStringLiteral("2024-02-10 00:00:00") << 1 << shanghai
        << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY") << QStringList{}
        << QStringList{QStringLiteral("20240210"), QStringLiteral("20250129"), QStringLiteral("20260217")};
    QTest::newRow("lunar monthly on a 30th: SKIP kept")
        << QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY;SKIP=BACKWARD") << 0 << QStringLiteral("2024-03-09 08:00:00") << 0 << shanghai
        << QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY;SKIP=BACKWARD") << QStringList{} << QStringList{};
    QTest::newRow("an end on a day: UNTIL in UTC beside a zone's DTSTART")
        << QStringLiteral("FREQ=DAILY;UNTIL=20240512T235959") << 0 << QStringLiteral("2024-05-10 09:00:00") << 0 << QStringLiteral("Europe/Berlin")
        << QStringLiteral("FREQ=DAILY;UNTIL=20240512T215959Z") << QStringList{}
        << QStringList{QStringLiteral("20240510"), QStringLiteral("20240511"), QStringLiteral("20240512")};
    QTest::newRow("an end on a day without a zone: UNTIL in UTC by the system's rules")
        << QStringLiteral("FREQ=DAILY;UNTIL=20240512T235959") << 0 << QStringLiteral("2024-05-10 09:00:00") << 0 << QString()
        << QStringLiteral("FREQ=DAILY;UNTIL=20240512T155959Z") << QStringList{}
        << QStringList{QStringLiteral("20240510"), QStringLiteral("20240511"), QStringLiteral("20240512")};
    QTest::newRow("a whole-day rule's end: UNTIL a date")
        << QStringLiteral("FREQ=WEEKLY;UNTIL=20240520T235959") << 0 << QStringLiteral("2024-05-06 00:00:00") << 1 << shanghai
        << QStringLiteral("FREQ=WEEKLY;UNTIL=20240520") << QStringList{}
        << QStringList{QStringLiteral("20240506"), QStringLiteral("20240513"), QStringLiteral("20240520")};
    QTest::newRow("a count")
        << QStringLiteral("FREQ=MONTHLY;COUNT=2") << 0 << QStringLiteral("2024-05-10 09:00:00") << 0 << shanghai
        << QStringLiteral("FREQ=MONTHLY;COUNT=2") << QStringList{}
        << QStringList{QStringLiteral("20240510"), QStringLiteral("20240610")};
    QTest::newRow("a rule libical cannot read: the first occurrence alone")
        << QStringLiteral("FREQ=FOO") << 0 << QStringLiteral("2024-05-10 09:00:00") << 0 << shanghai
        << QString() << QStringList{} << QStringList{};
}

void TestIcsExport::rules()
{
    QFETCH(QString, stored);
    QFETCH(int, workdays);
    QFETCH(QString, begin);
    QFETCH(int, wholeDay);
    QFETCH(QString, zone);
    QFETCH(QString, rrule);
    QFETCH(QStringList, x);
    QFETCH(QStringList, days);
    IcsReminder reminder = Repeating(stored, begin, workdays);
    reminder.isWholeDay = wholeDay;
    if (wholeDay)
        reminder.end = begin.left(11) + QStringLiteral("23:59:59");
    const QByteArray bytes = IcsCalendar({reminder}, {kNow, zone});

    const Component calendar = Parse(bytes);
    icalcomponent *event = FirstEvent(calendar.get());
    QVERIFY(event);
    icalproperty *property = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    const QJsonObject python = PythonEvent(bytes);
    if (rrule.isEmpty()) {
        QVERIFY(!property);
        QVERIFY(python.value(QStringLiteral("rrule")).isNull());
        return;
    }
    QVERIFY2(property, Events(bytes).constData());
    QCOMPARE(RuleParts(QString::fromLatin1(icalproperty_get_value_as_string(property))), RuleParts(rrule));
    QCOMPARE(RuleParts(python.value(QStringLiteral("rrule")).toString()), RuleParts(rrule));
    QCOMPARE(LibicalX(event), x);
    if (x.isEmpty())
        QVERIFY(python.value(QStringLiteral("x")).toObject().isEmpty());
    else
        QCOMPARE(python.value(QStringLiteral("x")).toObject().value(QStringLiteral("X-QUANDEL-WORKDAYS")).toString(),
                 QString::number(workdays));

    // The occurrences a calendar program built on libical shows.
    if (days.isEmpty())
        return;
    const icalrecurrencetype recurrence = icalproperty_get_rrule(property);
    const icaltimetype start = icalcomponent_get_dtstart(event);
    icalrecur_iterator *walk = icalrecur_iterator_new(recurrence, start);
    QVERIFY(walk);
    QStringList expanded;
    for (icaltimetype t = icalrecur_iterator_next(walk); !icaltime_is_null_time(t) && expanded.size() < days.size();
         t = icalrecur_iterator_next(walk))
        expanded.append(QString::fromLatin1(icaltime_as_ical_string(t)).left(8));
    icalrecur_iterator_free(walk);
    QCOMPARE(expanded, days);
}

void TestIcsExport::stoppedAndAlarms_data()
{
    QTest::addColumn<int>("isValid");
    QTest::addColumn<int>("warning");
    QTest::addColumn<QList<CalendarDate>>("stopped");
    QTest::addColumn<QStringList>("x");
    QTest::addColumn<QString>("trigger"); // as written; empty for no alarm
    QTest::addColumn<int>("minutes");     // the trigger python reads, in minutes from the begin

    QTest::newRow("active, no warning: an alarm at the begin")
        << 1 << 0 << QList<CalendarDate>{} << QStringList{} << QStringLiteral("PT0S") << 0;
    QTest::newRow("a warning of 30 minutes")
        << 1 << 30 << QList<CalendarDate>{} << QStringList{} << QStringLiteral("-PT30M") << -30;
    QTest::newRow("a warning of a day and a half")
        << 1 << 2160 << QList<CalendarDate>{} << QStringList{} << QStringLiteral("-PT2160M") << -2160;
    QTest::newRow("stopped: no alarm, warning or not")
        << 0 << 30 << QList<CalendarDate>{} << QStringList{QStringLiteral("X-QUANDEL-STOPPED:TRUE")} << QString() << 0;
    QTest::newRow("stopped occurrences of an active series")
        << 1 << 0 << QList<CalendarDate>{{2024, 5, 13}, {2024, 5, 20}}
        << QStringList{QStringLiteral("X-QUANDEL-STOPPED-DATES;VALUE=DATE:20240513,20240520")}
        << QStringLiteral("PT0S") << 0;
    QTest::newRow("a stopped series with stopped occurrences")
        << 0 << 0 << QList<CalendarDate>{{2024, 5, 13}}
        << QStringList{QStringLiteral("X-QUANDEL-STOPPED-DATES;VALUE=DATE:20240513"), QStringLiteral("X-QUANDEL-STOPPED:TRUE")}
        << QString() << 0;
}

void TestIcsExport::stoppedAndAlarms()
{
    QFETCH(int, isValid);
    QFETCH(int, warning);
    QFETCH(QList<CalendarDate>, stopped);
    QFETCH(QStringList, x);
    QFETCH(QString, trigger);
    QFETCH(int, minutes);
    IcsReminder reminder = Repeating(QStringLiteral("FREQ=WEEKLY"), QStringLiteral("2024-05-06 09:00:00"));
    reminder.isValid = isValid;
    reminder.warningMinutes = warning;
    reminder.stopped.assign(stopped.begin(), stopped.end());
    const QByteArray bytes = IcsCalendar({reminder}, kShanghai);

    const Component calendar = Parse(bytes);
    icalcomponent *event = FirstEvent(calendar.get());
    QVERIFY(event);
    QCOMPARE(LibicalX(event), x);
    for (const QString &line : x)
        QVERIFY2(Lines(bytes).contains(line + u'\r'), Events(bytes).constData());
    icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
    const QJsonArray alarms = PythonEvent(bytes).value(QStringLiteral("alarms")).toArray();
    if (trigger.isEmpty()) {
        QVERIFY(!alarm);
        QVERIFY(alarms.isEmpty());
        return;
    }
    QVERIFY(alarm);
    QCOMPARE(icalcomponent_count_components(event, ICAL_VALARM_COMPONENT), 1);
    QVERIFY2(Lines(bytes).contains(QStringLiteral("TRIGGER:") + trigger + u'\r'), Events(bytes).constData());
    QCOMPARE(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)), ICAL_ACTION_DISPLAY);
    QCOMPARE(alarms.size(), 1);
    QCOMPARE(alarms.at(0).toObject().value(QStringLiteral("action")).toString(), QStringLiteral("DISPLAY"));
    QCOMPARE(alarms.at(0).toObject().value(QStringLiteral("description")).toString(), reminder.title);
    QCOMPARE(alarms.at(0).toObject().value(QStringLiteral("minutes")).toInt(), minutes);
}

void TestIcsExport::gatheredFromTheStore()
{
    TestStore store;
    qint32 weekly = 0, plain = 0, workday = 0;
    store.store.RefreshPlans([&](PlanWriter &writer) {
        RepeatRule rule;
        rule.kind = RepeatKind::Weekly;
        rule.weekdays = WeekdayBit(1) | WeekdayBit(3);
        rule.EndAfter(10);
        weekly = writer.Insert(QStringLiteral("周会"), QStringLiteral("三楼"), QStringLiteral("2024-05-06 09:00:00"),
                               QStringLiteral("2024-05-06 10:00:00"), 1, 0,
                               ToStored(rule, LocalDateTime{2024, 5, 6, 9, 0, 0}), 15);
        writer.StopOccurrence(weekly, CalendarDate{2024, 5, 13});
        writer.StopOccurrence(weekly, CalendarDate{2024, 5, 8});
        plain = writer.Insert(QStringLiteral("停了"), QString(), QStringLiteral("2024-05-01 00:00:00"),
                              QStringLiteral("2024-05-02 23:59:59"), 0, 1);
        RepeatRule workdays;
        workdays.kind = RepeatKind::Workdays;
        workdays.interval = 2;
        workday = writer.Insert(QStringLiteral("日报"), QString(), QStringLiteral("2024-05-10 17:00:00"),
                                QStringLiteral("2024-05-10 17:30:00"), 1, 0,
                                ToStored(workdays, LocalDateTime{2024, 5, 10, 17, 0, 0}));
    });
    const qint32 gone = 9999;

    const IcsGathering gathered = GatherIcsReminders(store.store, {plain, weekly, gone, workday, plain});
    // The one that is not there is looked for in the list reloaded.
    QCOMPARE(gathered.missing, std::vector<qint32>{gone});
    QCOMPARE(gathered.reminders.size(), std::size_t(3));
    const IcsReminder &stopped = gathered.reminders[0];
    const IcsReminder &series = gathered.reminders[1];
    QCOMPARE(stopped.id, plain);
    QCOMPARE(stopped.begin, QStringLiteral("2024-05-01 00:00:00"));
    QCOMPARE(stopped.end, QStringLiteral("2024-05-02 23:59:59"));
    QCOMPARE(stopped.isValid, 0);
    QCOMPARE(stopped.isWholeDay, 1);
    QVERIFY(!stopped.rule);
    QCOMPARE(series.title, QStringLiteral("周会"));
    QCOMPARE(series.text, QStringLiteral("三楼"));
    QCOMPARE(series.rule, (StoredRule{QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10"), 0}));
    QCOMPARE(series.stopped, (std::vector<CalendarDate>{{2024, 5, 8}, {2024, 5, 13}}));
    QCOMPARE(series.warningMinutes, 15);
    QCOMPARE(gathered.reminders[2].rule, (StoredRule{QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"), 2}));

    // Identities kept beside TPlan, the same in a second export; TPlan keeps its own columns.
    for (const IcsReminder &reminder : gathered.reminders) {
        QVERIFY(reminder.uid.uid.endsWith(QStringLiteral("@quandel")));
        QCOMPARE(store.db.Query(QStringLiteral("select Uid from TUid where PlanID = ?"), {reminder.id})
                     .front().Text(0), reminder.uid.uid);
    }
    // The list holds every one asked for now: the identities given are kept without a reload.
    const int reloads = store.reloads;
    const IcsGathering again = GatherIcsReminders(store.store, {workday, weekly, plain});
    QCOMPARE(store.reloads, reloads);
    QCOMPARE(again.reminders[0].uid, gathered.reminders[2].uid);
    QCOMPARE(again.reminders[1].uid, gathered.reminders[1].uid);
    QCOMPARE(again.reminders[2].uid, gathered.reminders[0].uid);
    QCOMPARE(store.db.Query(QStringLiteral("select count(*) from pragma_table_info('TPlan')")).front().Text(0),
             QStringLiteral("7"));

    // The file holds them as gathered.
    const QByteArray bytes = IcsCalendar(gathered.reminders, IcsContext::Current());
    const QJsonArray events = PythonReading(bytes).value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), 3);
    const QJsonObject weeklyEvent = events.at(1).toObject();
    QCOMPARE(weeklyEvent.value(QStringLiteral("uid")).toString(), series.uid.uid);
    QCOMPARE(RuleParts(weeklyEvent.value(QStringLiteral("rrule")).toString()),
             RuleParts(QStringLiteral("FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10")));
    QCOMPARE(weeklyEvent.value(QStringLiteral("dtstart")).toObject().value(QStringLiteral("utc")).toString(),
             QStringLiteral("20240506T010000Z"));
    QCOMPARE(weeklyEvent.value(QStringLiteral("alarms")).toArray().at(0).toObject().value(QStringLiteral("minutes")).toInt(), -15);
    QCOMPARE(events.at(0).toObject().value(QStringLiteral("x")).toObject().value(QStringLiteral("X-QUANDEL-STOPPED")).toString(),
             QStringLiteral("TRUE"));
}

void TestIcsExport::fileReplacedWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stop");    // progress stops it after the first reminder
    QTest::addColumn<int>("outcome");  // ReplacedFile::Outcome
    QTest::addColumn<QString>("message"); // its start

    QTest::newRow("written") << QStringLiteral("a.ics") << false << int(ReplacedFile::Outcome::Written)
                             << QStringLiteral("导出成功");
    QTest::newRow("stopped: the old file stays") << QStringLiteral("a.ics") << true
                                                 << int(ReplacedFile::Outcome::Stopped) << QString();
    QTest::newRow("a folder of that name") << QStringLiteral("folder.ics") << false
                                           << int(ReplacedFile::Outcome::Refused) << QStringLiteral("打开文件错误：");
    QTest::newRow("a missing folder") << QStringLiteral("missing/a.ics") << false
                                      << int(ReplacedFile::Outcome::Refused) << QStringLiteral("打开文件错误：");
}

void TestIcsExport::fileReplacedWhole()
{
    QFETCH(QString, name);
    QFETCH(bool, stop);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ics")));
    const QString path = dir.filePath(name);
    const QByteArray before = "an earlier file";
    WriteBytes(path, before);
    const std::vector<IcsReminder> reminders(3, Reminder(QStringLiteral("t"), QStringLiteral("2024-05-10 09:00:00"),
                                                         QStringLiteral("2024-05-10 10:00:00")));
    const ReplacedFile result = ExportIcsFile(path, reminders, kShanghai, [stop](qsizetype) { return !stop; });
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY2(result.message.startsWith(message) && (message.isEmpty() == result.message.isEmpty()),
             qPrintable(result.message));
    if (result.outcome == ReplacedFile::Outcome::Written)
        QCOMPARE(ReadBytes(path), IcsCalendar(reminders, kShanghai));
    else if (QFileInfo(path).isFile())
        QCOMPARE(ReadBytes(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), name == QStringLiteral("a.ics") ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestIcsExport)
#include "tst_icsexport.moc"
