#include "browser/cquerydlg.h"
#include "desk/zoravorurav.h"
#include "exchange/exchangefile.h"
#include "exchange/longwork.h"
#include "exchange/textexport.h"
#include "exchange/workbookexport.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "store/planstore.h"
#include "tests/exchange/storedrows.h"
#include "tests/support/dialogcontrols.h"
#include "tests/support/filebytes.h"
#include "tests/support/storewriter.h"
#include "tests/support/suiteguard.h"
#include "tests/support/teststore.h"
#include "workbook/workbook.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressDialog>
#include <QStringEncoder>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

using Rows = QList<QStringList>;

const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");

QString Summary(int imported, int duplicates)
{
    return QStringLiteral("总共导入新提醒%1条(不包括重复或已存在的提醒%2条)").arg(imported).arg(duplicates);
}

// A file to drop: its name in the test's directory and its bytes; a null bytes array makes a
// directory of that name, special one that is no regular file.
struct DroppedFile
{
    QString name;
    QByteArray bytes;
    bool readOnly = false;
    std::optional<SpecialFile> special = std::nullopt;
};
using Files = QList<DroppedFile>;

// A reminder as the export writes it, and as the store's columns read in the table below
// (title, content, begin, end, IsValid, IsWholeDay).
ExchangeRow Row(const QString &title, const QString &begin, const QString &end,
                const QString &content = QString(), bool wholeDay = false, bool valid = true)
{
    return {title, content, begin, end, wholeDay ? kYes : kNo, valid ? kYes : kNo};
}

Rows Stored(const std::vector<ExchangeRow> &rows)
{
    Rows stored;
    for (const ExchangeRow &row : rows)
        stored.append(StoredColumns(row));
    return stored;
}

// What the test's store holds before a drop: one reminder, and one that another program
// wrote with NULL title and content.
const ExchangeRow kWeekly = Row(QStringLiteral("周会"), QStringLiteral("2024-03-15 09:00:00"),
                                QStringLiteral("2024-03-15 10:00:00"), QStringLiteral("三楼会议室"));
const ExchangeRow kUntitled = Row(QString(), QStringLiteral("2024-03-01 08:00:00"),
                                  QStringLiteral("2024-03-01 09:00:00"));

const ExchangeRow kNew1 = Row(QStringLiteral("出差"), QStringLiteral("2024-04-01 08:00:00"),
                              QStringLiteral("2024-04-03 18:00:00"), QStringLiteral("带电脑"));
const ExchangeRow kNew2 = Row(QStringLiteral("体检"), QStringLiteral("2024-04-08 00:00:00"),
                              QStringLiteral("2024-04-08 23:59:59"), QString(), true, false);
const ExchangeRow kNew3 = Row(QStringLiteral("交房租"), QStringLiteral("2024-05-01 09:00:00"),
                              QStringLiteral("2024-05-01 09:30:00"), QStringLiteral("第一行\r\n第二行"));
const ExchangeRow kNew4 = Row(QStringLiteral("it's late"), QStringLiteral("2024-05-02 20:00:00"),
                              QStringLiteral("2024-05-02 21:00:00"), QStringLiteral("C:\\temp 100%"));

QByteArray Text(const std::vector<ExchangeRow> &rows)
{
    return ExportText(rows);
}

// A workbook made by the export, or one of the given sheet and rows.
QByteArray WorkbookBytes(const std::vector<ExchangeRow> &rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xls"));
    return ExportWorkbook(path, rows).Ok() ? ReadBytes(path) : QByteArray();
}

QByteArray WorkbookBytes(const QString &sheet, const Rows &rows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xls"));
    Workbook workbook;
    QString error;
    bool ok = workbook.CreateSheet(sheet, rows.value(0), &error);
    for (qsizetype i = 1; ok && i < rows.size(); ++i)
        ok = workbook.AppendRow(sheet, rows[i], &error);
    return ok && workbook.Write(path, &error) ? ReadBytes(path) : QByteArray();
}

// CXlsSheet's text mode (a name with ".xls" that does not end in it): UTF-16, "Sheet1" between
// the quoted cells.
QByteArray SheetText(const Rows &rows)
{
    QString text;
    for (const QStringList &row : rows)
        text += u'"' + row.join(QStringLiteral("\"Sheet1\"")) + QStringLiteral("\"\r\n");
    return Utf16Le(text);
}

