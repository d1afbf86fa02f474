#include "browser/cquerydlg.h"
#include "exchange/exchangefile.h"
#include "exchange/rowexport.h"
#include "platform/messages.h"
#include "repeat/ruletext.h"
#include "tests/support/dialogcontrols.h"
#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"
#include "workbook/workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using Rows = QList<QStringList>;

const QString kExported = QStringLiteral("导出成功");

// The header line in code page 936, as a Chinese Windows system writes it (bytes from iconv).
const QByteArray kHeader = QByteArrayLiteral(
    "\"\xB1\xEA\xCC\xE2\" \"\xC4\xDA\xC8\xDD\" \"\xBF\xAA\xCA\xBC\xCA\xB1\xBC\xE4\" "
    "\"\xBD\xE1\xCA\xF8\xCA\xB1\xBC\xE4\" \"\xC8\xAB\xCC\xEC\" \"\xCC\xE1\xD0\xD1\"\r\n");

const QStringList kLabels = {QStringLiteral("标题"),     QStringLiteral("内容"),
                             QStringLiteral("开始时间"), QStringLiteral("结束时间"),
                             QStringLiteral("全天"),     QStringLiteral("提醒")};

QStringList Texts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// The numbered reminder n of 2024-05-n as the export writes it.
QStringList Numbered(int n)
{
    const QString day = QStringLiteral("2024-05-%1").arg(n, 2, 10, QLatin1Char('0'));
    return {QStringLiteral("提醒%1").arg(n), QStringLiteral("内容%1").arg(n),
            day + QStringLiteral(" 09:00:00"), day + QStringLiteral(" 10:00:00"),
            QStringLiteral("否"), QStringLiteral("是")};
}

Rows SheetRows(const QString &path, const QString &sheet)
{
    const Workbook workbook = Workbook::Read(path);
    const int index = workbook.FindSheet(sheet);
    Rows rows;
    if (index >= 0) {
        for (const QStringList &row : workbook.SheetText(index))
            rows.append(row);
    }
    return rows;
}

QProgressDialog *ProgressOf(QWidget *owner)
{
    return owner->findChild<QProgressDialog *>();
}

} // namespace

class TestQueryExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The file dialog keeps its history in the user's settings: the test's own instead.
        QStandardPaths::setTestModeEnabled(true);
        m_pinned.emplace("Asia/Shanghai", "C.UTF-8");
    }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void textFileByteForByte();
    void threeRowsToANewWorkbook();
    void twoRowsIntoAnEarlierExportOfFive();
    void kindOfFileByPath_data();
    void kindOfFileByPath();
    void failures_data();
    void failures();
    void saveDialog_data();
    void saveDialog();
    void longExport_data();
    void longExport();
    void repeatingAsFirstOccurrence_data();
    void repeatingAsFirstOccurrence();
    void icsHoldsTheSelectedReminders();

private:
    void Add(const QStringList &row);
    // The dialog listing every stored reminder, latest begin first.
    std::unique_ptr<CQuerydlg> OpenAll();
    // Selects the listed rows at these positions (all when empty) and exports them to path.
    void Export(CQuerydlg &dialog, const QString &path, const QList<int> &rows = {});
    QString Path(const QString &name) const { return QDir(m_store->Dir()).filePath(name); }
    // The files of the test's directory but the store's.
    QStringList ExportedFiles() const;

    std::unique_ptr<TestStore> m_store;
    std::unique_ptr<Messages::Recorder> m_messages;
    std::optional<SuiteGuard> m_pinned;
};

void TestQueryExport::init()
{
    m_store = std::make_unique<TestStore>();
    m_messages = std::make_unique<Messages::Recorder>();
}

void TestQueryExport::cleanup()
{
    m_messages.reset();
    m_store.reset();
}

void TestQueryExport::Add(const QStringList &row)
{
    m_store->Add(row[0], row[1], row[2], row[3], row[5] == QStringLiteral("是"),
                 row[4] == QStringLiteral("是"));
}

