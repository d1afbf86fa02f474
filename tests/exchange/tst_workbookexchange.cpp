#include "exchange/datetext.h"
#include "exchange/exchangefile.h"
#include "exchange/textimport.h"
#include "exchange/workbookexport.h"
#include "exchange/workbookimport.h"
#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"
#include "workbook/cxlssheet.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace {

const QString kFixtures = QStringLiteral(QUANDEL_TEST_DATA "/workbook/");

using Rows = QList<QStringList>;

ExchangeRow Numbered(int i)
{
    return {QStringLiteral("提醒%1").arg(i), QStringLiteral("内容%1，带上材料").arg(i),
            QStringLiteral("2024-05-%1 09:30:00").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("2024-05-%1 11:00:00").arg(i, 2, 10, QLatin1Char('0')), WordOfFlag(i % 2),
            kYesWord};
}

std::vector<ExchangeRow> NumberedRows(int first, int count)
{
    std::vector<ExchangeRow> rows;
    for (int i = first; i < first + count; ++i)
        rows.push_back(Numbered(i));
    return rows;
}

Rows SheetRows(const QString &path, const QString &sheet)
{
    const Workbook workbook = Workbook::Read(path);
    const int index = workbook.FindSheet(sheet);
    if (index < 0)
        return {};
    Rows rows;
    for (const QStringList &row : workbook.SheetText(index))
        rows.append(row);
    return rows;
}

Rows Expected(const std::vector<ExchangeRow> &rows)
{
    Rows expected{ExchangeLabels()};
    for (const ExchangeRow &row : rows)
        expected.append(row.Cells());
    return expected;
}

// A file of the given rows: a workbook with one sheet when the name ends in .xls, otherwise
// CXlsSheet's text mode with "Sheet1" between the quoted cells.
bool MakeFile(const QString &path, const QString &sheet, const Rows &rows)
{
    if (path.endsWith(QLatin1String(".xls"))) {
        Workbook workbook;
        QString error;
        if (!workbook.CreateSheet(sheet, rows.value(0), &error))
            return false;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (!workbook.AppendRow(sheet, rows[i], &error))
                return false;
        }
        return workbook.Write(path, &error);
    }
    QString text;
    for (const QStringList &row : rows)
        text += QLatin1Char('"') + row.join(QLatin1String("\"Sheet1\"")) + QLatin1String("\"\r\n");
    return WriteBytes(path, Utf16Le(text));
}

} // namespace

class TestWorkbookExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void exportNewWorkbook();
    void exportIntoEarlierExport();
    void exportFailures_data();
    void exportFailures();
    void exportLeavesOut_data();
    void exportLeavesOut();
    void exportOtherNameAsSheetText();
    void import_data();
    void import();
    void importSpreadsheetProgramsWorkbook();
    void importNotAWorkbook();
    void importUnreadable_data();
    void importUnreadable();
    void workbookNamedInCapitalsReadsAsText();
    void roundTrip();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_dir;
};

void TestWorkbookExchange::init()
{
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files)) {
        QFile::setPermissions(m_dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(m_dir.filePath(name));
    }
}

void TestWorkbookExchange::exportNewWorkbook()
{
    const QString path = Path(QStringLiteral("new.xls"));
    const std::vector<ExchangeRow> rows = NumberedRows(1, 3);
    const WorkbookExport result = ExportWorkbook(path, rows);
    QVERIFY2(result.Ok(), qPrintable(result.error));
    QCOMPARE(result.error, QString());
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")), Expected(rows));
    QCOMPARE(Workbook::Read(path).Sheets().size(), size_t(1)); // nothing to back up
}

void TestWorkbookExchange::exportIntoEarlierExport()
{
    const QString path = Path(QStringLiteral("earlier.xls"));
    const std::vector<ExchangeRow> five = NumberedRows(1, 5);
    QVERIFY(ExportWorkbook(path, five).Ok());

    const std::vector<ExchangeRow> two = NumberedRows(11, 2);
    QVERIFY(ExportWorkbook(path, two).Ok());
    std::vector<ExchangeRow> now = two;
    now.insert(now.end(), five.begin() + 2, five.end()); // rows 4 to 6 stay
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")), Expected(now));
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1备份")), Expected(five));

    // The copy is made once: a later export leaves it as the first one made it.
    QVERIFY(ExportWorkbook(path, NumberedRows(21, 1)).Ok());
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1备份")), Expected(five));
    QCOMPARE(Workbook::Read(path).Sheets().size(), size_t(2));
}