// An iCalendar file of events, each of a UID, a title and the lines of its times.
struct IcsEvent
{
    QString uid;
    QString title;
    QStringList times;
};

QByteArray Ics(const QList<IcsEvent> &events)
{
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Google Inc//Google Calendar 70.9054//EN")};
    for (const IcsEvent &event : events) {
        lines << QStringLiteral("BEGIN:VEVENT") << QStringLiteral("UID:") + event.uid
              << QStringLiteral("SUMMARY:") + event.title << event.times << QStringLiteral("END:VEVENT");
    }
    lines << QStringLiteral("END:VCALENDAR");
    return (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
}

QString Repeat(const QString &piece, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

class TestDropImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void init();
    void cleanup();

    void droppedFiles_data();
    void droppedFiles();
    void dropsRefused_data();
    void dropsRefused();
    void refusedStatement_data();
    void refusedStatement();
    void anotherProgramWritingEndsTheDrop();
    void refusedRowsOfABinaryFileListedShort();
    void longImport_data();
    void longImport();
    void roundTrip();

private:
    void droppedFiles_ics_rows();
    // A desk over a store of its own in the test's directory.
    struct Desk
    {
        explicit Desk(const QString &dir);
        TestStore store;
        Database &db = store.db;
        std::unique_ptr<ZoravoruRav> window;
        int &reloads = store.reloads;
    };
    std::unique_ptr<Desk> StartDesk(const QString &subdir);
    // Writes the files into the test's directory; their paths.
    QStringList Write(const Files &files);
    // Drops the files on the desk as a file manager does, and waits for the summary.
    void Drop(Desk &desk, const QStringList &paths);
    QString Path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Messages::Recorder> m_messages;
    std::unique_ptr<Desk> m_desk;
    std::optional<SuiteGuard> m_pinned;
};

TestDropImport::Desk::Desk(const QString &dir) : store(dir)
{
    DeskEnvironment env;
    env.clock = [] { return *LocalToTime({2024, 3, 15, 10, 0, 0}); };
    env.cursorPos = [] { return QPoint(-500, -500); };
    env.screen = [] { return ScreenAreas{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}; };
    env.programPath = QStringLiteral("/opt/quandel/quandel");
    env.autoStartDir = QDir(dir).filePath(QStringLiteral("autostart"));
    env.trayIcon = false;
    window = std::make_unique<ZoravoruRav>(store.store, dir, env);
    window->Initialise();
    reloads = 0;
}

void TestDropImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<Messages::Recorder>();
    m_desk = StartDesk(QStringLiteral("desk"));
    for (const ExchangeRow &row : {kWeekly, kUntitled})
        InsertPlan(m_desk->db, row.title, row.content, row.beginText, row.endText, 1, 0);
    m_desk->db.Execute(QStringLiteral("update TPlan set Title = NULL, ReminderText = NULL where Title = ''"));
    m_desk->window->Store().Reload();
    m_desk->reloads = 0;
}

void TestDropImport::cleanup()
{
    m_desk.reset();
    m_messages.reset();
    m_dir.reset();
}

std::unique_ptr<TestDropImport::Desk> TestDropImport::StartDesk(const QString &subdir)
{
    QDir(m_dir->path()).mkpath(subdir);
    return std::make_unique<Desk>(m_dir->filePath(subdir));
}

QStringList TestDropImport::Write(const Files &files)
{
    QStringList paths;
    for (const DroppedFile &file : files) {
        const QString path = Path(file.name);
        if (file.special) {
            if (!MakeSpecialFile(path, *file.special))
                qFatal("cannot make %s", qPrintable(path));
        } else if (file.bytes.isNull())
            QDir(m_dir->path()).mkpath(file.name);
        else if (!WriteBytes(path, file.bytes))
            qFatal("cannot write %s", qPrintable(path));
        if (file.readOnly)
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        paths.append(path);
    }
    return paths;
}