std::unique_ptr<CQuerydlg> TestQueryExport::OpenAll()
{
    auto dialog = std::make_unique<CQuerydlg>(m_store->store, CalendarDate{2024, 5, 1});
    ShowActive(dialog.get());
    Control<QLineEdit>(dialog.get(), CQuerydlg::IDC_KEYWORD)->clear();
    QTest::mouseClick(Control<QPushButton>(dialog.get(), CQuerydlg::IDC_SEARCH), Qt::LeftButton);
    return dialog;
}

void TestQueryExport::Export(CQuerydlg &dialog, const QString &path, const QList<int> &rows)
{
    auto *list = Control<QTableView>(&dialog, CQuerydlg::IDC_LIST);
    list->clearSelection();
    if (rows.isEmpty()) {
        QTest::mouseClick(Control<QCheckBox>(&dialog, CQuerydlg::IDC_SELECT_ALL), Qt::LeftButton);
    } else {
        for (const int row : rows) {
            const QPoint at = list->visualRect(list->model()->index(row, 1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        }
    }
    dialog.SetFileChooser([path](QWidget *) { return path; });
    QTest::mouseClick(Control<QPushButton>(&dialog, CQuerydlg::IDC_EXPORT), Qt::LeftButton);
}

QStringList TestQueryExport::ExportedFiles() const
{
    QStringList files = QDir(m_store->Dir()).entryList(QDir::Files);
    files.removeIf([](const QString &file) { return file.startsWith(kStoreFileName); });
    return files;
}

void TestQueryExport::textFileByteForByte()
{
    Add(Texts({"开会", "Room 3", "2014-10-28 08:00:00", "2014-10-28 09:00:00", "否", "是"}));
    Add({QStringLiteral("a\"b"), QStringLiteral("第一行\r\n第二行"), QStringLiteral("2014-10-27 00:00:00"),
         QStringLiteral("2014-10-27 23:59:59"), QStringLiteral("是"), QStringLiteral("否")});
    Add(Texts({"not selected", "", "2014-10-26 08:00:00", "2014-10-26 09:00:00", "否", "是"}));
    const auto dialog = OpenAll();
    Export(*dialog, Path(QStringLiteral("two.txt")), {0, 1});

    // The quote is written as it stands; the message says which reminder holds one.
    QCOMPARE(m_messages->Texts(),
             QStringList{kExported
                         + QStringLiteral("\n其中1条提醒的文字含有双引号(\")。文本文件中每段文字的两边也是双引号，"
                                          "读回时分不清，这些提醒会读错：\n    “a\"b” 2014-10-27 00:00:00\n"
                                          "要完整保存它们，请把它们导出为Excel文件(*.xls)。")});
    // Three lines: the 49 bytes of the header and two rows, each ending in CR LF; the content's
    // two lines are joined by CR and "|".
    const QByteArray expected = kHeader
        + "\"\xBF\xAA\xBB\xE1\" \"Room 3\" \"2014-10-28 08:00:00\" \"2014-10-28 09:00:00\" \"\xB7\xF1\" \"\xCA\xC7\"\r\n"
          "\"a\"b\" \"\xB5\xDA\xD2\xBB\xD0\xD0\r|\xB5\xDA\xB6\xFE\xD0\xD0\" \"2014-10-27 00:00:00\" "
          "\"2014-10-27 23:59:59\" \"\xCA\xC7\" \"\xB7\xF1\"\r\n";
    QCOMPARE(ReadBytes(Path(QStringLiteral("two.txt"))), expected);
}

void TestQueryExport::threeRowsToANewWorkbook()
{
    for (int n = 1; n <= 3; ++n)
        Add(Numbered(n));
    Add({QStringLiteral("两行"), QStringLiteral("第一行\r\n第二行"), QStringLiteral("2024-04-01 08:00:00"),
         QStringLiteral("2024-04-01 09:00:00"), QStringLiteral("是"), QStringLiteral("否")});
    const auto dialog = OpenAll();
    const QString path = Path(QStringLiteral("new.xls"));
    Export(*dialog, path, {0, 1, 3});

    QCOMPARE(m_messages->Texts(), QStringList{kExported});
    // The cells as the list shows them: the line feed of the content stays.
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")),
             (Rows{kLabels, Numbered(3), Numbered(2),
                   {QStringLiteral("两行"), QStringLiteral("第一行\r\n第二行"),
                    QStringLiteral("2024-04-01 08:00:00"), QStringLiteral("2024-04-01 09:00:00"),
                    QStringLiteral("是"), QStringLiteral("否")}}));
    QVERIFY(SheetRows(path, QStringLiteral("Sheet1备份")).isEmpty());
}

void TestQueryExport::twoRowsIntoAnEarlierExportOfFive()
{
    for (int n = 1; n <= 7; ++n)
        Add(Numbered(n));
    // Listed latest first: 提醒7 at 0 ... 提醒1 at 6.
    const auto dialog = OpenAll();
    const QString path = Path(QStringLiteral("earlier.xls"));
    Export(*dialog, path, {2, 3, 4, 5, 6});
    const Rows five{kLabels, Numbered(5), Numbered(4), Numbered(3), Numbered(2), Numbered(1)};
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")), five);

    Export(*dialog, path, {0, 1});
    QCOMPARE(m_messages->Texts(), (QStringList{kExported, kExported}));
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")),
             (Rows{kLabels, Numbered(7), Numbered(6), Numbered(3), Numbered(2), Numbered(1)}));
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1备份")), five);

    // The backup is made once: a later export leaves it as it is.
    Export(*dialog, path, {6});
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1")).at(1), Numbered(1));
    QCOMPARE(SheetRows(path, QStringLiteral("Sheet1备份")), five);
}

