#include "calendar/holidaytable.h"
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
    QTest::newRow("2027 not shipped: 元旦 shows nothing") << Day(2027, 1, 1) << K();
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
        QVERIFY(table.Find(Day(2027, 1, 2)));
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

QTEST_APPLESS_MAIN(TestHolidayTable)
#include "tst_holidaytable.moc"