void TestDropImport::Drop(Desk &desk, const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    QMimeData data;
    data.setUrls(urls);
    const QPoint inside(desk.window->width() / 2, desk.window->height() / 2);
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(desk.window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(desk.window.get(), &drop);
    QVERIFY(drop.isAccepted());
    const qsizetype before = m_messages->Texts().size();
    QTRY_VERIFY(m_messages->Texts().size() > before
                && m_messages->Texts().last().startsWith(QStringLiteral("总共导入新提醒")));
}

void TestDropImport::droppedFiles_data()
{
    QTest::addColumn<Files>("files");
    // Every message of the drop in order, %DIR% standing for the files' directory. All but the
    // summary at the end are exclamations.
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Rows>("added"); // the rows the store holds after its two, in order
    QTest::addColumn<int>("reloads");

    QTest::newRow("a workbook exported from this store: all duplicates, no reload")
        << Files{{QStringLiteral("export.xls"), WorkbookBytes({kWeekly, kUntitled})}}
        << QStringList{Summary(0, 2)} << Rows{} << 0;
    QTest::newRow("a workbook and a text file of two new rows each: 4 new, one reload")
        << Files{{QStringLiteral("a.xls"), WorkbookBytes({kNew1, kNew2})},
                 {QStringLiteral("b.txt"), Text({kNew3, kNew4})}}
        << QStringList{Summary(4, 0)} << Stored({kNew1, kNew2, kNew3, kNew4}) << 1;
    QTest::newRow("a.txt.xls is a workbook")
        << Files{{QStringLiteral("a.txt.xls"), WorkbookBytes({kNew1})}}
        << QStringList{Summary(1, 0)} << Stored({kNew1}) << 1;
    QTest::newRow("a.xlsx goes to the workbook import, read as UTF-16 text: 文件格式不对")
        << Files{{QStringLiteral("a.xlsx"), Text({kNew1})}}
        << QStringList{QStringLiteral("文件格式不对"), Summary(0, 0)} << Rows{} << 0;
    QTest::newRow("REPORT.XLS goes to the text import: a workbook's bytes are no records")
        << Files{{QStringLiteral("REPORT.XLS"), WorkbookBytes({kNew1})}}
        << QStringList{Summary(0, 0)} << Rows{} << 0;
    QTest::newRow("a file named .xls that is no workbook: its reason")
        << Files{{QStringLiteral("notes.xls"), Text({kNew1})}}
        << QStringList{QStringLiteral("无法读取工作簿“%DIR%/notes.xls”：它不是 Excel 97-2003 工作簿(.xls)"),
                       Summary(0, 0)}
        << Rows{} << 0;
    QTest::newRow("a workbook without Sheet1: skipped without a word")
        << Files{{QStringLiteral("other.xls"), WorkbookBytes(QStringLiteral("Other"), {{QStringLiteral("x")}})}}
        << QStringList{Summary(0, 0)} << Rows{} << 0;
    QTest::newRow("a sheet row of five cells: 第3行数据 有错误, the rows around it stored")
        << Files{{QStringLiteral("rows.xls.txt"),
                  SheetText({ExchangeLabels(), kNew1.Cells(), kNew2.Cells().mid(0, 5), kNew4.Cells()})}}
        << QStringList{QStringLiteral("第3行数据 有错误"), Summary(2, 0)} << Stored({kNew1, kNew4}) << 1;
    QTest::newRow("a text file of the header alone: the summary alone")
        << Files{{QStringLiteral("header.txt"), Text({})}} << QStringList{Summary(0, 0)} << Rows{} << 0;
    QTest::newRow("two equal rows: the first new, the second a duplicate")
        << Files{{QStringLiteral("twice.txt"), Text({kNew1, kNew1})}}
        << QStringList{Summary(1, 1)} << Stored({kNew1}) << 1;
    QTest::newRow("the last record without a line end")
        << Files{{QStringLiteral("open.txt"), Text({kNew1, kNew2}).chopped(2)}}
        << QStringList{Summary(2, 0)} << Stored({kNew1, kNew2}) << 1;
    QTest::newRow("a file ending inside a record's content: 文件错误, the records before stored")
        << Files{{QStringLiteral("cut.txt"), Text({kNew1}) + "\"" + EncodeExchangeText(kNew2.title) + "\" \"ab"}}
        << QStringList{QStringLiteral("文件错误"), Summary(1, 0)} << Stored({kNew1}) << 1;
    const ExchangeRow longest = Row(Repeat(QStringLiteral("长"), 20), QStringLiteral("2024-06-01 08:00:00"),
                                    QStringLiteral("2024-06-01 09:00:00"), Repeat(QStringLiteral("内容"), 100));
    QTest::newRow("a 20-character title and a 200-character content, whole")
        << Files{{QStringLiteral("long.txt"), Text({longest})}, {QStringLiteral("long.xls"), WorkbookBytes({longest})}}
        << QStringList{Summary(1, 1)} << Stored({longest}) << 1;
    // 亅 is 0x81 0x7C: its second byte is the byte of "|", which reads back as a line feed.
    ExchangeRow beyond = Row(QStringLiteral("😀𠀀€"), QStringLiteral("2024-06-02 08:00:00"),
                             QStringLiteral("2024-06-02 09:00:00"), QStringLiteral("亅|鿿"));
    const QByteArray beyondFile = Text({beyond});
    beyond.content = QStringLiteral("亅\n鿿");
    QTest::newRow("characters outside code page 936")
        << Files{{QStringLiteral("beyond.txt"), beyondFile}} << QStringList{Summary(1, 0)}
        << Stored({beyond}) << 1;
    ExchangeRow weeklyElsewhere = kWeekly;
    weeklyElsewhere.beginText = QStringLiteral("2024/3/15 9:00:00");
    weeklyElsewhere.endText = QStringLiteral("2024-3-15 10:0:0");
    ExchangeRow newElsewhere = kNew1;
    newElsewhere.beginText = QStringLiteral("2024/4/1 8:00:00");
    QTest::newRow("dates of other programs in the stored form, for the duplicate test too")
        << Files{{QStringLiteral("other.txt"), Text({weeklyElsewhere, newElsewhere})}}
        << QStringList{Summary(1, 1)} << Stored({kNew1}) << 1;
    ExchangeRow february = kNew2;
    february.beginText = QStringLiteral("2024-02-30 08:00:00");
    ExchangeRow noEnd = kNew3;
    noEnd.endText = QString();
    QTest::newRow("rows with dates that are none: listed in one message, the others stored")
        << Files{{QStringLiteral("dates.txt"), Text({kNew1, february, kNew4})},
                 {QStringLiteral("dates.xls"), WorkbookBytes({noEnd})}}
        << QStringList{QStringLiteral("文件“%DIR%/dates.txt”第3行没有导入：开始时间“2024-02-30 08:00:00”不是有效的日期时间\n"
                                      "文件“%DIR%/dates.xls”第2行没有导入：结束时间“”不是有效的日期时间"),
                       Summary(2, 0)}
        << Stored({kNew1, kNew4}) << 1;
    QTest::newRow("a stored NULL title and content match empty ones")
        << Files{{QStringLiteral("untitled.txt"), Text({kUntitled})}} << QStringList{Summary(0, 1)} << Rows{} << 0;
    QTest::newRow("a read-only file is read")
        << Files{{QStringLiteral("readonly.txt"), Text({kNew1}), true}} << QStringList{Summary(1, 0)}
        << Stored({kNew1}) << 1;
    QTest::newRow("a directory cannot be read: named, the next file read")
        << Files{{QStringLiteral("folder"), QByteArray()}, {QStringLiteral("after.txt"), Text({kWeekly})}}
        << QStringList{QStringLiteral("无法读取文件“%DIR%/folder”：它是一个文件夹，不是文件"), Summary(0, 1)} << Rows{} << 0;
    const QString notRegular = QStringLiteral("它不是普通文件(可能是管道、设备或套接字)");
    QTest::newRow("FIFOs and links to devices: each named, never waited on or read; the others stored")
        << Files{{QStringLiteral("q.txt"), {}, false, SpecialFile::Fifo},
                 {QStringLiteral("zero.txt"), {}, false, SpecialFile::LinkToZero},
                 {QStringLiteral("a.txt"), Text({kNew1})},
                 {QStringLiteral("random.txt"), {}, false, SpecialFile::LinkToRandom},
                 {QStringLiteral("q.xls"), {}, false, SpecialFile::Fifo},
                 {QStringLiteral("zero.xls"), {}, false, SpecialFile::LinkToZero},
                 {QStringLiteral("random.xls"), {}, false, SpecialFile::LinkToRandom},
                 {QStringLiteral("b.xls"), WorkbookBytes({kNew2})}}
        << QStringList{QStringLiteral("无法读取文件“%DIR%/q.txt”：") + notRegular,
                       QStringLiteral("无法读取文件“%DIR%/zero.txt”：") + notRegular,
                       QStringLiteral("无法读取文件“%DIR%/random.txt”：") + notRegular,
                       QStringLiteral("无法读取工作簿“%DIR%/q.xls”：") + notRegular,
                       QStringLiteral("无法读取工作簿“%DIR%/zero.xls”：") + notRegular,
                       QStringLiteral("无法读取工作簿“%DIR%/random.xls”：") + notRegular,
                       Summary(2, 0)}
        << Stored({kNew1, kNew2}) << 1;
    const ExchangeRow quoted = Row(QStringLiteral("他说\"好\""), QStringLiteral("2024-06-03 08:00:00"),
                                   QStringLiteral("2024-06-03 09:00:00"), QStringLiteral("5\"屏幕"));
    const ExchangeRow doubtful = Row(QStringLiteral("t"), QStringLiteral("2024-06-04 08:00:00"),
                                     QStringLiteral("2024-06-04 09:00:00"), QStringLiteral("x\" \"y"));
    QTest::newRow("quotes in a title and a content come back; a row whose fields are in doubt is listed")
        << Files{{QStringLiteral("quotes.txt"), Text({quoted, doubtful, kNew4})}}
        << QStringList{QStringLiteral("文件“%DIR%/quotes.txt”第3行没有导入：标题或内容含有双引号，无法分清各项"),
                       Summary(2, 0)}
        << Stored({quoted, kNew4}) << 1;
    QByteArray euro = Text({Row(QStringLiteral("欧元€"), QStringLiteral("2024-06-05 08:00:00"),
                                QStringLiteral("2024-06-05 09:00:00"))});
    euro.replace("\xA2\xE3", "\x80");
    const QString text = DecodeExchangeText(Text({kNew1}));
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-8, UTF-16 and code page 936's euro: read as written, reminding")
        << Files{{QStringLiteral("utf8.txt"), DecodeExchangeText(Text({kNew3})).toUtf8()},
                 {QStringLiteral("utf16.txt"), QByteArray(utf16.encode(text))},
                 {QStringLiteral("euro.txt"), euro}}
        << QStringList{Summary(3, 0)}
        << Stored({kNew3, kNew1, Row(QStringLiteral("欧元€"), QStringLiteral("2024-06-05 08:00:00"),
                                     QStringLiteral("2024-06-05 09:00:00"))})
        << 1;
    droppedFiles_ics_rows();
}

void TestDropImport::droppedFiles_ics_rows()
{
    const QList<IcsEvent> events{
        {QStringLiteral("a@google.com"), QStringLiteral("项目评审"),
         {QStringLiteral("DTSTART:20240320T010000Z"), QStringLiteral("DTEND:20240320T020000Z")}},
        {QStringLiteral("b@google.com"), QStringLiteral("清明节"),
         {QStringLiteral("DTSTART;VALUE=DATE:20240404"), QStringLiteral("DTEND;VALUE=DATE:20240405")}}};
    const Rows fromIcs{StoredColumns(Row(QStringLiteral("项目评审"), QStringLiteral("2024-03-20 09:00:00"), QStringLiteral("2024-03-20 10:00:00"))),
                       StoredColumns(Row(QStringLiteral("清明节"), QStringLiteral("2024-04-04 00:00:00"), QStringLiteral("2024-04-04 23:59:59"), QString(), true))};
    QTest::newRow("an iCalendar file among a text file: one summary of both")
        << Files{{QStringLiteral("work.ics"), Ics(events)}, {QStringLiteral("b.txt"), Text({kNew3})}}
        << QStringList{Summary(3, 0)} << fromIcs + Stored({kNew3}) << 1;
    QTest::newRow("known by its content, whatever its name; the second drop of it all duplicates")
        << Files{{QStringLiteral("日历.TXT"), Ics(events)}, {QStringLiteral("again.xls"), Ics(events)}}
        << QStringList{Summary(2, 2)} << fromIcs << 1;
    QTest::newRow("events refused: in the one list of rows left out, with file and line")
        << Files{{QStringLiteral("bad.ics"), Ics({{QStringLiteral("x"), QStringLiteral("坏"), {QStringLiteral("DTSTART:20240230T090000")}},
                                                  events.front()})},
                 {QStringLiteral("dates.txt"), Text({kNew1, Row(QStringLiteral("t"), QStringLiteral("2024-02-30 08:00:00"), QStringLiteral("2024-02-30 09:00:00"))})}}
        << QStringList{QStringLiteral("文件“%DIR%/bad.ics”第4行没有导入：开始时间“20240230T090000”不是有效的日期时间\n"
                                      "文件“%DIR%/dates.txt”第3行没有导入：开始时间“2024-02-30 08:00:00”不是有效的日期时间"),
                       Summary(2, 0)}
        << Rows{fromIcs.front()} + Stored({kNew1}) << 1;
}

void TestDropImport::droppedFiles()
{
    QFETCH(Files, files);
    QFETCH(QStringList, messages);
    QFETCH(Rows, added);
    QFETCH(int, reloads);
    const QStringList paths = Write(files);
    Drop(*m_desk, paths);

    messages.replaceInStrings(QStringLiteral("%DIR%"), m_dir->path());
    QCOMPARE(m_messages->Texts(), messages);
    for (qsizetype i = 0; i < messages.size(); ++i)
        QCOMPARE(m_messages->Messages()[size_t(i)].kind,
                 i + 1 < messages.size() ? Messages::Kind::Exclamation : Messages::Kind::Plain);
    QCOMPARE(StoredRows(m_desk->db).mid(2), added);
    QCOMPARE(m_desk->reloads, reloads);
    QCOMPARE(m_desk->window->Plans().Snapshot()->Items().size(), size_t(2 + added.size()));
}

void TestDropImport::dropsRefused_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");

    QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.txt"))} << QString();
    QTest::newRow("text, no address") << QList<QUrl>{} << QStringLiteral("/tmp/a.txt");
}