void TestQueryExport::kindOfFileByPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("start"); // the file's first bytes

    const QByteArray workbook("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8); // a compound file
    QTest::newRow("a.txt: text") << QStringLiteral("a.txt") << kHeader;
    QTest::newRow("a.txt.xls holds .txt: text") << QStringLiteral("a.txt.xls") << kHeader;
    QTest::newRow("a.xls: workbook") << QStringLiteral("a.xls") << workbook;
    QTest::newRow("A.XLS: workbook") << QStringLiteral("A.XLS") << workbook;
    QTest::newRow("a.ics: iCalendar") << QStringLiteral("a.ics") << QByteArray("BEGIN:VCALENDAR\r\n");
    QTest::newRow("A.ICS: iCalendar") << QStringLiteral("A.ICS") << QByteArray("BEGIN:VCALENDAR\r\n");
    QTest::newRow("a.txt.ics ends in .ics: iCalendar") << QStringLiteral("a.txt.ics") << QByteArray("BEGIN:VCALENDAR\r\n");
    QTest::newRow("a.ics.txt holds .txt: text") << QStringLiteral("a.ics.txt") << kHeader;
    QTest::newRow("a.TXT is no .txt: CXlsSheet's text mode")
        << QStringLiteral("a.TXT") << Utf16Le(QStringLiteral("\"标题\"Sheet1\"内容\""));
    QTest::newRow("a.dat: CXlsSheet's text mode")
        << QStringLiteral("a.dat") << Utf16Le(QStringLiteral("\"标题\"Sheet1\"内容\""));
}

void TestQueryExport::kindOfFileByPath()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, start);
    Add(Numbered(1));
    const auto dialog = OpenAll();
    Export(*dialog, Path(name));
    QCOMPARE(m_messages->Texts(), QStringList{kExported});
    QCOMPARE(ReadBytes(Path(name)).left(start.size()), start);
}

void TestQueryExport::failures_data()
{
    QTest::addColumn<QString>("name");     // of the chosen path, in the test's directory
    QTest::addColumn<QByteArray>("before"); // the file's bytes before, null for none
    QTest::addColumn<QString>("message");   // the start of the one message, empty for none

    QTest::newRow("dialog cancelled: nothing written, nothing shown") << QString() << QByteArray() << QString();
    QTest::newRow("a directory named as a text file")
        << QStringLiteral("folder.txt") << QByteArray() << QStringLiteral("打开文件错误");
    QTest::newRow("a text file in a missing directory")
        << QStringLiteral("missing/a.txt") << QByteArray() << QStringLiteral("打开文件错误");
    QTest::newRow("a workbook's Save fails: its last error, not success")
        << QStringLiteral("missing/a.xls") << QByteArray() << QStringLiteral("无法写入工作簿");
    QTest::newRow("a file named .xls that is no workbook: left as it was")
        << QStringLiteral("notes.xls") << QByteArray("just text\r\n") << QStringLiteral("无法读取工作簿");
}

