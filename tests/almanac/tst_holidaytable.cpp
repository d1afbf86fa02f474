#include "almanac/holidaytable.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

CalendarDate Day(int y, int m, int d)
{
    return CalendarDate{quint16(y), quint16(m), quint16(d)};
}

void Write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

Q_DECLARE_METATYPE(YearArrangement)

class TestHolidayTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void parsesGoodLines();
    void badLine_data();
    void badLine();
    void shippedTable_data();
    void shippedTable();
    void dataDirectoryFileWinsYearByYear();
    void unreadableDataDirectoryFile_data();
    void unreadableDataDirectoryFile();
    void statutoryDays_data();
    void statutoryDays();
    void statutoryYearHasNoWorkday();
    void arrangementOfAYear_data();
    void arrangementOfAYear();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestHolidayTable::parsesGoodLines()
{
    const QString text = QString::fromUtf8("\xEF\xBB\xBF# 注释\r\n"
                                           "\r\n"
                                           "2026-02-15 休 春节\r\n"
                                           "  2026-02-14\t班\t春节  \r\n"
                                           "2026-10-01 休 国庆节、中秋节\n"
                                           "2026-10-02 休 国庆 假期");
    QList<HolidayLineError> errors;
    const HolidayTable table = HolidayTable::Parse(text, QStringLiteral("t"), &errors);
    QVERIFY(errors.isEmpty());
    QCOMPARE(table.Find(Day(2026, 2, 15)), (HolidayDay{HolidayKind::Off, QStringLiteral("春节")}));
    QCOMPARE(table.Find(Day(2026, 2, 14)), (HolidayDay{HolidayKind::Workday, QStringLiteral("春节")}));
    QCOMPARE(table.Find(Day(2026, 10, 1))->name, QStringLiteral("国庆节、中秋节"));
    QCOMPARE(table.Find(Day(2026, 10, 2))->name, QStringLiteral("国庆 假期"));
    QCOMPARE(table.Find(Day(2026, 2, 16)), std::nullopt);
    QCOMPARE(table.Years(), QList<int>{2026});
}

void TestHolidayTable::badLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("a day that does not exist") << QStringLiteral("2026-02-30 休 春节");
    QTest::newRow("month 13") << QStringLiteral("2026-13-01 休 春节");
    QTest::newRow("slashes") << QStringLiteral("2026/02/15 休 春节");
    QTest::newRow("no leading zero") << QStringLiteral("2026-2-15 休 春节");
    QTest::newRow("unknown kind") << QStringLiteral("2026-02-15 假 春节");
    QTest::newRow("no name") << QStringLiteral("2026-02-15 休");
    QTest::newRow("a date given twice") << QStringLiteral("2026-02-16 休 春节");
}

void TestHolidayTable::badLine()
{
    QFETCH(QString, line);
    // The bad line is the third; the lines around it are kept.
    const QString text = QStringLiteral("# 2026\n2026-02-16 休 春节\n") + line + QStringLiteral("\n2026-02-17 休 春节\n");
    QList<HolidayLineError> errors;
    const HolidayTable table = HolidayTable::Parse(text, QStringLiteral("/data/holidays.txt"), &errors);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].source, QStringLiteral("/data/holidays.txt"));
    QCOMPARE(errors[0].line, 3);
    QCOMPARE(errors[0].text, line);
    QVERIFY(!errors[0].reason.isEmpty());
    QVERIFY(table.Find(Day(2026, 2, 16)));
    QVERIFY(table.Find(Day(2026, 2, 17)));
    QCOMPARE(table.Find(Day(2026, 2, 15)), std::nullopt);
}

