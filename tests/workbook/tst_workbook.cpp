#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"
#include "workbook/cxlssheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookerror.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <freexl.h>

namespace {

using Rows = std::vector<QStringList>;

const QString kFixtures = QStringLiteral(QUANDEL_TEST_DATA "/workbook/");

struct ExpectedSheet
{
    QString name;
    Rows rows;
};

// The reading written beside a fixture: {"sheets": [{"name": ..., "rows": [[cell, ...], ...]}]}.
std::vector<ExpectedSheet> ExpectedReading(const QString &name)
{
    QFile file(kFixtures + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s.json missing", qPrintable(name));
    std::vector<ExpectedSheet> sheets;
    const QJsonArray array = QJsonDocument::fromJson(file.readAll()).object().value(u"sheets").toArray();
    for (const QJsonValue &sheet : array) {
        ExpectedSheet expected{sheet[u"name"].toString(), {}};
        for (const QJsonValue &row : sheet[u"rows"].toArray()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.toString());
            expected.rows.push_back(cells);
        }
        sheets.push_back(expected);
    }
    return sheets;
}

WorkbookCell Cell(WorkbookCell::Kind kind, const QString &text, double number = 0)
{
    WorkbookCell cell;
    cell.kind = kind;
    cell.text = text;
    cell.number = number;
    return cell;
}

WorkbookSheet TextSheet(const QString &name, const Rows &rows)
{
    WorkbookSheet sheet{name, {}};
    for (const QStringList &row : rows) {
        std::vector<WorkbookCell> cells;
        for (const QString &text : row)
            cells.push_back(WorkbookCell::FromText(text));
        sheet.rows.push_back(cells);
    }
    return sheet;
}

QString Repeat(const QString &piece, int length)
{
    QString text;
    while (text.size() < length)
        text += piece;
    return text.left(length);
}

// The sheets of a workbook as FreeXL, a reader independent of ours, reads them: names, and every
// cell as WorkbookCell::Text gives it, rows trimmed as ours are. Empty when FreeXL refuses the file.
std::vector<std::pair<QString, Rows>> FreeXlReading(const QString &path)
{
    const void *handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK || !handle)
        return {};
    std::vector<std::pair<QString, Rows>> sheets;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short index = 0; index < count; ++index) {
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, index, &name);
        freexl_select_active_worksheet(handle, index);
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        freexl_worksheet_dimensions(handle, &rowCount, &columnCount);
        Rows rows(rowCount, QStringList(columnCount, QString()));
        for (unsigned int r = 0; r < rowCount; ++r) {
            for (unsigned short c = 0; c < columnCount; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    continue;
                WorkbookCell cell;
                switch (value.type) {
                case FREEXL_CELL_INT:
                    cell = Cell(WorkbookCell::Kind::Number, {}, value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell = Cell(WorkbookCell::Kind::Number, {}, value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    cell = Cell(WorkbookCell::Kind::Text, QString::fromUtf8(value.value.text_value));
                    break;
                case FREEXL_CELL_DATE:
                    cell = Cell(WorkbookCell::Kind::Date, QString::fromUtf8(value.value.text_value));
                    break;
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cell = Cell(WorkbookCell::Kind::DateTime, QString::fromUtf8(value.value.text_value));
                    break;
                default:
                    break;
                }
                rows[r][c] = cell.Text();
            }
        }
        while (!rows.empty() && std::all_of(rows.back().cbegin(), rows.back().cend(), [](const QString &t) { return t.isEmpty(); }))
            rows.pop_back();
        sheets.emplace_back(QString::fromUtf8(name), rows);
    }
    freexl_close(handle);
    return sheets;
}

} // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // File names are encoded by the locale: UTF-8 here.
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void fixtureReads_data();
    void fixtureReads();
    void fixtureSheet1ThroughCXlsSheet();
    void textRoundTrip_data();
    void textRoundTrip();
    void valuesOfKeptCellsRoundTrip();
    void saveKeepsTheOtherSheets();
    void failedSaveLeavesTheFile();
    void largeWorkbookRoundTrip();
    void damagedFile_data();
    void damagedFile();
    void cellText_data();
    void cellText();
    void fuzzFindings_data();
    void fuzzFindings();

private:
    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_dir;
};

void TestWorkbook::fixtureReads_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Sheet1 with the six exchange labels and Chinese rows") << QStringLiteral("exchange");
    QTest::newRow("three sheets in their order") << QStringLiteral("three-sheets");
    QTest::newRow("numbers, dates, date-times and times") << QStringLiteral("numbers");
    QTest::newRow("apostrophes, double quotes, 255-character cells") << QStringLiteral("quotes");
    QTest::newRow("a cell holding an empty text") << QStringLiteral("empty-string");
    QTest::newRow("formulas read as their last values") << QStringLiteral("formulas");
}

