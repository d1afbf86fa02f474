#include "exchange/icsimport.h"
#include "exchange/planimport.h"
#include "platform/database.h"
#include "store/planstore.h"
#include "store/plansnapshot.h"
#include "tests/exchange/importsinks.h"
#include "tests/exchange/storedrows.h"
#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"
#include "tests/support/timezoneguard.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString kDataDir = QStringLiteral(QUANDEL_TEST_DATA "/ics");

QString DayText(CalendarDate day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day.year, 4, 10, QLatin1Char('0'))
        .arg(day.month, 2, 10, QLatin1Char('0'))
        .arg(day.day, 2, 10, QLatin1Char('0'));
}

// One reminder in the .ref files' form: fields between " | ", a content's CR LF as "\n".
QString Dump(const IcsEvent &r)
{
    QStringList stopped;
    for (const CalendarDate &day : r.stoppedDays)
        stopped.append(DayText(day));
    QString content = r.content;
    content.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    const QString rule = r.repeat ? r.repeat->rrule + (r.repeat->workdays ? QStringLiteral(" workdays=%1").arg(r.repeat->workdays) : QString())
                                  : QStringLiteral("-");
    return QStringList{QString::number(r.line), r.title, content, r.beginText, r.endText,
                       QStringLiteral("whole=%1 valid=%2").arg(r.isWholeDay).arg(r.isValid), rule,
                       QStringLiteral("warn=%1").arg(r.warningMinutes), stopped.join(u','), r.uid.uid,
                       r.uid.recurrenceId}
        .join(QLatin1String(" | "));
}

QStringList DumpAll(const IcsImport &read)
{
    QStringList lines;
    for (const IcsEvent &r : read.reminders)
        lines.append(Dump(r));
    for (const auto &[index, day] : read.overrides)
        lines.append(QStringLiteral("override %1 %2").arg(index).arg(DayText(day)));
    for (const RowProblem &problem : read.problems)
        lines.append(QStringLiteral("! %1 %2").arg(problem.row).arg(problem.message));
    if (read.skipped)
        lines.append(QStringLiteral("skipped %1").arg(read.skipped));
    return lines;
}

QStringList RefLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines.append(line);
    }
    return lines;
}

// A VCALENDAR around the lines, CR LF after each.
QByteArray Calendar(const QStringList &lines)
{
    QStringList all{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                    QStringLiteral("PRODID:-//test//test//EN")};
    all += lines;
    all.append(QStringLiteral("END:VCALENDAR"));
    return (all.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

QStringList Event(const QString &uid, const QString &summary, const QStringList &properties)
{
    QStringList lines{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("UID:") + uid,
                      QStringLiteral("SUMMARY:") + summary};
    lines += properties;
    lines.append(QStringLiteral("END:VEVENT"));
    return lines;
}

QStringList Titles(const IcsImport &read)
{
    QStringList titles;
    for (const IcsEvent &r : read.reminders)
        titles.append(r.title);
    return titles;
}

QStringList Problems(const IcsImport &read)
{
    QStringList problems;
    for (const RowProblem &problem : read.problems)
        problems.append(QStringLiteral("%1 %2").arg(problem.row).arg(problem.message));
    return problems;
}

} // namespace

class TestIcsImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }

    void recognised_data();
    void recognised();
    void filesOfRealPrograms_data();
    void filesOfRealPrograms();
    void zones_data();
    void zones();
    void badFiles_data();
    void badFiles();
    void storedWithRulesAndOverrides();
    void duplicates_data();
    void duplicates();
    void duplicatesAmongStoredUids_data();
    void duplicatesAmongStoredUids();
    void unreadableFiles();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestIcsImport::recognised_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("ics");
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("BEGIN:VCALENDAR") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0") << true;
    QTest::newRow("lower case, LF") << QByteArray("begin:vcalendar\n") << true;
    QTest::newRow("a BOM and blank lines first") << QByteArray("\xEF\xBB\xBF\r\n\r\n  \nBEGIN:VCALENDAR\r\n") << true;
    QTest::newRow("UTF-16 with its BOM") << QByteArray(utf16.encode(u"BEGIN:VCALENDAR\r\n")) << true;
    QTest::newRow("the line alone, no line end") << QByteArray("BEGIN:VCALENDAR") << true;
    QTest::newRow("BEGIN:VCALENDARX is another line") << QByteArray("BEGIN:VCALENDARX\r\n") << false;
    QTest::newRow("a VEVENT first") << QByteArray("BEGIN:VEVENT\r\n") << false;
    QTest::newRow("the export's text header") << QByteArray("\"标题\" \"内容\"") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("text before it") << QByteArray("x\r\nBEGIN:VCALENDAR\r\n") << false;
}