void TestQueryExport::failures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, before);
    QFETCH(QString, message);
    QVERIFY(QDir(m_store->Dir()).mkdir(QStringLiteral("folder.txt")));
    if (!before.isNull())
        QVERIFY(WriteBytes(Path(name), before));
    Add(Numbered(1));
    const auto dialog = OpenAll();
    Export(*dialog, name.isEmpty() ? QString() : Path(name));

    if (message.isEmpty()) {
        QCOMPARE(m_messages->Texts(), QStringList{});
    } else {
        QCOMPARE(m_messages->Texts().size(), 1);
        QVERIFY2(m_messages->Texts().front().startsWith(message), qPrintable(m_messages->Texts().front()));
        QCOMPARE(m_messages->Messages().front().kind, Messages::Kind::Plain);
    }
    QCOMPARE(ExportedFiles(), before.isNull() ? QStringList{} : QStringList{name});
    if (!before.isNull())
        QCOMPARE(ReadBytes(Path(name)), before);
}

void TestQueryExport::saveDialog_data()
{
    QTest::addColumn<int>("filter"); // the file type picked: 0 text, 1 Excel, 2 iCalendar
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // the file name of the result, empty for none

    QTest::newRow("text type, a bare name: .txt") << 0 << QStringLiteral("plain") << QStringLiteral("plain.txt");
    QTest::newRow("Excel type, a bare name: .xls") << 1 << QStringLiteral("plain") << QStringLiteral("plain.xls");
    QTest::newRow("Excel type, a name with .txt kept") << 1 << QStringLiteral("a.txt") << QStringLiteral("a.txt");
    QTest::newRow("iCalendar type, a bare name: .ics") << 2 << QStringLiteral("plain") << QStringLiteral("plain.ics");
    QTest::newRow("iCalendar type, a name with .ics kept") << 2 << QStringLiteral("a.ICS") << QStringLiteral("a.ICS");
    QTest::newRow("cancelled") << 0 << QString() << QString();
}

void TestQueryExport::saveDialog()
{
    QFETCH(int, filter);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QWidget owner;
    ShowActive(&owner);
    QFileDialog *seen = nullptr;
    QTimer::singleShot(0, &owner, [&] {
        seen = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        QCOMPARE(seen->windowTitle(), QStringLiteral("选择文件"));
        QCOMPARE(seen->nameFilters(),
                 (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("Excel文件 (*.xls)"),
                              QStringLiteral("iCalendar文件 (*.ics)")}));
        QCOMPARE(seen->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(seen->defaultSuffix(), QStringLiteral("txt"));
        QVERIFY(!seen->testOption(QFileDialog::DontConfirmOverwrite));
        seen->setDirectory(m_store->Dir());
        // As the user picks the type: in the dialog's type box, by the keyboard.
        auto *types = seen->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        for (int down = 0; down < filter; ++down)
            QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), filter);
        if (typed.isEmpty()) {
            seen->reject();
            return;
        }
        auto *name = seen->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
    const QString path = ChooseExportFile(&owner);
    QVERIFY(seen);
    QCOMPARE(path, chosen.isEmpty() ? QString() : Path(chosen));
}

void TestQueryExport::longExport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cancel");

    QTest::newRow("text, to the end") << QStringLiteral("long.txt") << false;
    QTest::newRow("text, cancelled: the old file stays") << QStringLiteral("long.txt") << true;
    QTest::newRow("workbook, to the end") << QStringLiteral("long.xls") << false;
    QTest::newRow("workbook, cancelled: the old file stays") << QStringLiteral("long.xls") << true;
    QTest::newRow("iCalendar, to the end") << QStringLiteral("long.ics") << false;
    QTest::newRow("iCalendar, cancelled: the old file stays") << QStringLiteral("long.ics") << true;
}