void TestHolidayTable::shippedTable_data()
{
    // Days of the State Council notices for 2021-2026 (国务院办公厅关于…年部分节假日安排的通知).
    QTest::addColumn<CalendarDate>("date");
    QTest::addColumn<std::optional<HolidayKind>>("kind");
    using K = std::optional<HolidayKind>;
    QTest::newRow("2026 春节 first day off") << Day(2026, 2, 15) << K(HolidayKind::Off);
    QTest::newRow("2026 春节 last day off") << Day(2026, 2, 23) << K(HolidayKind::Off);
    QTest::newRow("2026 the Tuesday after: an ordinary day") << Day(2026, 2, 24) << K();
    QTest::newRow("2026 Saturday before 春节 worked") << Day(2026, 2, 14) << K(HolidayKind::Workday);
    QTest::newRow("2026 国庆 make-up Sunday") << Day(2026, 9, 20) << K(HolidayKind::Workday);
    QTest::newRow("2025 除夕 off, first year of eight-day 春节") << Day(2025, 1, 28) << K(HolidayKind::Off);
    QTest::newRow("2025 元旦 alone, no make-up") << Day(2025, 1, 1) << K(HolidayKind::Off);
    QTest::newRow("2024 除夕 only encouraged, not a holiday") << Day(2024, 2, 9) << K();
    QTest::newRow("2023 元旦 break began 2022-12-31") << Day(2022, 12, 31) << K(HolidayKind::Off);
    QTest::newRow("2021 劳动节 make-up Sunday") << Day(2021, 4, 25) << K(HolidayKind::Workday);
    QTest::newRow("2020 not shipped: 春节 shows nothing") << Day(2020, 1, 25) << K();
}

void TestHolidayTable::shippedTable()
{
    QFETCH(CalendarDate, date);
    QFETCH(std::optional<HolidayKind>, kind);
    QList<HolidayLineError> errors;
    const HolidayTable table = LoadHolidayTable(QString(), &errors);
    QVERIFY(errors.isEmpty());
    QCOMPARE(table.Years(), (QList<int>{2021, 2022, 2023, 2024, 2025, 2026}));
    const std::optional<HolidayDay> day = table.Find(date);
    QCOMPARE(day.has_value(), kind.has_value());
    if (kind)
        QCOMPARE(day->kind, *kind);
}

void TestHolidayTable::dataDirectoryFileWinsYearByYear()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kHolidayFileName);
    Write(path, "# 用户自己加的年份和更正\n"
                "2027-01-01 休 元旦\n"
                "2026-02-24 休 春节\n"
                "2027-02-31 休 春节\n");
    QList<HolidayLineError> errors;
    const HolidayTable table = LoadHolidayTable(dir.path(), &errors);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].source, path);
    QCOMPARE(errors[0].line, 4);
    QCOMPARE(errors[0].text, QStringLiteral("2027-02-31 休 春节"));
    // A year of the user's file is taken from it alone; the others stay as shipped.
    QVERIFY(table.Find(Day(2027, 1, 1)));
    QVERIFY(table.Find(Day(2026, 2, 24)));
    QCOMPARE(table.Find(Day(2026, 2, 15)), std::nullopt);
    QCOMPARE(table.Find(Day(2025, 1, 28))->kind, HolidayKind::Off);
    QCOMPARE(table.Years(), (QList<int>{2021, 2022, 2023, 2024, 2025, 2026, 2027}));
    // Without the file the shipped table is whole again.
    QVERIFY(QFile::remove(path));
    QVERIFY(LoadHolidayTable(dir.path(), nullptr).Find(Day(2026, 2, 15)));
}

void TestHolidayTable::unreadableDataDirectoryFile_data()
{
    // What stands at holidays.txt: a folder, a FIFO (whose open() blocks until a writer comes),
    // links to character devices that never end, a file too large to be a holiday table, and
    // a link to a good file, which is read.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: read, no error
    QTest::newRow("a folder") << u"folder"_s << u"文件夹"_s;
    QTest::newRow("a FIFO") << u"fifo"_s << u"不是普通文件"_s;
    QTest::newRow("a link to /dev/zero") << u"/dev/zero"_s << u"不是普通文件"_s;
    QTest::newRow("a link to /dev/urandom") << u"/dev/urandom"_s << u"不是普通文件"_s;
    QTest::newRow("one byte over the limit") << u"large"_s << u"文件过大"_s;
    QTest::newRow("a link to a good file") << u"link"_s << QString();
}