void TestIcsImport::recognised()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, ics);
    QCOMPARE(StartsAsIcs(start), ics);
}

// Files that calendar programs wrote, or written in their layouts (tests/data/ics/README.md), each
// with its reading in TZ=Asia/Shanghai beside it.
void TestIcsImport::filesOfRealPrograms_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"icalendar-python", "khal-berlin", "khal-weekly", "khal-days", "google-calendar", "outlook"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestIcsImport::filesOfRealPrograms()
{
    QFETCH(QString, name);
    const QByteArray bytes = ReadBytes(kDataDir + u'/' + name + QStringLiteral(".ics"));
    QVERIFY(StartsAsIcs(bytes));
    const QStringList read = DumpAll(ReadIcsImport(bytes));
    const QStringList expected = RefLines(kDataDir + u'/' + name + QStringLiteral(".ref"));
    for (qsizetype i = 0; i < std::min(read.size(), expected.size()); ++i)
        QCOMPARE(read[i], expected[i]);
    QCOMPARE(read.size(), expected.size());
}

void TestIcsImport::zones_data()
{
    QTest::addColumn<QByteArray>("zone"); // TZ while reading
    QTest::addColumn<QStringList>("event"); // the VEVENT's times
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("problems");

    const QStringList berlinWinter{QStringLiteral("DTSTART;TZID=Europe/Berlin:20240115T090000"),
                                   QStringLiteral("DTEND;TZID=Europe/Berlin:20240115T100000")};
    const QStringList berlinSummer{QStringLiteral("DTSTART;TZID=Europe/Berlin:20240715T090000"),
                                   QStringLiteral("DTEND;TZID=Europe/Berlin:20240715T100000")};
    QTest::newRow("09:00 Berlin in January: 16:00 in Shanghai")
        << QByteArray("Asia/Shanghai") << berlinWinter << QStringLiteral("2024-01-15 16:00:00")
        << QStringLiteral("2024-01-15 17:00:00") << QStringList();
    QTest::newRow("09:00 Berlin in July (summer time): 15:00 in Shanghai")
        << QByteArray("Asia/Shanghai") << berlinSummer << QStringLiteral("2024-07-15 15:00:00")
        << QStringLiteral("2024-07-15 16:00:00") << QStringList();
    QTest::newRow("09:00 Berlin in January: 03:00 in New York")
        << QByteArray("America/New_York") << berlinWinter << QStringLiteral("2024-01-15 03:00:00")
        << QStringLiteral("2024-01-15 04:00:00") << QStringList();
    QTest::newRow("09:00 Berlin in January: 09:00 in Berlin")
        << QByteArray("Europe/Berlin") << berlinWinter << QStringLiteral("2024-01-15 09:00:00")
        << QStringLiteral("2024-01-15 10:00:00") << QStringList();
    QTest::newRow("a Windows zone name without VTIMEZONE: W. Europe Standard Time is Berlin")
        << QByteArray("Asia/Shanghai")
        << QStringList{QStringLiteral("DTSTART;TZID=\"W. Europe Standard Time\":20240715T090000")}
        << QStringLiteral("2024-07-15 15:00:00") << QStringLiteral("2024-07-15 15:00:00") << QStringList();
    QTest::newRow("China Standard Time read in Berlin")
        << QByteArray("Europe/Berlin") << QStringList{QStringLiteral("DTSTART;TZID=China Standard Time:20240115T160000"),
                                                      QStringLiteral("DURATION:PT1H30M")}
        << QStringLiteral("2024-01-15 09:00:00") << QStringLiteral("2024-01-15 10:30:00") << QStringList();
    QTest::newRow("a zone path of a calendar program: its last parts")
        << QByteArray("Asia/Shanghai")
        << QStringList{QStringLiteral("DTSTART;TZID=/mozilla.org/20050126_1/Europe/Berlin:20240115T090000")}
        << QStringLiteral("2024-01-15 16:00:00") << QStringLiteral("2024-01-15 16:00:00") << QStringList();
    QTest::newRow("UTC across the date line")
        << QByteArray("Pacific/Kiritimati") << QStringList{QStringLiteral("DTSTART:20240115T230000Z")}
        << QStringLiteral("2024-01-16 13:00:00") << QStringLiteral("2024-01-16 13:00:00") << QStringList();
    QTest::newRow("a zone nobody knows: wall time, noted")
        << QByteArray("Asia/Shanghai") << QStringList{QStringLiteral("DTSTART;TZID=Mars/Olympus:20240115T090000")}
        << QStringLiteral("2024-01-15 09:00:00") << QStringLiteral("2024-01-15 09:00:00")
        << QStringList{QStringLiteral("4 的时区“Mars/Olympus”无法识别，时间按本地时间导入")};
    for (const char *zone : {"Asia/Shanghai", "America/Los_Angeles", "Pacific/Kiritimati", "UTC", "Pacific/Pago_Pago"}) {
        QTest::addRow("floating 09:00 stays 09:00 in %s", zone)
            << QByteArray(zone) << QStringList{QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("DTEND:20240302T093000")}
            << QStringLiteral("2024-03-02 09:00:00") << QStringLiteral("2024-03-02 09:30:00") << QStringList();
        QTest::addRow("a one-day event stays on its day in %s", zone)
            << QByteArray(zone)
            << QStringList{QStringLiteral("DTSTART;VALUE=DATE:20240308"), QStringLiteral("DTEND;VALUE=DATE:20240309")}
            << QStringLiteral("2024-03-08 00:00:00") << QStringLiteral("2024-03-08 23:59:59") << QStringList();
    }
    QTest::newRow("three days: the end date exclusive")
        << QByteArray("America/Los_Angeles")
        << QStringList{QStringLiteral("DTSTART;VALUE=DATE:20240311"), QStringLiteral("DTEND;VALUE=DATE:20240314")}
        << QStringLiteral("2024-03-11 00:00:00") << QStringLiteral("2024-03-13 23:59:59") << QStringList();
    QTest::newRow("a date without an end: that day")
        << QByteArray("Asia/Shanghai") << QStringList{QStringLiteral("DTSTART;VALUE=DATE:20240229")}
        << QStringLiteral("2024-02-29 00:00:00") << QStringLiteral("2024-02-29 23:59:59") << QStringList();
    QTest::newRow("a date and DURATION:P2D")
        << QByteArray("Asia/Shanghai") << QStringList{QStringLiteral("DTSTART;VALUE=DATE:20240229"), QStringLiteral("DURATION:P2D")}
        << QStringLiteral("2024-02-29 00:00:00") << QStringLiteral("2024-03-01 23:59:59") << QStringList();
    QTest::newRow("a time without an end: ends as it begins")
        << QByteArray("Asia/Shanghai") << QStringList{QStringLiteral("DTSTART:20240302T090000")}
        << QStringLiteral("2024-03-02 09:00:00") << QStringLiteral("2024-03-02 09:00:00") << QStringList();
}