// Workbooks that LibreOffice made read as LibreOffice shows them (make-fixtures.sh compares).
void TestWorkbook::fixtureReads()
{
    QFETCH(QString, name);
    const Workbook workbook = Workbook::Read(kFixtures + name + QStringLiteral(".xls"));
    const std::vector<ExpectedSheet> expected = ExpectedReading(name);
    QCOMPARE(workbook.Sheets().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(workbook.Sheets()[i].name, expected[i].name);
        QCOMPARE(workbook.SheetText(int(i)), expected[i].rows);
    }
}

void TestWorkbook::fixtureSheet1ThroughCXlsSheet()
{
    const std::vector<ExpectedSheet> expected = ExpectedReading(QStringLiteral("exchange"));
    CXlsSheet sheet(kFixtures + QStringLiteral("exchange.xls"), QStringLiteral("Sheet1"), false);
    QCOMPARE(sheet.RowCount(), qint32(expected[0].rows.size()));
    for (qint32 row = 1; row <= sheet.RowCount(); ++row) {
        QStringList cells;
        QVERIFY(sheet.GetRow(row, cells));
        QCOMPARE(cells, expected[0].rows[row - 1]);
    }
}

void TestWorkbook::textRoundTrip_data()
{
    QTest::addColumn<std::vector<WorkbookSheet>>("sheets");

    const QStringList labels = {QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("开始时间"),
                                QStringLiteral("结束时间"), QStringLiteral("全天"), QStringLiteral("提醒")};
    QTest::newRow("Chinese rows")
        << std::vector<WorkbookSheet>{TextSheet(QStringLiteral("Sheet1"),
               {labels, {QStringLiteral("开会"), QStringLiteral("三楼会议室"), QStringLiteral("2024-05-06 09:30:00"),
                         QStringLiteral("2024-05-06 11:00:00"), QStringLiteral("否"), QStringLiteral("是")}})};
    QTest::newRow("apostrophes and double quotes")
        << std::vector<WorkbookSheet>{TextSheet(QStringLiteral("Sheet1"),
               {{QStringLiteral("a'b"), QStringLiteral("\"q\"")}, {QStringLiteral("'"), QStringLiteral("\"")},
                {QStringLiteral("'); DROP TABLE x; --"), QStringLiteral("\" ,;.?\"")}})};
    QTest::newRow("255 characters, one and two bytes each")
        << std::vector<WorkbookSheet>{TextSheet(QStringLiteral("Sheet1"),
               {{Repeat(QStringLiteral("abc"), 255), Repeat(QStringLiteral("长文字"), 255)}})};
    QTest::newRow("several sheets, Chinese names, an empty one")
        << std::vector<WorkbookSheet>{TextSheet(QStringLiteral("Sheet1"), {{QStringLiteral("a")}}),
                                      TextSheet(QStringLiteral("Sheet1备份"), {{QStringLiteral("b"), QStringLiteral("c")}}),
                                      TextSheet(QStringLiteral("空"), {}),
                                      TextSheet(QStringLiteral("Last"), {{QStringLiteral("d")}, {QStringLiteral("e")}})};
    QTest::newRow("gaps: empty rows and cells inside the range")
        << std::vector<WorkbookSheet>{TextSheet(QStringLiteral("Sheet1"),
               {{QStringLiteral("a"), QString(), QStringLiteral("c")}, {}, {QString(), QStringLiteral("x")}})};

    // A string table far past one record: strings cross CONTINUE boundaries, one-byte and
    // two-byte ones, and every string is there twice so the table holds each once.
    Rows many;
    for (int i = 0; i < 3000; ++i) {
        const QString text = i % 2 ? QStringLiteral("第%1行").arg(i) + Repeat(QStringLiteral("汉"), i % 250)
                                   : QStringLiteral("row %1 ").arg(i) + Repeat(QStringLiteral("x"), i % 240);
        many.push_back({text, text});
    }
    QTest::newRow("3,000 strings in CONTINUE records")
        << std::vector<WorkbookSheet>{TextSheet(QStringLiteral("Sheet1"), many)};
}