void TestDropImport::dropsRefused()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    const QPoint inside(m_desk->window->width() / 2, m_desk->window->height() / 2);
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_desk->window.get(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(m_desk->window.get(), &drop);
    QVERIFY(!drop.isAccepted());
    QTest::qWait(10);
    QCOMPARE(m_messages->Texts(), QStringList{});
}

void TestDropImport::refusedStatement_data()
{
    QTest::addColumn<QString>("raise");
    QTest::addColumn<Rows>("kept");

    // The store refuses the insert of the title 坏 as it would a statement it cannot run.
    QTest::newRow("the statement refused: the rows before it stay")
        << QStringLiteral("ABORT") << Stored({kNew1, kNew2, kNew3});
    QTest::newRow("the transaction rolled back by the store: that file's rows are gone, the earlier file's stay")
        << QStringLiteral("ROLLBACK") << Stored({kNew1, kNew2});
}

void TestDropImport::refusedStatement()
{
    QFETCH(QString, raise);
    QFETCH(Rows, kept);
    m_desk->db.Execute(QStringLiteral("create trigger refuse before insert on TPlan when new.Title = '坏' "
                                      "begin select raise(%1, '不能插入这一行'); end").arg(raise));
    const ExchangeRow bad = Row(QStringLiteral("坏"), QStringLiteral("2024-04-09 08:00:00"),
                                QStringLiteral("2024-04-09 09:00:00"));
    const QStringList paths = Write({{QStringLiteral("a.txt"), Text({kNew1, kNew2})},
                                     {QStringLiteral("b.txt"), Text({kNew3, bad, kNew4})},
                                     {QStringLiteral("c.txt"), Text({Row(QStringLiteral("不读"),
                                                                         QStringLiteral("2024-04-10 08:00:00"),
                                                                         QStringLiteral("2024-04-10 09:00:00"))})}});
    Drop(*m_desk, paths);

    // The engine's message, then the summary of what is stored; no later file is read.
    QCOMPARE(m_messages->Texts(), (QStringList{QStringLiteral("不能插入这一行"), Summary(int(kept.size()), 0)}));
    QCOMPARE(StoredRows(m_desk->db).mid(2), kept);
    QCOMPARE(m_desk->reloads, 1);
    QCOMPARE(m_desk->window->Plans().Snapshot()->Items().size(), size_t(2 + kept.size()));
}