void TestIcsImport::zones()
{
    QFETCH(QByteArray, zone);
    QFETCH(QStringList, event);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QStringList, problems);
    const TimeZoneGuard guard(zone.constData());
    const IcsImport read = ReadIcsImport(Calendar(Event(QStringLiteral("z@test"), QStringLiteral("t"), event)));
    QCOMPARE(read.reminders.size(), size_t(1));
    QCOMPARE(read.reminders[0].beginText, begin);
    QCOMPARE(read.reminders[0].endText, end);
    QCOMPARE(Problems(read), problems);
}

void TestIcsImport::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("titles"); // of the reminders read
    QTest::addColumn<QStringList>("problems");

    const QStringList good = Event(QStringLiteral("good@test"), QStringLiteral("好的"), {QStringLiteral("DTSTART:20240302T090000")});
    const auto around = [&](const QStringList &bad) { return Calendar(good + bad + good); };
    const QString refused = kIcsRefused;
    // Line 4 is the first event's BEGIN; the bad one begins on line 9.
    QTest::newRow("no DTSTART")
        << around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTEND:20240302T090000")}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")} << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("没有开始时间(DTSTART)")};
    QTest::newRow("30 February")
        << around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:20240230T090000")}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("开始时间“20240230T090000”不是有效的日期时间")};
    QTest::newRow("a DTSTART that is no date at all")
        << around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:next tuesday")}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("开始时间“next tuesday”不是有效的日期时间")};
    QTest::newRow("25 o'clock in DTEND")
        << around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("DTEND:20240302T250000")}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("结束时间“20240302T250000”不是有效的日期时间")};
    QTest::newRow("an end before the begin")
        << around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("DTEND:20240302T080000")}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("结束时间“2024-03-02 08:00:00”早于开始时间“2024-03-02 09:00:00”")};
    QTest::newRow("the year 3001")
        << around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:30010302T090000")}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("开始时间“3001-03-02 09:00:00”不在可保存的年份(1900年至3000年)之内")};
    QTest::newRow("a VTODO without DUE or DTSTART")
        << around({QStringLiteral("BEGIN:VTODO"), QStringLiteral("SUMMARY:坏"), QStringLiteral("END:VTODO")})
        << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("没有到期时间(DUE)或开始时间(DTSTART)")};
    QByteArray cut = Calendar(good);
    cut.chop(int(qstrlen("END:VCALENDAR\r\n")));
    cut += "BEGIN:VEVENT\r\nUID:cut\r\nSUMMARY:断了\r\nDTSTART:2024";
    QTest::newRow("cut off inside a component")
        << cut << QStringList{QStringLiteral("好的")} << QStringList{QStringLiteral("9 ") + refused + kIcsCutOffReason};
    QByteArray nul = around(Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:20240302T090000")}));
    nul.replace("SUMMARY:坏", QByteArray("SUMMARY:\0坏", 12));
    QTest::newRow("a NUL byte")
        << nul << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("含有空字节(NUL)，文件可能已损坏")};
    QStringList deep = Event(QStringLiteral("a"), QStringLiteral("坏"), {QStringLiteral("DTSTART:20240302T090000")});
    for (int i = 0; i < kIcsMaxNesting + 1; ++i)
        deep.insert(4 + i, QStringLiteral("BEGIN:VALARM")), deep.insert(5 + 2 * i, QStringLiteral("END:VALARM"));
    QTest::newRow("components nested too deep")
        << around(deep) << QStringList{QStringLiteral("好的"), QStringLiteral("好的")}
        << QStringList{QStringLiteral("9 ") + refused + QStringLiteral("组件嵌套超过%1层").arg(kIcsMaxNesting)};
    const QString megabyte(1 << 20, u'长');
    QTest::newRow("a line of 1 MB: read whole")
        << around(Event(QStringLiteral("a"), QStringLiteral("长"), {QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("DESCRIPTION:") + megabyte}))
        << QStringList{QStringLiteral("好的"), QStringLiteral("长"), QStringLiteral("好的")} << QStringList();
    QTest::newRow("an over-long title: kept whole")
        << Calendar(Event(QStringLiteral("a"), QStringLiteral("这是一个超过二十个字的很长很长很长很长的标题啊"), {QStringLiteral("DTSTART:20240302T090000")}))
        << QStringList{QStringLiteral("这是一个超过二十个字的很长很长很长很长的标题啊")} << QStringList();
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 with BOM: decoded and read")
        << QByteArray(utf16.encode(QString::fromUtf8(Calendar(good)))) << QStringList{QStringLiteral("好的")} << QStringList();
    QStringEncoder gb18030("GB18030");
    QTest::newRow("GB18030, as older Chinese programs save")
        << QByteArray(gb18030.encode(QString::fromUtf8(Calendar(good)))) << QStringList{QStringLiteral("好的")} << QStringList();
    QTest::newRow("a rule we cannot keep: the first occurrence, noted")
        << Calendar(Event(QStringLiteral("a"), QStringLiteral("每分钟"), {QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("RRULE:FREQ=MINUTELY")}))
        << QStringList{QStringLiteral("每分钟")}
        << QStringList{QStringLiteral("4 只导入了第一次：重复规则“FREQ=MINUTELY”无法保留(")};
    QTest::newRow("skipped components")
        << Calendar(QStringList{QStringLiteral("BEGIN:VJOURNAL"), QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("END:VJOURNAL"),
                                QStringLiteral("BEGIN:VFREEBUSY"), QStringLiteral("END:VFREEBUSY"),
                                QStringLiteral("BEGIN:X-THING"), QStringLiteral("END:X-THING")} + good)
        << QStringList{QStringLiteral("好的")} << QStringList();
    QTest::newRow("no iCalendar at all: nothing")
        << QByteArray("\"标题\" \"内容\"\r\n") << QStringList() << QStringList();
}