void TestQueryExport::longExport()
{
    QFETCH(QString, name);
    QFETCH(bool, cancel);
    constexpr int kRows = 2500;
    {
        Database::Batch batch(m_store->db);
        for (int i = 0; i < kRows; ++i)
            InsertPlan(m_store->db, QStringLiteral("提醒%1").arg(i), QString(), QStringLiteral("2024-05-01 09:00:00"),
                       QStringLiteral("2024-05-01 10:00:00"), 1, 0);
        batch.Commit();
    }
    // An earlier file of the same kind; a workbook without the sheet Sheet1 gets no backup.
    if (name.endsWith(QLatin1String(".xls"))) {
        Workbook earlier;
        QString error;
        QVERIFY(earlier.CreateSheet(QStringLiteral("Other"), {QStringLiteral("kept")}, &error));
        QVERIFY(earlier.Write(Path(name), &error));
    } else {
        QVERIFY(WriteBytes(Path(name), "an earlier file"));
    }
    const QByteArray before = ReadBytes(Path(name));
    const auto dialog = OpenAll();

    // A timer of the program's own, like the desk's tick, and the user at the dialog.
    int ticks = 0;
    bool progressShown = false;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        ++ticks;
        if (QProgressDialog *progress = ProgressOf(dialog.get())) {
            progressShown = true;
            if (cancel)
                progress->cancel();
        }
    });
    tick.start(0);
    Export(*dialog, Path(name));
    tick.stop();

    QVERIFY(ticks > 0);
    QVERIFY(progressShown);
    QVERIFY(!ProgressOf(dialog.get()));
    if (cancel) {
        QCOMPARE(m_messages->Texts(), QStringList{});
        QCOMPARE(ReadBytes(Path(name)), before);
    } else {
        QCOMPARE(m_messages->Texts(), QStringList{kExported});
        if (name.endsWith(QLatin1String(".txt")))
            QCOMPARE(ReadBytes(Path(name)).count("\r\n"), kRows + 1);
        else if (name.endsWith(QLatin1String(".ics")))
            QCOMPARE(ReadBytes(Path(name)).count("\r\nBEGIN:VEVENT\r\n"), kRows);
        else
            QCOMPARE(SheetRows(Path(name), QStringLiteral("Sheet1")).size(), kRows + 1);
    }
}

void TestQueryExport::repeatingAsFirstOccurrence_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("rows"); // selected; empty for all
    QTest::addColumn<QString>("message");

    const QString note = QStringLiteral("\n其中2条为重复提醒，仅导出首次");
    QTest::newRow("text file, two of three repeating") << QStringLiteral("r.txt") << QList<int>{} << kExported + note;
    QTest::newRow("workbook, two of three repeating") << QStringLiteral("r.xls") << QList<int>{} << kExported + note;
    QTest::newRow("one repeating row") << QStringLiteral("one.txt") << QList<int>{1}
                                       << kExported + QStringLiteral("\n其中1条为重复提醒，仅导出首次");
    QTest::newRow("only the one-off: no note") << QStringLiteral("plain.xls") << QList<int>{0} << kExported;
}