void TestDropImport::anotherProgramWritingEndsTheDrop()
{
    // The other program starts writing while the drop tells of its second file.
    const QStringList paths = Write({{QStringLiteral("first.txt"), Text({kNew1, kNew2})},
                                     {QStringLiteral("wrong.xlsx"), Text({kNew3})},
                                     {QStringLiteral("third.txt"), Text({kNew3, kNew4})}});
    std::unique_ptr<StoreWriter> writer;
    const QString store = m_dir->filePath(QStringLiteral("desk/") + kStoreFileName);
    m_messages->SetOnShown([&](const Messages::Shown &shown) {
        if (shown.text == QStringLiteral("文件格式不对"))
            writer = std::make_unique<StoreWriter>(store);
    });
    Drop(*m_desk, paths);
    m_messages->SetOnShown({});

    // Told while the lock is still held; what was stored before stays, is reloaded and counted.
    QVERIFY(writer);
    QCOMPARE(m_messages->Texts(), (QStringList{QStringLiteral("文件格式不对"),
                                               QStringLiteral("另一个程序正在写入提醒数据库，请稍后再试。"),
                                               Summary(2, 0)}));
    QCOMPARE(m_messages->Messages()[1].detail, QStringLiteral("database is locked"));
    QCOMPARE(StoredRows(m_desk->db).mid(2), Stored({kNew1, kNew2}));
    QCOMPARE(m_desk->reloads, 1);
    QCOMPARE(m_desk->window->Plans().Snapshot()->Items().size(), size_t(4));

    // Dropped again once the other program is done: the rest comes in, nothing twice.
    writer->Commit();
    m_messages->Clear();
    Drop(*m_desk, {paths[0], paths[2]});
    QCOMPARE(m_messages->Texts(), QStringList{Summary(2, 2)});
    const Rows stored = StoredRows(m_desk->db).mid(2);
    QCOMPARE(stored.size(), 5);
    QCOMPARE(stored.mid(0, 2), Stored({kNew1, kNew2}));
    QCOMPARE(stored[2].front(), StoreWriter::kTitle);
    QCOMPARE(stored.mid(3), Stored({kNew3, kNew4}));
    QCOMPARE(m_desk->db.Query(QStringLiteral("PRAGMA integrity_check"))[0].Text(0), QStringLiteral("ok"));
}