void TestHolidayTable::unreadableDataDirectoryFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(kHolidayFileName);
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(kHolidayFileName));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"large") {
        // Lines of a good table, the last one a byte too many.
        QByteArray text;
        while (text.size() < kMaxHolidayFileBytes)
            text += "# 注释注释注释注释注释注释注释注释注释注释\n";
        text.truncate(kMaxHolidayFileBytes);
        text.prepend("2027-01-01 休 元旦\n");
        Write(path, text.left(kMaxHolidayFileBytes + 1));
    } else if (kind == u"link") {
        Write(dir.filePath(u"mine.txt"_s), "2027-01-02 休 元旦\n");
        QVERIFY(QFile::link(dir.filePath(u"mine.txt"_s), path));
    } else {
        QVERIFY(QFile::link(kind, path));
    }

    QList<HolidayLineError> errors;
    const HolidayTable table = LoadHolidayTable(dir.path(), &errors);
    if (reason.isEmpty()) {
        QVERIFY(errors.isEmpty());
        QCOMPARE(table.Find(Day(2027, 1, 2))->source, HolidaySource::Notice);
        return;
    }
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].source, path);
    QCOMPARE(errors[0].line, 0);
    QVERIFY2(errors[0].reason.contains(reason), qPrintable(errors[0].reason));
    // Nothing of the file is taken; the shipped table stands.
    QCOMPARE(table.Years(), (QList<int>{2021, 2022, 2023, 2024, 2025, 2026}));
    QVERIFY(table.Find(Day(2026, 2, 15)));
}

void TestHolidayTable::statutoryDays_data()
{
    // The days off of 《全国年节及纪念日放假办法》 as in force from 2025, for years without a
    // notice, against the calendars published for them: 春节 2027 on 6 February (除夕 the 5th,
    // 腊月廿九: 腊月 began on 8 January), 清明 2027 on 5 April, 端午 on 9 June, 中秋 on
    // 15 September; 中秋 2028 on 3 October. 2026 is asked of a table without its notice: its
    // 除夕 is 16 February, 腊月廿九 (the notice itself calls the 15th 腊月二十八).
    QTest::addColumn<CalendarDate>("date");
    QTest::addColumn<QString>("name"); // empty: no holiday
    QTest::newRow("元旦 2027") << Day(2027, 1, 1) << u"元旦"_s;
    QTest::newRow("2 January 2027: one day only") << Day(2027, 1, 2) << QString();
    QTest::newRow("腊月廿八 2027") << Day(2027, 2, 4) << QString();
    QTest::newRow("除夕 2027, 腊月廿九") << Day(2027, 2, 5) << u"春节"_s;
    QTest::newRow("正月初一 2027") << Day(2027, 2, 6) << u"春节"_s;
    QTest::newRow("正月初三 2027") << Day(2027, 2, 8) << u"春节"_s;
    QTest::newRow("正月初四 2027") << Day(2027, 2, 9) << QString();
    QTest::newRow("the day before 清明 2027") << Day(2027, 4, 4) << QString();
    QTest::newRow("清明 2027") << Day(2027, 4, 5) << u"清明节"_s;
    QTest::newRow("劳动节 2027, 1 May") << Day(2027, 5, 1) << u"劳动节"_s;
    QTest::newRow("劳动节 2027, 2 May") << Day(2027, 5, 2) << u"劳动节"_s;
    QTest::newRow("3 May 2027") << Day(2027, 5, 3) << QString();
    QTest::newRow("端午 2027") << Day(2027, 6, 9) << u"端午节"_s;
    QTest::newRow("中秋 2027") << Day(2027, 9, 15) << u"中秋节"_s;
    QTest::newRow("国庆节 2027, 3 October") << Day(2027, 10, 3) << u"国庆节"_s;
    QTest::newRow("4 October 2027") << Day(2027, 10, 4) << QString();
    QTest::newRow("中秋 2028 on 3 October: one day, both names")
        << Day(2028, 10, 3) << u"国庆节、中秋节"_s;
    QTest::newRow("除夕 2026, 腊月廿九, without the notice") << Day(2026, 2, 16) << u"春节"_s;
    QTest::newRow("腊月廿八 2026, without the notice") << Day(2026, 2, 15) << QString();
    QTest::newRow("2025, the first year of the rule") << Day(2025, 1, 28) << u"春节"_s;
    QTest::newRow("2024 without its notice: nothing") << Day(2024, 10, 1) << QString();
    QTest::newRow("2100, the last year of the lunar table") << Day(2100, 10, 1) << u"国庆节"_s;
}