void TestWorkbookExchange::exportFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("before"); // the file's bytes before; empty: no file
    QTest::addColumn<int>("outcome");
    QTest::addColumn<Rows>("sheet"); // Sheet1 afterwards

    QTest::newRow("directory missing: the save fails")
        << QStringLiteral("missing/a.xls") << QByteArray() << int(WorkbookExport::Outcome::SaveFailed) << Rows{};
    QTest::newRow("not a workbook") << QStringLiteral("text.xls") << QByteArray("just text\r\n")
                                    << int(WorkbookExport::Outcome::Unreadable) << Rows{};
    QTest::newRow("a cell of 256 characters: the other rows close up")
        << QStringLiteral("long.xls") << QByteArray() << int(WorkbookExport::Outcome::RowRefused)
        << Rows{ExchangeLabels(), Numbered(1).Cells(), Numbered(2).Cells()};
}

void TestWorkbookExchange::exportFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(int, outcome);
    QFETCH(Rows, sheet);

    const QString path = Path(name);
    if (!before.isEmpty())
        QVERIFY(WriteBytes(path, before));
    const ExchangeRow tooLong{QString(256, QChar(u'长')), {}, {}, {}, {}, {}};
    const WorkbookExport result = ExportWorkbook(path, {Numbered(1), tooLong, Numbered(2)});
    QCOMPARE(int(result.outcome), outcome);
    QVERIFY(!result.Ok());
    QVERIFY(!result.error.isEmpty()); // shown in place of the message of success
    if (!before.isEmpty())
        QCOMPARE(ReadBytes(path), before);
    if (!sheet.isEmpty())
        QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")), sheet);
}

void TestWorkbookExchange::exportLeavesOut_data()
{
    QTest::addColumn<std::vector<ExchangeRow>>("rows");
    QTest::addColumn<QList<qsizetype>>("leftOut"); // positions in rows
    QTest::addColumn<QString>("message");           // %PATH%: the file's

    const QString tooLong = QStringLiteral("单元格文字超过255个字符\n");
    const QString cellGroup = QStringLiteral("以下%1条提醒没有写入，因为Excel文件的单元格最多只能放255个字符：\n");
    const QString cellAdvice = QStringLiteral("要完整保存它们，请导出为文本文件(*.txt)。");
    const auto longRow = [](int i) {
        ExchangeRow row = Numbered(i);
        row.content = QString(300, QChar(u'长'));
        return row;
    };
    const auto line = [](int i) {
        return QStringLiteral("    “提醒%1” %2\n").arg(i).arg(Numbered(i).beginText);
    };

    QTest::newRow("a content of 300 characters among three: the others close up")
        << std::vector<ExchangeRow>{Numbered(1), longRow(2), Numbered(3)} << QList<qsizetype>{1}
        << tooLong + QStringLiteral("已写入文件“%PATH%”：2条提醒，在工作表Sheet1的第2行到第3行。\n") + cellGroup.arg(1)
               + line(2) + cellAdvice;
    QTest::newRow("nothing fits: the header alone")
        << std::vector<ExchangeRow>{longRow(1)} << QList<qsizetype>{0}
        << tooLong + QStringLiteral("文件“%PATH%”已保存，但没有写入任何提醒。\n") + cellGroup.arg(1) + line(1) + cellAdvice;

    std::vector<ExchangeRow> twelve{Numbered(1)};
    QList<qsizetype> positions;
    QString listed;
    for (int i = 2; i <= 13; ++i) {
        twelve.push_back(longRow(i));
        positions.append(i - 1);
        if (i <= 11)
            listed += line(i);
    }
    QTest::newRow("twelve too long: ten named, two more")
        << twelve << positions
        << tooLong + QStringLiteral("已写入文件“%PATH%”：1条提醒，在工作表Sheet1的第2行。\n") + cellGroup.arg(12) + listed
               + QStringLiteral("    ……另有2条\n") + cellAdvice;

    // 65,535 rows fit under the header; one too long before them is left out by its own reason.
    std::vector<ExchangeRow> many{Numbered(1), longRow(2)};
    for (int i = 3; i <= kSheetRowLimit + 2; ++i)
        many.push_back(Numbered(i));
    QTest::newRow("65,538 rows and one too long: the last two past the sheet's end")
        << many << QList<qsizetype>{1, kSheetRowLimit, kSheetRowLimit + 1}
        << tooLong + QStringLiteral("已写入文件“%PATH%”：65535条提醒，在工作表Sheet1的第2行到第65536行。\n")
               + cellGroup.arg(1) + line(2) + cellAdvice + QLatin1Char('\n')
               + QStringLiteral("以下2条提醒没有写入，因为Excel 97-2003的工作表最多65536行(第1行是列头)：\n")
               + line(kSheetRowLimit + 1) + line(kSheetRowLimit + 2)
               + QStringLiteral("请把它们另外导出到别的Excel文件，或导出为文本文件(*.txt)。");
}