void TestDropImport::refusedRowsOfABinaryFileListedShort()
{
    // Date fields that hold half a file's worth of bytes, line breaks and control bytes among them.
    QByteArray junk;
    for (int i = 0; i < 4000; ++i)
        junk += char(0x20 + (i * 7) % 90) + QByteArray(i % 50 == 0 ? "\r\n\x01" : "");
    junk.replace('"', 'q');
    QByteArray bytes = "header\r\n";
    for (int row = 0; row < 30; ++row)
        bytes += "\"t\" \"c\" \"" + junk + "\" \"" + junk + "\" \"否\" \"是\"\r\n";
    const QStringList paths = Write({{QStringLiteral("binary.txt"), bytes}});
    Drop(*m_desk, paths);

    QCOMPARE(m_messages->Texts().size(), 2);
    const QStringList lines = m_messages->Texts().front().split(u'\n');
    // 20 rows named, the rest counted.
    QCOMPARE(lines.size(), 21);
    QCOMPARE(lines.last(), QStringLiteral("……另有10行没有导入"));
    for (const QString &line : lines.first(20)) {
        QVERIFY2(line.startsWith(QStringLiteral("文件“")) && line.contains(QStringLiteral("binary.txt”第")),
                 qPrintable(line));
        QVERIFY2(line.endsWith(QStringLiteral("”不是有效的日期时间")), qPrintable(line));
        QVERIFY2(line.size() < 150, qPrintable(line));
        QVERIFY(!line.contains(u'\r') && !line.contains(QChar(1)));
    }
    QCOMPARE(m_messages->Texts().back(), Summary(0, 0));
}

