#include "almanac/holidaytable.h"
#include "desk/desklunar.h"
#include "tests/support/suiteguard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestDeskLunar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void holidayReportOfABinaryFile();

private:
    std::optional<SuiteGuard> m_pinned;
};

void TestDeskLunar::holidayReportOfABinaryFile()
{
    // A holidays.txt that is no text: long lines of every byte, carriage returns among them.
    QTemporaryDir dir;
    const QString deep = QStringLiteral("一个很长的目录名字").repeated(6);
    QVERIFY(QDir(dir.path()).mkpath(deep));
    const QString data = QDir(dir.path()).filePath(deep);
    QByteArray bytes;
    for (int line = 0; line < 30; ++line) {
        for (int i = 0; i < 3000; ++i)
            bytes += char((i * 31 + line) % 256 == '\n' ? '\r' : (i * 31 + line) % 256);
        bytes += '\n';
    }
    QFile file(QDir(data).filePath(kHolidayFileName));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    QList<HolidayLineError> errors;
    LoadHolidayTable(data, &errors);
    QCOMPARE(errors.size(), 30);
    const QStringList lines = HolidayErrorsMessage(errors).split(u'\n');
    // A heading, a blank line, 20 lines named and the count of the rest.
    QCOMPARE(lines.size(), 23);
    QCOMPARE(lines.last(), QStringLiteral("……另有 10 处未列出。"));
    for (const QString &line : lines.mid(2, 20)) {
        QVERIFY2(line.size() < 160, qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("/holidays.txt 第 ")), qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral("”：日期不是有效的 yyyy-mm-dd")), qPrintable(line));
        QVERIFY(!line.contains(u'\r') && !line.contains(QChar(0)));
    }
}

QTEST_GUILESS_MAIN(TestDeskLunar)
#include "tst_desklunar.moc"