// The rows a sheet cannot hold are left out, the others are saved; the message says what
// the file holds, which reminders are not in it, why, and what to do.
void TestWorkbookExchange::exportLeavesOut()
{
    QFETCH(std::vector<ExchangeRow>, rows);
    QFETCH(QList<qsizetype>, leftOut);
    QFETCH(QString, message);
    const QString path = Path(QStringLiteral("limits.xls"));
    const WorkbookExport result = ExportWorkbook(path, rows);
    QCOMPARE(int(result.outcome), int(WorkbookExport::Outcome::RowRefused));
    QCOMPARE(result.error, message.replace(QLatin1String("%PATH%"), path));

    QList<qsizetype> gotLeftOut;
    std::vector<ExchangeRow> kept;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (std::any_of(result.leftOut.begin(), result.leftOut.end(),
                        [i](const WorkbookExport::LeftOut &row) { return row.position == qsizetype(i); }))
            gotLeftOut.append(qsizetype(i));
        else
            kept.push_back(rows[i]);
    }
    QCOMPARE(gotLeftOut, leftOut);
    QCOMPARE(result.written, qsizetype(kept.size()));
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")), Expected(kept));
}

void TestWorkbookExchange::exportOtherNameAsSheetText()
{
    // Neither .txt nor .xls: the sheet's text mode, "Sheet1" between the quoted cells. Its lines
    // end at line feeds, so a text of more than one line does not read back from it.
    const QString path = Path(QStringLiteral("export.dat"));
    QCOMPARE(ExportFormatOf(path), ExchangeFormat::Workbook);
    QVERIFY(ExportWorkbook(path, {Numbered(1)}).Ok());
    const QByteArray bytes = ReadBytes(path);
    QVERIFY(bytes.startsWith(Utf16Le(QStringLiteral("\"标题\"Sheet1\"内容\"Sheet1\"开始时间\"Sheet1\"结束时间\"Sheet1\"全天\"Sheet1\"提醒\"\r\n"))));
    const WorkbookImport read = ReadWorkbookImport(path);
    QCOMPARE(read.records.size(), size_t(1));
    QCOMPARE(read.records[0].row, Numbered(1));
}