void TestIcsImport::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, problems);
    const IcsImport read = ReadIcsImport(bytes);
    QStringList told = Problems(read);
    // A reason libical or the rule reader words is matched up to its opening bracket.
    for (qsizetype i = 0; i < std::min(told.size(), problems.size()); ++i) {
        if (problems[i].endsWith(u'('))
            told[i] = told[i].left(problems[i].size());
    }
    QCOMPARE(Titles(read), titles);
    QCOMPARE(told, problems);
    QCOMPARE(read.skipped, QTest::currentDataTag() == QByteArrayView("skipped components") ? 3 : 0);
    if (titles.contains(QStringLiteral("长")))
        QCOMPARE(read.reminders[1].content.size(), qsizetype(1 << 20));
}

// A repeating event through the store: its rule, an occurrence of the series, the EXDATE and
// the override's day stopped, the override and the RDATEs one-offs with their identities.
void TestIcsImport::storedWithRulesAndOverrides()
{
    TestStore store;
    const QString path = kDataDir + QStringLiteral("/icalendar-python.ics");
    CollectingSink sink;
    PlanImport import(sink);
    store.store.RefreshPlans([&](PlanWriter &writer) { import.ImportIcsFile(writer, path); });
    // 10 events and the to-do; the RDATE event gives two more, the hourly rule its first.
    QCOMPARE(import.ImportCount(), 13);
    QCOMPARE(import.DuplicateCount(), 0);
    const QString file = QDir::toNativeSeparators(path);
    QCOMPARE(sink.told.size(), 2);
    QVERIFY(sink.told[0].startsWith(QStringLiteral("文件“%1”第76行只导入了第一次：重复规则“FREQ=HOURLY;COUNT=3”无法保留").arg(file)));
    QCOMPARE(sink.told[1], QStringLiteral("文件“%1”中有1项不是事件或待办事项(如日志、空闲时间)，没有导入").arg(file));

    store.store.Reload();
    const std::shared_ptr<const PlanSnapshot> snapshot = store.Snapshot();
    std::optional<size_t> weekly;
    for (size_t i = 0; i < snapshot->Items().size(); ++i) {
        if (snapshot->Items()[i].Title == QStringLiteral("每周例会"))
            weekly = i;
    }
    QVERIFY(weekly);
    const PlanSeries *series = snapshot->SeriesAt(*weekly);
    QVERIFY(series);
    const qint32 id = snapshot->Items()[*weekly].ID;
    // Mondays 16:00 in Shanghai until the clocks go forward in Berlin, then the wall time the
    // first one had: the store keeps local wall-clock time.
    const std::optional<Occurrence> eleventh = series->On(CalendarDate{2024, 3, 11});
    QVERIFY(eleventh);
    QCOMPARE(FormatTime(eleventh->begin), QStringLiteral("2024-03-11 16:00:00"));
    QVERIFY(!series->On(CalendarDate{2024, 3, 12}));
    QVERIFY(series->On(CalendarDate{2024, 5, 6}));   // the tenth
    QVERIFY(!series->On(CalendarDate{2024, 5, 13})); // COUNT=10
    QVERIFY(snapshot->IsStopped(id, CalendarDate{2024, 3, 18})); // EXDATE
    QVERIFY(snapshot->IsStopped(id, CalendarDate{2024, 3, 25})); // replaced by the override
    QVERIFY(!snapshot->IsStopped(id, CalendarDate{2024, 4, 1}));
    QCOMPARE(snapshot->WarningAt(*weekly), 15);
    QCOMPARE(FindPlanUid(store.db, QStringLiteral("weekly@py"), QString()), std::optional<qint32>(id));
    const std::optional<qint32> moved = FindPlanUid(store.db, QStringLiteral("weekly@py"), QStringLiteral("20240325T090000"));
    QVERIFY(moved);
    const auto rows = store.db.Query(QStringLiteral("select Title, BeginDate from TPlan where ID = ?"), {*moved});
    QCOMPARE(rows.front().Text(0), QStringLiteral("每周例会(改到周二)"));
    QCOMPARE(rows.front().Text(1), QStringLiteral("2024-03-26 21:00:00"));
    QVERIFY(FindPlanUid(store.db, QStringLiteral("extra@py"), QStringLiteral("20240405T080000")));
}