void TestQueryExport::repeatingAsFirstOccurrence()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, rows);
    QFETCH(QString, message);

    // Listed over 6..12 May 2024, latest first: the one-off, the daily and the weekly reminder,
    // both repeating ones begun in April and shown at Monday 6 May.
    const QStringList weekly = Texts({"周会", "三楼", "2024-04-01 09:00:00", "2024-04-01 10:00:00", "否", "是"});
    const QStringList daily = Texts({"日报", "", "2024-04-30 17:00:00", "2024-04-30 17:30:00", "否", "是"});
    const QStringList oneOff = Texts({"开会", "", "2024-05-08 08:00:00", "2024-05-08 09:00:00", "否", "是"});
    Add(oneOff);
    m_store->store.RefreshPlans([&](PlanWriter &writer) {
        for (const auto &[row, kind] : {std::pair{weekly, RepeatKind::Weekly}, std::pair{daily, RepeatKind::Daily}}) {
            RepeatRule rule;
            rule.kind = kind;
            writer.Insert(row[0], row[1], row[2], row[3], 1, 0, ToStored(rule, *ParseSixNumbers(row[2])));
        }
    });
    auto dialog = std::make_unique<CQuerydlg>(m_store->store, CalendarDate{2024, 5, 6});
    ShowActive(dialog.get());
    Control<QDateEdit>(dialog.get(), CQuerydlg::IDC_RANGE_END)->setDate(QDate(2024, 5, 12));
    QTest::mouseClick(Control<QCheckBox>(dialog.get(), CQuerydlg::IDC_RANGE), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog.get(), CQuerydlg::IDC_SEARCH), Qt::LeftButton);
    auto *list = Control<QTableView>(dialog.get(), CQuerydlg::IDC_LIST);
    QStringList shown;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        shown.append(list->model()->index(row, 1).data().toString() + u' '
                     + list->model()->index(row, 3).data().toString());
    QCOMPARE(shown, Texts({"开会 2024-05-08 08:00:00", "日报 2024-05-06 17:00:00", "周会 2024-05-06 09:00:00"}));

    Export(*dialog, Path(name), rows);
    QCOMPARE(m_messages->Texts(), QStringList{message});
    // Six columns; a repeating reminder as its own row, its first occurrence.
    const Rows all{oneOff, daily, weekly};
    Rows expected;
    for (int row = 0; row < 3; ++row) {
        if (rows.isEmpty() || rows.contains(row))
            expected.append(all[row]);
    }
    if (name.endsWith(QLatin1String(".xls"))) {
        QCOMPARE(SheetRows(Path(name), QStringLiteral("Sheet1")), Rows{kLabels} + expected);
    } else {
        QByteArray bytes = kHeader;
        for (const QStringList &row : expected)
            bytes += EncodeExchangeText(u'"' + row.join(QStringLiteral("\" \"")) + QStringLiteral("\"\r\n"));
        QCOMPARE(ReadBytes(Path(name)), bytes);
    }
}

void TestQueryExport::icsHoldsTheSelectedReminders()
{
    // Listed latest first: 开会, the weekly 周会 with its warning, 不选.
    Add(Texts({"不选", "", "2024-05-01 08:00:00", "2024-05-01 09:00:00", "否", "是"}));
    Add(Texts({"开会", "第一行\n第二行", "2024-05-08 08:00:00", "2024-05-08 09:00:00", "否", "是"}));
    m_store->store.RefreshPlans([&](PlanWriter &writer) {
        RepeatRule rule;
        rule.kind = RepeatKind::Weekly;
        writer.Insert(QStringLiteral("周会"), QStringLiteral("三楼"), QStringLiteral("2024-05-06 09:00:00"),
                      QStringLiteral("2024-05-06 10:00:00"), 1, 0, ToStored(rule, LocalDateTime{2024, 5, 6, 9, 0, 0}), 30);
    });
    const auto dialog = OpenAll();
    const QString path = Path(QStringLiteral("chosen.ics"));
    Export(*dialog, path, {0, 1});

    // The rule is in the file: no note of first occurrences.
    QCOMPARE(m_messages->Texts(), QStringList{kExported});
    const QByteArray bytes = ReadBytes(path);
    QVERIFY(bytes.startsWith("BEGIN:VCALENDAR\r\n"));
    QCOMPARE(bytes.count("\r\nBEGIN:VEVENT\r\n"), 2);
    QVERIFY(bytes.contains("\r\nSUMMARY:开会\r\nDESCRIPTION:第一行\\n第二行\r\n"));
    QVERIFY(bytes.contains("\r\nDTSTART;TZID=Asia/Shanghai:20240508T080000\r\n"));
    QVERIFY(bytes.contains("\r\nSUMMARY:周会\r\n"));
    QVERIFY(bytes.contains("\r\nRRULE:FREQ=WEEKLY\r\n"));
    QVERIFY(bytes.contains("\r\nTRIGGER:-PT30M\r\n"));
    QVERIFY(!bytes.contains("不选"));
    // The identities are kept: a second export carries the same UIDs.
    const auto uids = [](const QByteArray &file) {
        QList<QByteArray> found;
        for (const QByteArray &line : file.split('\n'))
            if (line.startsWith("UID:"))
                found.append(line);
        return found;
    };
    Export(*dialog, Path(QStringLiteral("again.ics")), {0, 1});
    QCOMPARE(uids(ReadBytes(Path(QStringLiteral("again.ics")))), uids(bytes));
    QCOMPARE(uids(bytes).size(), 2);
}

QTEST_MAIN(TestQueryExport)
#include "tst_queryexport.moc"