void TestDropImport::longImport_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("ics");
    QTest::newRow("to the end") << false << false;
    QTest::newRow("cancelled: what is stored stays") << true << false;
    QTest::newRow("an iCalendar file to the end") << false << true;
    QTest::newRow("an iCalendar file cancelled") << true << true;
}

void TestDropImport::longImport()
{
    QFETCH(bool, cancel);
    QFETCH(bool, ics);
    constexpr int kRows = 2500;
    std::vector<ExchangeRow> rows;
    QList<IcsEvent> events;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(Row(QStringLiteral("提醒%1").arg(i), QStringLiteral("2024-06-01 08:00:00"),
                           QStringLiteral("2024-06-01 09:00:00")));
        events.append({QStringLiteral("%1@many").arg(i), rows.back().title,
                       {QStringLiteral("DTSTART:20240601T080000"), QStringLiteral("DTEND:20240601T090000")}});
    }
    const QStringList paths = Write({{QStringLiteral("many.txt"), ics ? Ics(events) : Text(rows)},
                                     {QStringLiteral("next.txt"), Text({kNew1})}});

    // A timer of the program's own, like the tick, and the user at the progress dialog; a
    // second drop meanwhile is refused.
    int ticks = 0;
    bool progressShown = false;
    bool secondDropRefused = false;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] {
        auto *progress = m_desk->window->findChild<QProgressDialog *>();
        if (!progress)
            return;
        ++ticks;
        progressShown = true;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(paths.back())});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_desk->window.get(), &enter);
        secondDropRefused = !enter.isAccepted();
        if (cancel)
            progress->cancel();
    });
    tick.start(0);
    Drop(*m_desk, paths);
    tick.stop();

    QVERIFY(progressShown);
    QVERIFY(ticks > 0);
    QVERIFY(secondDropRefused);
    QVERIFY(!m_desk->window->findChild<QProgressDialog *>());
    const Rows stored = StoredRows(m_desk->db).mid(2);
    if (cancel) {
        // Stopped after the first slice; the next file is not read.
        QCOMPARE(stored.size(), LongWork::kSliceRows);
        QCOMPARE(m_messages->Texts(), QStringList{Summary(int(LongWork::kSliceRows), 0)});
    } else {
        QCOMPARE(stored.size(), kRows + 1);
        QCOMPARE(m_messages->Texts(), QStringList{Summary(kRows + 1, 0)});
    }
    QCOMPARE(stored.front(), StoredColumns(rows.front()));
    QCOMPARE(m_desk->reloads, 1);
}

