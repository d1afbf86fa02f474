#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"
#include "workbook/cxlssheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString kSeparator = QStringLiteral(" ,;.?"); // the workbook mode's
const QStringList kLabels = {QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("开始时间"),
                             QStringLiteral("结束时间"), QStringLiteral("全天"), QStringLiteral("提醒")};

QStringList Cells(std::initializer_list<const char16_t *> cells)
{
    QStringList list;
    for (const char16_t *cell : cells)
        list.append(QString::fromUtf16(cell));
    return list;
}

QStringList Row(CXlsSheet &sheet, qint32 row)
{
    QStringList cells;
    if (!sheet.GetRow(row, cells))
        return {QStringLiteral("<no row %1>").arg(row)};
    return cells;
}

} // namespace

class TestCXlsSheet : public QObject
{
    Q_OBJECT

private slots:
    // File names are encoded by the locale: UTF-8 here.
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void modeByName_data();
    void modeByName();
    void putRow_data();
    void putRow();
    void headerRow_data();
    void headerRow();
    void mergeHeaderOfLoadedWorkbook();
    void getRow_data();
    void getRow();
    void getRowPastTheEnd();
    void textLoad_data();
    void textLoad();
    void textSaveBytes();
    void unreadableTextFile_data();
    void unreadableTextFile();
    void workbookRoundTrip();
    void batch();
    void backupOfWorkbookSheet();
    void backupOfTextFile();
    void limits_data();
    void limits();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }

    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_dir;
};

void TestCXlsSheet::init()
{
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

void TestCXlsSheet::modeByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("workbook");
    QTest::newRow("a.xls") << QStringLiteral("a.xls") << true;
    QTest::newRow("REPORT.XLS: the ending compares lower-cased") << QStringLiteral("REPORT.XLS") << true;
    QTest::newRow("a.Xls") << QStringLiteral("a.Xls") << true;
    QTest::newRow("a.txt.xls") << QStringLiteral("a.txt.xls") << true;
    QTest::newRow("a.xlsx is text") << QStringLiteral("a.xlsx") << false;
    QTest::newRow("a.xls.txt is text") << QStringLiteral("a.xls.txt") << false;
    QTest::newRow("xls without the dot is text") << QStringLiteral("axls") << false;
}