void TestIcsImport::duplicates_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("first"); // new on the first drop
    QTest::addColumn<int>("firstDuplicates");

    const QStringList at9{QStringLiteral("DTSTART:20240302T090000")};
    QTest::newRow("two events of one UID: the second a duplicate, even changed")
        << Calendar(Event(QStringLiteral("same"), QStringLiteral("一"), at9) + Event(QStringLiteral("same"), QStringLiteral("二"), at9))
        << 1 << 1;
    QTest::newRow("one UID, another RECURRENCE-ID: both new")
        << Calendar(Event(QStringLiteral("same"), QStringLiteral("一"), at9)
                    + Event(QStringLiteral("same"), QStringLiteral("二"), {QStringLiteral("DTSTART:20240309T090000"), QStringLiteral("RECURRENCE-ID:20240302T090000")}))
        << 2 << 0;
    const QStringList noUid{QStringLiteral("BEGIN:VEVENT"), QStringLiteral("SUMMARY:无标识"), QStringLiteral("DTSTART:20240302T090000"), QStringLiteral("END:VEVENT")};
    QTest::newRow("no UID: the six columns decide")
        << Calendar(noUid + noUid) << 1 << 1;
    QTest::newRow("a real program's file")
        << ReadBytes(kDataDir + QStringLiteral("/google-calendar.ics")) << 5 << 0;
}