void TestWorkbookExchange::import_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<int>>("records");  // their sheet rows
    QTest::addColumn<QList<int>>("problems"); // their sheet rows

    const QStringList labels = ExchangeLabels();
    const QStringList a = Numbered(1).Cells();
    const QStringList b = Numbered(2).Cells();
    const auto read = int(WorkbookImport::Outcome::Read);
    const auto wrong = int(WorkbookImport::Outcome::WrongFormat);
    const auto empty = int(WorkbookImport::Outcome::Empty);
    const QString sheet1 = QStringLiteral("Sheet1");

    QTest::newRow("exported layout") << QStringLiteral("a.xls") << sheet1 << Rows{labels, a, b} << read
                                     << QList<int>{2, 3} << QList<int>{};
    QTest::newRow("header with more cells, rows too")
        << QStringLiteral("a.xls") << sheet1 << Rows{labels + QStringList{QStringLiteral("备注")}, a + QStringList{QStringLiteral("x")}}
        << read << QList<int>{2} << QList<int>{};
    QTest::newRow("header only") << QStringLiteral("a.xls") << sheet1 << Rows{labels} << read << QList<int>{} << QList<int>{};
    QTest::newRow("header in another order")
        << QStringLiteral("a.xls") << sheet1 << Rows{QStringList{labels[1], labels[0], labels[2], labels[3], labels[4], labels[5]}, a}
        << wrong << QList<int>{} << QList<int>{};
    QTest::newRow("header of five cells") << QStringLiteral("a.xls") << sheet1 << Rows{labels.mid(0, 5), a.mid(0, 5)}
                                          << wrong << QList<int>{} << QList<int>{};
    QTest::newRow("header in other letters") << QStringLiteral("a.xls") << sheet1
                                             << Rows{QStringList{QStringLiteral("Title")} + labels.mid(1), a}
                                             << wrong << QList<int>{} << QList<int>{};
    QTest::newRow("no sheet Sheet1") << QStringLiteral("a.xls") << QStringLiteral("提醒") << Rows{labels, a}
                                     << empty << QList<int>{} << QList<int>{};
    QTest::newRow("no file") << QStringLiteral("a.xls") << QString() << Rows{} << empty << QList<int>{} << QList<int>{};
    // A name holding .xls but not ending in it is read as the sheet's text mode.
    QTest::newRow("sheet text: a short row is reported, the rows after it read")
        << QStringLiteral("rows.xls.txt") << sheet1 << Rows{labels, a, a.mid(0, 5), QStringList{QStringLiteral("x")}, b}
        << read << QList<int>{2, 5} << QList<int>{3, 4};
    QTest::newRow("sheet text: a.xlsx, a zip file") << QStringLiteral("a.xlsx") << QString()
                                                    << Rows{} << wrong << QList<int>{} << QList<int>{};
}

void TestWorkbookExchange::import()
{
    QFETCH(QString, name);
    QFETCH(QString, sheetName);
    QFETCH(Rows, rows);
    QFETCH(int, outcome);
    QFETCH(QList<int>, records);
    QFETCH(QList<int>, problems);

    const QString path = Path(name);
    QCOMPARE(ImportFormatOf(path), ExchangeFormat::Workbook);
    if (name == QLatin1String("a.xlsx"))
        QVERIFY(WriteBytes(path, QByteArrayLiteral("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00\n\n[Content_Types].xml\x9c\x92")));
    else if (!sheetName.isEmpty())
        QVERIFY(MakeFile(path, sheetName, rows));

    const WorkbookImport read = ReadWorkbookImport(path);
    QCOMPARE(int(read.outcome), outcome);
    QCOMPARE(read.message, outcome == int(WorkbookImport::Outcome::WrongFormat) ? kWrongFormatMessage : QString());
    QList<int> gotRecords;
    for (const ExchangeRecord &record : read.records) {
        gotRecords.append(record.line);
        QCOMPARE(record.row.Cells(), rows[record.line - 1].mid(0, 6));
    }
    QCOMPARE(gotRecords, records);
    QList<int> gotProblems;
    for (const RowProblem &problem : read.problems) {
        gotProblems.append(problem.row);
        QCOMPARE(problem.message, QStringLiteral("第%1行数据 有错误").arg(problem.row));
    }
    QCOMPARE(gotProblems, problems);
}

void TestWorkbookExchange::importSpreadsheetProgramsWorkbook()
{
    // Made by LibreOffice: the export's layout, dates as text.
    const WorkbookImport read = ReadWorkbookImport(kFixtures + QStringLiteral("exchange.xls"));
    QCOMPARE(int(read.outcome), int(WorkbookImport::Outcome::Read));
    QCOMPARE(read.records.size(), size_t(3));
    const ExchangeRow second{QStringLiteral("春节"), QStringLiteral("回家过年"), QStringLiteral("2025-01-29 00:00:00"),
                             QStringLiteral("2025-01-29 23:59:59"), kYesWord, kYesWord};
    QCOMPARE(read.records[1], (ExchangeRecord{3, second}));
}

void TestWorkbookExchange::importNotAWorkbook()
{
    const QString path = Path(QStringLiteral("notes.xls"));
    QVERIFY(WriteBytes(path, QByteArray("\"标题\" \"内容\"\r\n")));
    const WorkbookImport read = ReadWorkbookImport(path);
    QCOMPARE(int(read.outcome), int(WorkbookImport::Outcome::Unreadable));
    QVERIFY(!read.message.isEmpty());
    QVERIFY(read.records.empty());
}