// What our writer writes, FreeXL reads back cell for cell.
void TestWorkbook::textRoundTrip()
{
    QFETCH(std::vector<WorkbookSheet>, sheets);
    Workbook workbook;
    for (const WorkbookSheet &sheet : sheets)
        workbook.AddSheet(sheet);
    const QString path = m_dir.filePath(QStringLiteral("round.xls"));
    QString error;
    QVERIFY2(workbook.Write(path, &error), qPrintable(error));

    const Workbook back = Workbook::Read(path);
    const std::vector<std::pair<QString, Rows>> freeXl = FreeXlReading(path);
    QCOMPARE(back.Sheets().size(), sheets.size());
    QCOMPARE(freeXl.size(), sheets.size());
    for (size_t i = 0; i < sheets.size(); ++i) {
        QCOMPARE(back.Sheets()[i].name, sheets[i].name);
        QCOMPARE(back.SheetText(int(i)), workbook.SheetText(int(i)));
        QCOMPARE(freeXl[i].first, sheets[i].name);
        QCOMPARE(freeXl[i].second, workbook.SheetText(int(i)));
    }
}

// Numbers and dates of a sheet that is kept come back as numbers and dates, not as texts.
void TestWorkbook::valuesOfKeptCellsRoundTrip()
{
    using Kind = WorkbookCell::Kind;
    const std::vector<WorkbookCell> row = {
        Cell(Kind::Number, {}, 42), Cell(Kind::Number, {}, -0.1), Cell(Kind::Number, {}, 12345678901.0),
        Cell(Kind::Date, QStringLiteral("2024-02-29")), Cell(Kind::DateTime, QStringLiteral("1999-12-31 23:59:59")),
        Cell(Kind::Time, QStringLiteral("08:00:01")), Cell(Kind::Text, QStringLiteral("文字")),
        Cell(Kind::Boolean, {}, 1), Cell(Kind::Boolean, {}, 0),
    };
    Workbook workbook;
    workbook.AddSheet(WorkbookSheet{QStringLiteral("Values"), {row}});
    const QString path = m_dir.filePath(QStringLiteral("values.xls"));
    QString error;
    QVERIFY2(workbook.Write(path, &error), qPrintable(error));

    const std::vector<WorkbookCell> back = Workbook::Read(path).Sheets().at(0).rows.at(0);
    QCOMPARE(back.size(), row.size());
    for (size_t c = 0; c < row.size(); ++c) {
        QCOMPARE(int(back[c].kind), int(row[c].kind));
        QCOMPARE(back[c].Text(), row[c].Text());
    }
}

// Writing one sheet through CXlsSheet keeps every other sheet with its values, in its place.
void TestWorkbook::saveKeepsTheOtherSheets()
{
    const QString path = m_dir.filePath(QStringLiteral("kept.xls"));
    QFile::remove(path);
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("three-sheets.xls"), path));
    {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
        QVERIFY(sheet.PutRow({QStringLiteral("新"), QStringLiteral("行")}, 0));
        QVERIFY2(sheet.LastError().isEmpty(), qPrintable(sheet.LastError()));
    }
    std::vector<ExpectedSheet> expected = ExpectedReading(QStringLiteral("three-sheets"));
    expected[0].rows.push_back({QStringLiteral("新"), QStringLiteral("行"), QString(), QString(), QString(), QString()});

    const Workbook workbook = Workbook::Read(path);
    QCOMPARE(workbook.Sheets().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(workbook.Sheets()[i].name, expected[i].name);
        QCOMPARE(workbook.SheetText(int(i)), expected[i].rows);
    }
    QCOMPARE(int(workbook.Sheets()[2].rows[2][1].kind), int(WorkbookCell::Kind::Number));
}

void TestWorkbook::failedSaveLeavesTheFile()
{
    const QString path = m_dir.filePath(QStringLiteral("unchanged.xls"));
    QFile::remove(path);
    QVERIFY(QFile::copy(kFixtures + QStringLiteral("exchange.xls"), path));
    const QByteArray before = ReadBytes(path);

    // A sheet name Excel does not take fails at its creation, after the file was read.
    CXlsSheet sheet(path, QStringLiteral("a:b"), false);
    QVERIFY(sheet.PutHeaderRow({QStringLiteral("x")}));
    QCOMPARE(sheet.LastError(), QStringLiteral("工作表名称无效:a:b\n"));
    QVERIFY(!sheet.Save());
    QCOMPARE(ReadBytes(path), before);
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("unchanged.xls*")}, QDir::Files),
             QStringList{QStringLiteral("unchanged.xls")});
}