void TestHolidayTable::statutoryDays()
{
    QFETCH(CalendarDate, date);
    QFETCH(QString, name);
    const std::optional<HolidayDay> day = HolidayTable().Find(date);
    QCOMPARE(StatutoryHoliday(date), day);
    if (name.isEmpty()) {
        QCOMPARE(day, std::nullopt);
        return;
    }
    QCOMPARE(day, (HolidayDay{HolidayKind::Off, name, HolidaySource::Law}));
}

void TestHolidayTable::statutoryYearHasNoWorkday()
{
    // A year by the law alone holds its thirteen days off and nothing else: no make-up workday
    // and no day moved; one day fewer where 中秋 falls on 国庆节, as in 2028.
    const HolidayTable shipped = LoadHolidayTable(QString(), nullptr);
    for (const int year : {2027, 2028}) {
        int off = 0;
        for (CalendarDate d{quint16(year), 1, 1}; d.year == year; d = AddDays(d, 1)) {
            const std::optional<HolidayDay> day = shipped.Find(d);
            if (!day)
                continue;
            QCOMPARE(day->kind, HolidayKind::Off);
            QCOMPARE(day->source, HolidaySource::Law);
            ++off;
        }
        QCOMPARE(off, year == 2028 ? 12 : 13);
    }
    // The shipped years stay the notice's: the 2026 table has its make-up Saturday.
    QCOMPARE(shipped.Find(Day(2026, 2, 28)),
             (HolidayDay{HolidayKind::Workday, u"春节"_s, HolidaySource::Notice}));
}

void TestHolidayTable::arrangementOfAYear_data()
{
    QTest::addColumn<QByteArray>("own"); // the data directory's holidays.txt; empty: none
    QTest::addColumn<int>("year");
    QTest::addColumn<YearArrangement>("arrangement");
    QTest::addColumn<CalendarDate>("date");
    QTest::addColumn<std::optional<HolidayKind>>("kind"); // of date
    using K = std::optional<HolidayKind>;
    QTest::newRow("2026: shipped")
        << QByteArray() << 2026 << YearArrangement::Notice << Day(2026, 10, 10) << K(HolidayKind::Workday);
    QTest::newRow("2027: the law")
        << QByteArray() << 2027 << YearArrangement::LawOnly << Day(2027, 10, 2) << K(HolidayKind::Off);
    QTest::newRow("2020: nothing before the rule")
        << QByteArray() << 2020 << YearArrangement::None << Day(2020, 10, 1) << K();
    QTest::newRow("2101: past the lunar table")
        << QByteArray() << 2101 << YearArrangement::None << Day(2101, 10, 1) << K();
    // A user's notice for 2027 replaces the law there, even on the days it leaves out.
    const QByteArray notice = "2027-10-01 休 国庆节\n2027-09-26 班 国庆节\n";
    QTest::newRow("2027 from the user's notice: its workday")
        << notice << 2027 << YearArrangement::Notice << Day(2027, 9, 26) << K(HolidayKind::Workday);
    QTest::newRow("2027 from the user's notice: a statutory day it leaves out")
        << notice << 2027 << YearArrangement::Notice << Day(2027, 10, 2) << K();
    QTest::newRow("2019 from the user's file, before the rule")
        << QByteArray("2019-10-01 休 国庆节\n") << 2019 << YearArrangement::Notice << Day(2019, 10, 1)
        << K(HolidayKind::Off);
}

void TestHolidayTable::arrangementOfAYear()
{
    QFETCH(QByteArray, own);
    QFETCH(int, year);
    QFETCH(YearArrangement, arrangement);
    QFETCH(CalendarDate, date);
    QFETCH(std::optional<HolidayKind>, kind);
    QTemporaryDir dir;
    if (!own.isEmpty())
        Write(dir.filePath(kHolidayFileName), own);
    const HolidayTable table = LoadHolidayTable(dir.path(), nullptr);
    QCOMPARE(table.Arrangement(year), arrangement);
    const std::optional<HolidayDay> day = table.Find(date);
    QCOMPARE(day ? std::optional(day->kind) : std::nullopt, kind);
    if (day) {
        QCOMPARE(day->source, arrangement == YearArrangement::Notice ? HolidaySource::Notice
                                                                     : HolidaySource::Law);
    }
}

QTEST_APPLESS_MAIN(TestHolidayTable)
#include "tst_holidaytable.moc"