void TestIcsImport::duplicates()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, first);
    QFETCH(int, firstDuplicates);
    TestStore store;
    const QString path = QDir(store.Dir()).filePath(QStringLiteral("drop.ics"));
    QVERIFY(WriteBytes(path, bytes));
    CollectingSink sink;
    PlanImport import(sink);
    store.store.RefreshPlans([&](PlanWriter &writer) { import.ImportIcsFile(writer, path); });
    QCOMPARE(import.ImportCount(), first);
    QCOMPARE(import.DuplicateCount(), firstDuplicates);
    const QList<QStringList> before = StoredRows(store.db);
    import.Reset();
    store.store.RefreshPlans([&](PlanWriter &writer) { import.ImportIcsFile(writer, path); });
    QCOMPARE(import.ImportCount(), 0);
    QCOMPARE(import.DuplicateCount(), first + firstDuplicates);
    QCOMPARE(StoredRows(store.db), before);
}

void TestIcsImport::duplicatesAmongStoredUids_data()
{
    QTest::addColumn<int>("stored"); // reminders with a UID of their own before the drop
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("imported");
    QTest::addColumn<int>("duplicates");

    const QStringList at9{QStringLiteral("DTSTART:20240302T090000")};
    const QByteArray heldAndNew = Calendar(Event(QStringLiteral("held-3"), QStringLiteral("一"), at9)
                                           + Event(QStringLiteral("new"), QStringLiteral("二"), at9));
    const QByteArray sameTwice = Calendar(Event(QStringLiteral("new"), QStringLiteral("一"), at9)
                                          + Event(QStringLiteral("new"), QStringLiteral("二"), at9));
    const QByteArray otherOccurrence =
        Calendar(Event(QStringLiteral("held-3"), QStringLiteral("一"),
                       {QStringLiteral("DTSTART:20240309T090000"), QStringLiteral("RECURRENCE-ID:20240302T090000")}));
    // Two components read the UIDs of a store of 5 at once; those of a store of 50 are looked
    // up one by one.
    for (const int stored : {5, 50}) {
        const auto row = [stored](const char *name) {
            return &(QTest::newRow(qPrintable(QStringLiteral("%1, %2 UIDs stored").arg(QLatin1String(name)).arg(stored)))
                     << stored);
        };
        *row("a stored UID and a new one") << heldAndNew << 1 << 1;
        *row("a new UID twice") << sameTwice << 1 << 1;
        *row("a stored UID with a RECURRENCE-ID") << otherOccurrence << 1 << 0;
    }
}