void TestDropImport::roundTrip()
{
    // Every kind of text a reminder holds, through the query dialog's export of everything.
    const std::vector<ExchangeRow> rows = {
        kNew1, kNew2, kNew3, kNew4,
        Row(Repeat(QStringLiteral("长"), 20), QStringLiteral("2024-06-01 08:00:00"),
            QStringLiteral("2024-06-01 09:00:00"), Repeat(QStringLiteral("内容"), 100)),
        Row(QStringLiteral("😀𠀀€亅"), QStringLiteral("2024-06-02 08:00:00"), QStringLiteral("2024-06-02 09:00:00"),
            QStringLiteral("a\nb\r\nc")),
        Row(QStringLiteral("停了"), QStringLiteral("1900-01-01 00:00:00"), QStringLiteral("3000-12-31 23:59:59"),
            QString(), true, false),
    };
    for (const ExchangeRow &row : rows)
        InsertPlan(m_desk->db, row.title, row.content, row.beginText, row.endText,
                   FlagOfWord(row.remindingWord), FlagOfWord(row.wholeDayWord));
    const Rows everything = StoredRows(m_desk->db);
    {
        CQuerydlg dialog(m_desk->window->Store(), CalendarDate{2024, 3, 15}, m_desk->window.get());
        ShowActive(&dialog);
        QTest::mouseClick(Control<QPushButton>(&dialog, CQuerydlg::IDC_SEARCH), Qt::LeftButton);
        QTest::mouseClick(Control<QCheckBox>(&dialog, CQuerydlg::IDC_SELECT_ALL), Qt::LeftButton);
        for (const QString &name : {QStringLiteral("all.txt"), QStringLiteral("all.xls")}) {
            dialog.SetFileChooser([this, name](QWidget *) { return Path(name); });
            QTest::mouseClick(Control<QPushButton>(&dialog, CQuerydlg::IDC_EXPORT), Qt::LeftButton);
        }
    }
    QCOMPARE(m_messages->Texts(), (QStringList{QStringLiteral("导出成功"), QStringLiteral("导出成功")}));
    m_messages->Clear();

    const auto sorted = [](Rows rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const int count = int(everything.size());
    for (const QString &name : {QStringLiteral("all.txt"), QStringLiteral("all.xls")}) {
        auto fresh = StartDesk(name + QStringLiteral(".desk"));
        Drop(*fresh, {Path(name)});
        QCOMPARE(sorted(StoredRows(fresh->db)), sorted(everything));
        QCOMPARE(fresh->window->Plans().Snapshot()->Items().size(), size_t(count));
        // Dropped again, every row is there already.
        Drop(*fresh, {Path(name)});
        QCOMPARE(sorted(StoredRows(fresh->db)), sorted(everything));
        QCOMPARE(m_messages->Texts(), (QStringList{Summary(count, 0), Summary(0, count)}));
        QCOMPARE(fresh->reloads, 1);
        m_messages->Clear();
    }
    // Into the store they came from: nothing new.
    Drop(*m_desk, {Path(QStringLiteral("all.txt")), Path(QStringLiteral("all.xls"))});
    QCOMPARE(m_messages->Texts(), QStringList{Summary(0, 2 * count)});
}

QTEST_MAIN(TestDropImport)
#include "tst_dropimport.moc"