// Past 109 FAT sectors (about 7 MB) the compound file needs DIFAT sectors.
void TestWorkbook::largeWorkbookRoundTrip()
{
    WorkbookSheet sheet{QStringLiteral("Numbers"), {}};
    for (int r = 0; r < kSheetRowLimit; ++r) {
        std::vector<WorkbookCell> row;
        for (int c = 0; c < 7; ++c)
            row.push_back(Cell(WorkbookCell::Kind::Number, {}, r * 7 + c + 0.5));
        sheet.rows.push_back(row);
    }
    Workbook workbook;
    workbook.AddSheet(sheet);
    const QString path = m_dir.filePath(QStringLiteral("large.xls"));
    QString error;
    QVERIFY2(workbook.Write(path, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);

    const Workbook back = Workbook::Read(path);
    const std::vector<QStringList> rows = back.SheetText(0);
    QCOMPARE(rows.size(), size_t(kSheetRowLimit));
    QCOMPARE(rows.back(), workbook.SheetText(0).back());
}

void TestWorkbook::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = ReadBytes(kFixtures + QStringLiteral("exchange.xls"));
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("text, not a workbook") << QByteArray("\"标题\" \"内容\"\r\n");
    QByteArray random(6000, '\0');
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes") << random;
    QTest::newRow("header only") << good.left(512);
    QTest::newRow("truncated to half") << good.left(good.size() / 2);
    QByteArray scrambledFat = good;
    for (int i = 0; i < 512; ++i)
        scrambledFat[512 + i] = char(0x41 + i % 7);
    QTest::newRow("scrambled first sector") << scrambledFat;
    QByteArray oldFormat = good;
    // The globals' BOF of BIFF8 (0x0600) made that of BIFF5 (0x0500).
    const qsizetype bof = oldFormat.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6));
    QVERIFY(bof > 0);
    oldFormat[bof + 5] = 0x05;
    QTest::newRow("Excel 95 format") << oldFormat;
}

// A file that is not a readable workbook gives an error the user can be shown, never a crash.
void TestWorkbook::damagedFile()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("damaged.xls"));
    QVERIFY(WriteBytes(path, bytes));
    try {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), true);
        QFAIL("construction read the file without an error");
    } catch (const WorkbookError &error) {
        QVERIFY(error.Message().contains(path));
    }
}

void TestWorkbook::cellText_data()
{
    using Kind = WorkbookCell::Kind;
    QTest::addColumn<WorkbookCell>("cell");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number without .0") << Cell(Kind::Number, {}, 42.0) << QStringLiteral("42");
    QTest::newRow("negative whole number") << Cell(Kind::Number, {}, -7.0) << QStringLiteral("-7");
    QTest::newRow("large whole number") << Cell(Kind::Number, {}, 12345678901.0) << QStringLiteral("12345678901");
    QTest::newRow("fraction, shortest exact form") << Cell(Kind::Number, {}, 0.1) << QStringLiteral("0.1");
    QTest::newRow("date gets midnight") << Cell(Kind::Date, QStringLiteral("2024-01-02")) << QStringLiteral("2024-01-02 00:00:00");
    QTest::newRow("date and time as they are")
        << Cell(Kind::DateTime, QStringLiteral("2024-01-02 03:04:05")) << QStringLiteral("2024-01-02 03:04:05");
    QTest::newRow("time of day") << Cell(Kind::Time, QStringLiteral("13:45:30")) << QStringLiteral("13:45:30");
    QTest::newRow("boolean") << Cell(Kind::Boolean, {}, 1) << QStringLiteral("TRUE");
    QTest::newRow("empty") << WorkbookCell() << QString();
}

void TestWorkbook::cellText()
{
    QFETCH(WorkbookCell, cell);
    QFETCH(QString, text);
    QCOMPARE(cell.Text(), text);
}

void TestWorkbook::fuzzFindings_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(kFixtures + QStringLiteral("fuzz"));
    for (const QString &name : dir.entryList(QDir::Files))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

// Inputs the fuzz target found harmful once: as a workbook and as a text file, each reads as
// a sheet or fails with an error.
void TestWorkbook::fuzzFindings()
{
    QFETCH(QString, path);
    const QString workbookPath = m_dir.filePath(QStringLiteral("finding.xls"));
    const QString textPath = m_dir.filePath(QStringLiteral("finding.txt"));
    QFile::remove(workbookPath);
    QFile::remove(textPath);
    QVERIFY(QFile::copy(path, workbookPath));
    QVERIFY(QFile::copy(path, textPath));
    try {
        CXlsSheet sheet(workbookPath, QStringLiteral("Sheet1"), true);
        QStringList cells;
        while (sheet.GetRow(0, cells)) {
        }
    } catch (const WorkbookError &error) {
        QVERIFY(!error.Message().isEmpty());
    }
    CXlsSheet text(textPath, QStringLiteral(","), false);
    QVERIFY(text.RowCount() >= 0);
}

QTEST_APPLESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