void TestCXlsSheet::modeByName()
{
    QFETCH(QString, name);
    QFETCH(bool, workbook);
    const QString path = Path(name);
    {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
        QCOMPARE(sheet.RowCount(), 0);
        QVERIFY(sheet.PutHeaderRow({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(sheet.RowCount(), 1);
    }
    const QByteArray bytes = ReadBytes(path);
    if (workbook) {
        QVERIFY(bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
        const std::vector<QStringList> expected = {{QStringLiteral("a"), QStringLiteral("b")}};
        QCOMPARE(Workbook::Read(path).SheetText(0), expected);
    } else {
        // Text mode: the second text is the separator.
        QCOMPARE(bytes, Utf16Le(QStringLiteral("\"a\"Sheet1\"b\"\r\n")));
    }
}

void TestCXlsSheet::putRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint32>("rowsBefore"); // data rows after the header
    QTest::addColumn<qint32>("rowNumber");
    QTest::addColumn<qint32>("rowCount");
    QTest::addColumn<qint32>("changedRow");
    QTest::addColumn<QString>("blankCell");

    for (const bool workbook : {true, false}) {
        const QString name = workbook ? QStringLiteral("put.xls") : QStringLiteral("put.txt");
        const QString blank = workbook ? QStringLiteral(" ") : QString();
        const char *mode = workbook ? "workbook" : "text";
        QTest::addRow("%s: 0 appends", mode) << name << 4 << 0 << 6 << 6 << blank;
        QTest::addRow("%s: 3 of 5 replaces row 3", mode) << name << 4 << 3 << 5 << 3 << blank;
        QTest::addRow("%s: the last row replaced", mode) << name << 4 << 5 << 5 << 5 << blank;
        QTest::addRow("%s: 5 of 2 pads rows 3 and 4", mode) << name << 1 << 5 << 5 << 5 << blank;
        QTest::addRow("%s: 3 of 2 needs no padding", mode) << name << 1 << 3 << 3 << 3 << blank;
    }
}

void TestCXlsSheet::putRow()
{
    QFETCH(QString, name);
    QFETCH(qint32, rowsBefore);
    QFETCH(qint32, rowNumber);
    QFETCH(qint32, rowCount);
    QFETCH(qint32, changedRow);
    QFETCH(QString, blankCell);

    const QString path = Path(name);
    const QString separator = QStringLiteral(",");
    const QStringList header = {QStringLiteral("a"), QStringLiteral("b")};
    const QStringList put = {QStringLiteral("新"), QStringLiteral("it's")};
    {
        CXlsSheet sheet(path, separator, false);
        sheet.BeginBatch();
        QVERIFY(sheet.PutHeaderRow(header));
        for (qint32 i = 0; i < rowsBefore; ++i)
            QVERIFY(sheet.PutRow({QString::number(i + 2), QStringLiteral("x")}, 0));
        QVERIFY(sheet.Save());
    }
    {
        CXlsSheet sheet(path, separator, false);
        const qint32 before = sheet.RowCount();
        QCOMPARE(before, rowsBefore + 1);
        QVERIFY(sheet.PutRow(put, rowNumber)); // saves at once: no batch
        QCOMPARE(sheet.RowCount(), rowCount);
    }
    CXlsSheet sheet(path, separator, false);
    QCOMPARE(sheet.RowCount(), rowCount);
    QCOMPARE(Row(sheet, 1), header);
    for (qint32 row = 2; row <= rowCount; ++row) {
        QStringList expected;
        if (row == changedRow)
            expected = put;
        else if (row <= rowsBefore + 1)
            expected = QStringList{QString::number(row), QStringLiteral("x")};
        else
            expected = QStringList{blankCell, blankCell};
        QCOMPARE(Row(sheet, row), expected);
    }
}

void TestCXlsSheet::headerRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("first");   // PutHeaderRow on a new file
    QTest::addColumn<QStringList>("cells");   // then PutRow
    QTest::addColumn<qint32>("rowNumber");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("lastError");

    const QStringList ab = {QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("workbook: a data row before any header")
        << QStringLiteral("h.xls") << QStringList() << QStringList{QStringLiteral("x")} << 2 << false
        << QStringLiteral("没有列头，首先要加入列头\n");
    QTest::newRow("workbook: a header row with a twin reports the first in row order")
        << QStringLiteral("h.xls") << QStringList()
        << QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y"), QStringLiteral("x")} << 1
        << false << QStringLiteral("首行列头字段重复:x\n");
    QTest::newRow("workbook: names compare exactly") << QStringLiteral("h.xls") << QStringList()
        << QStringList{QStringLiteral("x"), QStringLiteral("X")} << 1 << true << QString();
    QTest::newRow("workbook: fewer header cells than columns")
        << QStringLiteral("h.xls") << ab << QStringList{QStringLiteral("a")} << 1 << false
        << QStringLiteral("新列头数不能小于原列头数");
    QTest::newRow("workbook: more cells than header cells")
        << QStringLiteral("h.xls") << ab << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
        << 0 << false << QStringLiteral("列数大于表格中总列数\n");
    QTest::newRow("workbook: fewer cells than header cells")
        << QStringLiteral("h.xls") << ab << QStringList{QStringLiteral("1")} << 0 << true << QString();
    // Text mode on a new file: what construction left is the only error.
    const QString noFile = QStringLiteral("打开文件时产生错误\n");
    QTest::newRow("text: a data row before any header")
        << QStringLiteral("h.txt") << QStringList() << QStringList{QStringLiteral("x")} << 2 << true << noFile;
    QTest::newRow("text: twins are no error") << QStringLiteral("h.txt") << QStringList() << QStringList{QStringLiteral("x"), QStringLiteral("x")}
        << 1 << true << noFile;
    QTest::newRow("text: more cells than header cells")
        << QStringLiteral("h.txt") << ab << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}
        << 0 << true << noFile;
}

void TestCXlsSheet::headerRow()
{
    QFETCH(QString, name);
    QFETCH(QStringList, first);
    QFETCH(QStringList, cells);
    QFETCH(qint32, rowNumber);
    QFETCH(bool, result);
    QFETCH(QString, lastError);

    CXlsSheet sheet(Path(name), QStringLiteral(","), false);
    sheet.BeginBatch();
    if (!first.isEmpty())
        QVERIFY(sheet.PutHeaderRow(first));
    QCOMPARE(sheet.PutRow(cells, rowNumber), result);
    QCOMPARE(sheet.LastError(), lastError);
}

void TestCXlsSheet::mergeHeaderOfLoadedWorkbook()
{
    const QString path = Path(QStringLiteral("merge.xls"));
    {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
        QVERIFY(sheet.PutHeaderRow({QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(sheet.PutRow({QStringLiteral("1"), QStringLiteral("2")}, 0));
    }
    CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
    QVERIFY(!sheet.PutHeaderRow({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    QCOMPARE(sheet.LastError(), QStringLiteral("首行列头字段重复:b\n"));
    QCOMPARE(Row(sheet, 1), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    QVERIFY(sheet.PutHeaderRow({QStringLiteral("c")}));
    QVERIFY(sheet.PutRow({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, 0));
    CXlsSheet back(path, QStringLiteral("Sheet1"), false);
    QCOMPARE(back.RowCount(), 3);
    QCOMPARE(Row(back, 1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(Row(back, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QString()}));
    QCOMPARE(Row(back, 3), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
}

void TestCXlsSheet::getRow_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("cells between quotes") << QStringLiteral(" ") << QStringLiteral("\"a\" \"b\" \"c\"") << Cells({u"a", u"b", u"c"});
    QTest::newRow("a single cell loses its quotes") << QStringLiteral(" ") << QStringLiteral("\"单\"") << Cells({u"单"});
    QTest::newRow("a single cell without quotes stays") << QStringLiteral(" ") << QStringLiteral("abc") << Cells({u"abc"});
    QTest::newRow("bare separator: quotes stay") << QStringLiteral(";") << QStringLiteral("a;\"b\"") << Cells({u"a", u"\"b\""});
    // The cells a and b" ,;.?"c are stored as this line.
    QTest::newRow("a cell holding the quoted separator reads as two")
        << kSeparator << QStringLiteral("\"a\" ,;.?\"b\" ,;.?\"c\"") << Cells({u"a", u"b", u"c"});
    QTest::newRow("quotes and apostrophes inside cells") << QStringLiteral(",")
        << QStringLiteral("\"it's\",\"say \"\"hi\"\"\"") << Cells({u"it's", u"say \"\"hi\"\""});
    QTest::newRow("empty cells") << QStringLiteral(",") << QStringLiteral("\"\",\"\"") << Cells({u"", u""});
    QTest::newRow("an empty line is one empty cell") << QStringLiteral(",") << QString() << Cells({u""});
}

void TestCXlsSheet::getRow()
{
    QFETCH(QString, separator);
    QFETCH(QString, line);
    QFETCH(QStringList, cells);
    const QString path = Path(QStringLiteral("get.dat"));
    QVERIFY(WriteBytes(path, Utf16Le(line + QStringLiteral("\r\n"))));
    CXlsSheet sheet(path, separator, false);
    QCOMPARE(sheet.RowCount(), 1);
    QCOMPARE(Row(sheet, 1), cells);
}

void TestCXlsSheet::getRowPastTheEnd()
{
    const QString path = Path(QStringLiteral("end.txt"));
    QVERIFY(WriteBytes(path, Utf16Le(QStringLiteral("\"h\"\r\n\"1\"\r\n\"2\"\r\n"))));
    CXlsSheet sheet(path, QStringLiteral(","), false);
    QStringList cells;
    QVERIFY(!sheet.GetRow(4, cells));
    QCOMPARE(sheet.LastError(), QStringLiteral("指定行大于表格中总行数\n"));

    // Row 0 reads on from row 1; past the end it fails and leaves the last error as it was.
    QVERIFY(sheet.GetRow(0, cells));
    QCOMPARE(cells, QStringList{QStringLiteral("h")});
    QVERIFY(sheet.GetRow(3, cells));
    QVERIFY(!sheet.GetRow(0, cells));
    QCOMPARE(sheet.LastError(), QStringLiteral("指定行大于表格中总行数\n"));
    QVERIFY(sheet.GetRow(2, cells));
    QVERIFY(sheet.GetRow(0, cells));
    QCOMPARE(cells, QStringList{QStringLiteral("2")});
}

void TestCXlsSheet::textLoad_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows"); // each row's single cell
    const QByteArray a = Utf16Le(QStringLiteral("\"a\"")), b = Utf16Le(QStringLiteral("\"b\""));
    const QByteArray crlf = Utf16Le(QStringLiteral("\r\n")), lf = Utf16Le(QStringLiteral("\n"));
    const QByteArray cr = Utf16Le(QStringLiteral("\r"));
    QTest::newRow("an empty file has no rows") << QByteArray() << QStringList();
    QTest::newRow("CR LF") << a + crlf + b + crlf << Cells({u"a", u"b"});
    QTest::newRow("LF") << a + lf + b + lf << Cells({u"a", u"b"});
    QTest::newRow("last line without a break") << a + crlf + b << Cells({u"a", u"b"});
    QTest::newRow("an empty line between") << a + crlf + crlf + b << Cells({u"a", u"", u"b"});
    QTest::newRow("a lone CR stays in its line") << a + cr + b + crlf << QStringList{QStringLiteral("a\"\r\"b")};
    QTest::newRow("a byte-order mark is dropped") << QByteArray("\xFF\xFE") + a + crlf << Cells({u"a"});
    QTest::newRow("a byte-order mark alone") << QByteArray("\xFF\xFE") << QStringList();
    QTest::newRow("an odd last byte is ignored") << a + crlf + "x" << Cells({u"a"});
    QTest::newRow("Chinese") << Utf16Le(QStringLiteral("\"提醒\"")) << Cells({u"提醒"});
}

void TestCXlsSheet::textLoad()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    const QString path = Path(QStringLiteral("load.txt"));
    QVERIFY(WriteBytes(path, bytes));
    CXlsSheet sheet(path, QStringLiteral(","), false);
    QCOMPARE(sheet.RowCount(), qint32(rows.size()));
    QStringList read;
    QStringList cells;
    while (sheet.GetRow(0, cells))
        read.append(cells.join(QLatin1Char('|')));
    QCOMPARE(read, rows);
    QVERIFY(sheet.LastError().isEmpty());
}

void TestCXlsSheet::textSaveBytes()
{
    const QString path = Path(QStringLiteral("save.dat"));
    CXlsSheet sheet(path, QStringLiteral(" "), false);
    QCOMPARE(sheet.LastError(), QStringLiteral("打开文件时产生错误\n")); // no such file yet
    sheet.BeginBatch();
    QVERIFY(sheet.PutHeaderRow({QStringLiteral("标题"), QStringLiteral("内容")}));
    QVERIFY(sheet.PutRow({QStringLiteral("a\rb")}, 3));
    QVERIFY(sheet.Save());
    QCOMPARE(ReadBytes(path), Utf16Le(QStringLiteral("\"标题\" \"内容\"\r\n\"\" \"\"\r\n\"a\rb\"\r\n")));
}

void TestCXlsSheet::unreadableTextFile_data()
{
    QTest::addColumn<int>("kind"); // a SpecialFile
    QTest::addColumn<QString>("reason");

    const QString notRegular = QStringLiteral("它不是普通文件(可能是管道、设备或套接字)");
    QTest::newRow("a folder") << int(SpecialFile::Directory) << QStringLiteral("它是一个文件夹，不是文件");
    QTest::newRow("a FIFO: not waited on") << int(SpecialFile::Fifo) << notRegular;
    QTest::newRow("a link to /dev/zero: not read") << int(SpecialFile::LinkToZero) << notRegular;
}

void TestCXlsSheet::unreadableTextFile()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    // Text mode: a name that does not end in .xls.
    const QString path = Path(QStringLiteral("special.xlsx"));
    QVERIFY(MakeSpecialFile(path, SpecialFile(kind)));
    const QFileInfo before(path);
    try {
        CXlsSheet sheet(path, QStringLiteral(","), true);
        QFAIL("the sheet was made");
    } catch (const WorkbookError &error) {
        QCOMPARE(error.Message(), QStringLiteral("无法读取文件“%1”：%2").arg(path, reason));
    }
    // Nothing was written over it, and no backup made.
    QCOMPARE(QFileInfo(path).isDir(), before.isDir());
    QCOMPARE(QFileInfo(path).isSymLink(), before.isSymLink());
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".bak")));
    if (before.isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// Whatever a cell holds comes back from the workbook as it was put.
void TestCXlsSheet::workbookRoundTrip()
{
    const QString path = Path(QStringLiteral("cells.xls"));
    const std::vector<QStringList> rows = {
        kLabels,
        {QStringLiteral("O'Brien's"), QStringLiteral("say \"hi\""), QStringLiteral("'"), QStringLiteral("\""),
         QStringLiteral("'); DELETE FROM TPlan; --"), QStringLiteral("[Sheet1$]")},
        {QString(255, QChar(u'长')), QString(255, QLatin1Char('x')), QStringLiteral("a\nb"), QStringLiteral(" "),
         QString(), QStringLiteral("末")},
    };
    {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
        sheet.BeginBatch();
        QVERIFY(sheet.PutHeaderRow(kLabels));
        for (size_t r = 1; r < rows.size(); ++r)
            QVERIFY(sheet.PutRow(rows[r], 0));
        QVERIFY2(sheet.Save(), qPrintable(sheet.LastError()));
    }
    CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
    QCOMPARE(sheet.RowCount(), qint32(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        QCOMPARE(Row(sheet, qint32(r + 1)), rows[r]);
}

void TestCXlsSheet::batch()
{
    const QString path = Path(QStringLiteral("batch.xls"));
    CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
    sheet.BeginBatch();
    QVERIFY(sheet.PutHeaderRow(kLabels));
    QVERIFY(sheet.PutRow({QStringLiteral("1")}, 0));
    QVERIFY(!QFile::exists(path));
    QVERIFY(sheet.Save());
    QCOMPARE(CXlsSheet(path, QStringLiteral("Sheet1"), false).RowCount(), 2);
    // Save ended the batch: the next row is written at once.
    QVERIFY(sheet.PutRow({QStringLiteral("2")}, 0));
    QCOMPARE(CXlsSheet(path, QStringLiteral("Sheet1"), false).RowCount(), 3);
}

void TestCXlsSheet::backupOfWorkbookSheet()
{
    const QString path = Path(QStringLiteral("backup.xls"));
    {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), true); // nothing to back up yet
        sheet.BeginBatch();
        QVERIFY(sheet.PutHeaderRow(kLabels));
        for (int i = 0; i < 5; ++i)
            QVERIFY(sheet.PutRow({QStringLiteral("旧%1").arg(i)}, 0));
        QVERIFY(sheet.Save());
    }
    const std::vector<QStringList> before = Workbook::Read(path).SheetText(0);
    QCOMPARE(before.size(), size_t(6));
    for (int time = 1; time <= 2; ++time) {
        CXlsSheet sheet(path, QStringLiteral("Sheet1"), true);
        QCOMPARE(sheet.RowCount(), 6);
        if (time == 2) // the backup sheet exists: the copy fails, and nothing else does
            QCOMPARE(sheet.LastError(), QStringLiteral("工作表已存在:Sheet1备份\n"));
        sheet.BeginBatch();
        QVERIFY(!sheet.PutHeaderRow(kLabels));
        QVERIFY(sheet.PutRow({QStringLiteral("新%1").arg(time)}, 2));
        QVERIFY(sheet.Save());
    }
    const Workbook workbook = Workbook::Read(path);
    QCOMPARE(workbook.Sheets().size(), size_t(2));
    QCOMPARE(workbook.Sheets()[1].name, QStringLiteral("Sheet1备份"));
    QCOMPARE(workbook.SheetText(1), before);
    QCOMPARE(workbook.SheetText(0)[1][0], QStringLiteral("新2"));
    QCOMPARE(workbook.SheetText(0)[2][0], QStringLiteral("旧1"));
}

void TestCXlsSheet::backupOfTextFile()
{
    const QString path = Path(QStringLiteral("a.dat"));
    const QByteArray content = Utf16Le(QStringLiteral("\"h\"\r\n\"1\"\r\n"));
    QVERIFY(WriteBytes(path, content));
    CXlsSheet sheet(path, QStringLiteral(","), true);
    QCOMPARE(ReadBytes(path + QStringLiteral(".bak")), content);
}

void TestCXlsSheet::limits_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<qint32>("rowNumber");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("lastError");
    QTest::newRow("255 characters fit") << QStringList{QString(255, QChar(u'字'))} << 0 << true << QString();
    QTest::newRow("256 characters are refused")
        << QStringList{QString(256, QChar(u'字'))} << 0 << false << QStringLiteral("单元格文字超过255个字符\n");
    QTest::newRow("row 65,536 fits") << QStringList{QStringLiteral("x")} << 65536 << true << QString();
    QTest::newRow("row 65,537 is refused")
        << QStringList{QStringLiteral("x")} << 65537 << false << QStringLiteral("行数超过65536行\n");
    QTest::newRow("a negative row is refused")
        << QStringList{QStringLiteral("x")} << -1 << false << QStringLiteral("行号不能小于0\n");
    QStringList wide;
    for (int i = 0; i < 257; ++i)
        wide.append(QString::number(i));
    QTest::newRow("257 columns are refused") << wide << 1 << false << QStringLiteral("列数超过256列\n");
    QTest::newRow("256 columns fit") << wide.mid(0, 256) << 1 << true << QString();
}

void TestCXlsSheet::limits()
{
    QFETCH(QStringList, cells);
    QFETCH(qint32, rowNumber);
    QFETCH(bool, result);
    QFETCH(QString, lastError);
    const QString path = Path(QStringLiteral("limits.xls"));
    CXlsSheet sheet(path, QStringLiteral("Sheet1"), false);
    sheet.BeginBatch();
    QVERIFY(sheet.PutHeaderRow({QStringLiteral("a")}));
    QCOMPARE(sheet.PutRow(cells, rowNumber), result);
    QCOMPARE(sheet.LastError(), lastError);
    if (result) {
        QVERIFY2(sheet.Save(), qPrintable(sheet.LastError()));
        CXlsSheet back(path, QStringLiteral("Sheet1"), false);
        QCOMPARE(back.RowCount(), rowNumber == 0 ? 2 : std::max(rowNumber, 1));
        QCOMPARE(Row(back, rowNumber == 0 ? 2 : rowNumber), cells);
    }
}

QTEST_APPLESS_MAIN(TestCXlsSheet)
#include "tst_cxlssheet.moc"