void TestWorkbookExchange::importUnreadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // a SpecialFile, or -1 for a workbook this user may not read
    QTest::addColumn<QString>("message"); // %1: the path

    const QString notRegular = QStringLiteral("它不是普通文件(可能是管道、设备或套接字)");
    const QString workbook = QStringLiteral("无法读取工作簿“%1”：");
    const QString text = QStringLiteral("无法读取文件“%1”：");
    QTest::newRow("a FIFO named .xls") << QStringLiteral("q.xls") << int(SpecialFile::Fifo) << workbook + notRegular;
    QTest::newRow("a link to /dev/zero named .xls") << QStringLiteral("zero.xls") << int(SpecialFile::LinkToZero)
                                                    << workbook + notRegular;
    QTest::newRow("a link to /dev/urandom named .xls") << QStringLiteral("random.xls") << int(SpecialFile::LinkToRandom)
                                                       << workbook + notRegular;
    QTest::newRow("a folder named .xls") << QStringLiteral("folder.xls") << int(SpecialFile::Directory)
                                         << workbook + QStringLiteral("它是一个文件夹，不是文件");
    QTest::newRow("sheet text: a FIFO named .xlsx") << QStringLiteral("q.xlsx") << int(SpecialFile::Fifo) << text + notRegular;
    QTest::newRow("sheet text: a link to /dev/urandom named .xls.txt")
        << QStringLiteral("random.xls.txt") << int(SpecialFile::LinkToRandom) << text + notRegular;
    QTest::newRow("a workbook this user may not read: said in Chinese")
        << QStringLiteral("secret.xls") << -1 << workbook + QStringLiteral("没有读取它的权限");
}

void TestWorkbookExchange::importUnreadable()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const QString path = Path(name);
    if (kind < 0) {
        if (::geteuid() == 0)
            QSKIP("root reads every file; run as a normal user");
        QVERIFY(ExportWorkbook(path, NumberedRows(1, 1)).Ok());
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    } else {
        QVERIFY(MakeSpecialFile(path, SpecialFile(kind)));
    }
    const WorkbookImport read = ReadWorkbookImport(path);
    QCOMPARE(int(read.outcome), int(WorkbookImport::Outcome::Unreadable));
    QCOMPARE(read.message, message.arg(path));
    QVERIFY(read.records.empty());
    if (kind == int(SpecialFile::Directory))
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void TestWorkbookExchange::workbookNamedInCapitalsReadsAsText()
{
    // The export writes a workbook for REPORT.XLS; the drop reads that name as a text file.
    const QString path = Path(QStringLiteral("REPORT.XLS"));
    QVERIFY(ExportWorkbook(path, NumberedRows(1, 3)).Ok());
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")).size(), 4);
    QCOMPARE(ImportFormatOf(path), ExchangeFormat::Text);

    const TextImport read = ReadTextImportFile(path);
    QCOMPARE(read.fileProblem, QString());
    // Whatever the workbook's bytes make of records, none has dates the store keeps.
    for (ExchangeRecord record : read.records)
        QVERIFY(NormaliseRowDates(record.row).has_value());
}

void TestWorkbookExchange::roundTrip()
{
    const QString path = Path(QStringLiteral("round.xls"));
    std::vector<ExchangeRow> rows = NumberedRows(1, 3);
    rows.push_back({QString(20, QChar(u'题')), QString(200, QChar(u'容')), QStringLiteral("1900-01-01 00:00:00"),
                    QStringLiteral("3000-12-31 23:59:59"), kYesWord, kNoWord});
    rows.push_back({QStringLiteral("it's \"引号\" |"), QStringLiteral("第一行\r\n第二行🎂𠀀"), QStringLiteral("2024-02-29 00:00:00"),
                    QStringLiteral("2024-02-29 23:59:59"), kNoWord, kNoWord});
    QVERIFY(ExportWorkbook(path, rows).Ok());

    const WorkbookImport read = ReadWorkbookImport(path);
    QCOMPARE(int(read.outcome), int(WorkbookImport::Outcome::Read));
    QVERIFY(read.problems.empty());
    QCOMPARE(read.records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        QCOMPARE(read.records[i], (ExchangeRecord{qint32(i + 2), rows[i]}));
}

QTEST_GUILESS_MAIN(TestWorkbookExchange)
#include "tst_workbookexchange.moc"