void TestIcsImport::duplicatesAmongStoredUids()
{
    QFETCH(int, stored);
    QFETCH(QByteArray, bytes);
    QFETCH(int, imported);
    QFETCH(int, duplicates);
    TestStore store;
    store.store.RefreshPlans([&](PlanWriter &writer) {
        for (int i = 0; i < stored; ++i) {
            const qint32 id = writer.Insert(QStringLiteral("已有%1").arg(i), QString(), QStringLiteral("2024-03-01 08:00:00"),
                                            QStringLiteral("2024-03-01 08:00:00"), 1, 0);
            writer.SetUid(id, PlanUid{QStringLiteral("held-%1").arg(i), QString()});
        }
    });
    const QString path = QDir(store.Dir()).filePath(QStringLiteral("drop.ics"));
    QVERIFY(WriteBytes(path, bytes));
    CollectingSink sink;
    PlanImport import(sink);
    store.store.RefreshPlans([&](PlanWriter &writer) { import.ImportIcsFile(writer, path); });
    QCOMPARE(import.ImportCount(), imported);
    QCOMPARE(import.DuplicateCount(), duplicates);
    QCOMPARE(store.db.Query(QStringLiteral("select count(*) from TUid")).front().Text(0).toInt(), stored + imported);
}

void TestIcsImport::unreadableFiles()
{
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.ics"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\n");
        QVERIFY(file.resize(kLargestIcsFile + 1)); // sparse: nothing is written
    }
    QVERIFY(IsIcsFile(large));
    const QString missing = dir.filePath(QStringLiteral("missing.ics"));
    QVERIFY(!IsIcsFile(missing));
    TestStore store;
    CollectingSink sink;
    PlanImport import(sink);
    store.store.RefreshPlans([&](PlanWriter &writer) {
        QCOMPARE(import.ImportIcsFile(writer, large), 0);
        QCOMPARE(import.ImportIcsFile(writer, missing), 0);
    });
    QCOMPARE(sink.told, (QStringList{QStringLiteral("无法读取文件“%1”：文件过大(超过128 MB)").arg(large),
                                     QStringLiteral("无法读取文件“%1”：文件不存在").arg(missing)}));
}

QTEST_GUILESS_MAIN(TestIcsImport)
#include "tst_icsimport.moc"
