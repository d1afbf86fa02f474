#include "exchange/exchangefile.h"
#include "exchange/exportreport.h"
#include "exchange/textexport.h"
#include "exchange/textimport.h"
#include "platform/regularfile.h"
#include "store/timevalue.h"
#include "tests/support/filebytes.h"
#include "tests/support/suiteguard.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

namespace {

// The header line in code page 936, as a Chinese Windows system writes it (bytes from iconv).
const QByteArray kHeader = QByteArrayLiteral(
    "\"\xB1\xEA\xCC\xE2\" \"\xC4\xDA\xC8\xDD\" \"\xBF\xAA\xCA\xBC\xCA\xB1\xBC\xE4\" "
    "\"\xBD\xE1\xCA\xF8\xCA\xB1\xBC\xE4\" \"\xC8\xAB\xCC\xEC\" \"\xCC\xE1\xD0\xD1\"\r\n");

const QString kBegin = QStringLiteral("2014-10-28 08:00:00");
const QString kEnd = QStringLiteral("2014-10-28 09:00:00");

ExchangeRow Row(const QString &title, const QString &content)
{
    return {title, content, kBegin, kEnd, kNoWord, kYesWord};
}

// A record line of the file: the six fields in GB18030, quoted, one space apart.
QByteArray Line(const QString &title, const QString &content)
{
    return EncodeExchangeText(QStringLiteral("\"%1\" \"%2\" \"%3\" \"%4\" \"否\" \"是\"")
                                  .arg(title, content, kBegin, kEnd));
}

// The line number and the six texts of a record.
using Expected = QList<QStringList>;

QStringList Cells(std::initializer_list<const char16_t *> cells)
{
    QStringList list;
    for (const char16_t *cell : cells)
        list.append(QString::fromUtf16(cell));
    return list;
}

QStringList Flat(qint32 line, const ExchangeRow &row)
{
    return QStringList{QString::number(line)} + row.Cells();
}

QStringList Flat(const ExchangeRecord &record)
{
    return Flat(record.line, record.row);
}

bool IsValidText(const QString &text)
{
    return QStringView(text).isValidUtf16();
}

// The text in the given encoding, with its byte-order mark when asked.
QByteArray Encoded(const QString &text, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

} // namespace

Q_DECLARE_METATYPE(DetectedEncoding)
class TestTextExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pinned.emplace("Asia/Shanghai", "C.UTF-8"); }
    void cleanupTestCase() { m_pinned.reset(); }
    void exportTwoRowsToFile();
    void exportFileNamesQuotedRows_data();
    void exportFileNamesQuotedRows();
    void exportKeepsRowOnOneLine_data();
    void exportKeepsRowOnOneLine();
    void repeatingNote_data();
    void repeatingNote();
    void codePage_data();
    void codePage();
    void euroOfCodePage936_data();
    void euroOfCodePage936();
    void encoding_data();
    void encoding();
    void readEncodings_data();
    void readEncodings();
    void read_data();
    void read();
    void quotesInTexts_data();
    void quotesInTexts();
    void readRandomBytes();
    void readFile_data();
    void readFile();
    void readFileBeyondTheLimit();
    void readFileWithoutPermission();
    void roundTrip();
    void formatOfPath_data();
    void formatOfPath();

private:
    std::optional<SuiteGuard> m_pinned;
    QTemporaryDir m_dir;
};

void TestTextExchange::exportTwoRowsToFile()
{
    const std::vector<ExchangeRow> rows = {
        {QStringLiteral("开会"), QStringLiteral("Room 3"), kBegin, kEnd, kNoWord, kYesWord},
        {QStringLiteral("a\"b"), QString(), QStringLiteral("2015-01-01 00:00:00"),
         QStringLiteral("2015-01-01 23:59:59"), kYesWord, kNoWord},
    };
    const QByteArray expected = kHeader
        + "\"\xBF\xAA\xBB\xE1\" \"Room 3\" \"2014-10-28 08:00:00\" \"2014-10-28 09:00:00\" \"\xB7\xF1\" \"\xCA\xC7\"\r\n"
          "\"a\"b\" \"\" \"2015-01-01 00:00:00\" \"2015-01-01 23:59:59\" \"\xCA\xC7\" \"\xB7\xF1\"\r\n";
    QCOMPARE(kHeader.size(), 49 + 2);
    QCOMPARE(ExportText(rows), expected);

    const QString path = m_dir.filePath(QStringLiteral("two.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(WriteExportText(file, rows));
    }
    const QByteArray written = ReadBytes(path);
    QCOMPARE(written, expected);
    QCOMPARE(written.count("\r\n"), 3);
}

void TestTextExchange::exportFileNamesQuotedRows_data()
{
    QTest::addColumn<std::vector<ExchangeRow>>("rows");
    QTest::addColumn<QString>("message");

    const QString note = QStringLiteral("导出成功\n其中%1条提醒的文字含有双引号(\")。文本文件中每段文字的两边也是双引号，"
                                        "读回时分不清，这些提醒会读错：\n");
    const QString advice = QStringLiteral("要完整保存它们，请把它们导出为Excel文件(*.xls)。");
    QTest::newRow("no quote: the word of success alone")
        << std::vector<ExchangeRow>{Row(QStringLiteral("开会"), QStringLiteral("it's | 第一行\r\n第二行"))}
        << QStringLiteral("导出成功");
    QTest::newRow("quotes in a title, a content of two lines and a word")
        << std::vector<ExchangeRow>{Row(QStringLiteral("a\"b"), {}), Row(QStringLiteral("plain"), {}),
                                    Row(QStringLiteral("第一行\n第二行"), QStringLiteral("说\"好\"")),
                                    {QString(), {}, kBegin, kEnd, QStringLiteral("\""), kYesWord}}
        << note.arg(3)
               + QStringLiteral("    “a\"b” 2014-10-28 08:00:00\n    “第一行 第二行” 2014-10-28 08:00:00\n"
                                "    (无标题) 2014-10-28 08:00:00\n")
               + advice;
    std::vector<ExchangeRow> twelve;
    QString listed;
    for (int i = 1; i <= 12; ++i) {
        twelve.push_back(Row(QStringLiteral("第%1条").arg(i), QStringLiteral("\"")));
        if (i <= 10)
            listed += QStringLiteral("    “第%1条” 2014-10-28 08:00:00\n").arg(i);
    }
    QTest::newRow("twelve: ten named, two more") << twelve << note.arg(12) + listed + QStringLiteral("    ……另有2条\n") + advice;
}

// The file holds the rows as the layout writes them, quotes as they stand; the message of
// success says which rows a reader cannot take back and what holds them.
void TestTextExchange::exportFileNamesQuotedRows()
{
    QFETCH(std::vector<ExchangeRow>, rows);
    QFETCH(QString, message);
    const QString path = m_dir.filePath(QStringLiteral("quoted.txt"));
    QVERIFY(WriteBytes(path, "an earlier file, longer than the new one may be........................................"));
    const TextExport result = ExportTextFile(path, rows);
    QCOMPARE(int(result.outcome), int(TextExport::Outcome::Written));
    QCOMPARE(result.message, message);
    QCOMPARE(ReadBytes(path), ExportText(rows));
}

void TestTextExchange::exportKeepsRowOnOneLine_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QByteArray>("fields"); // the title's and the content's field as written

    QTest::newRow("content of two lines: CR and | between them")
        << QStringLiteral("t") << QStringLiteral("第一行\r\n第二行")
        << QByteArray("\"t\" \"\xB5\xDA\xD2\xBB\xD0\xD0\r|\xB5\xDA\xB6\xFE\xD0\xD0\"");
    QTest::newRow("bare line feeds in title and content")
        << QStringLiteral("a\nb") << QStringLiteral("\n\n") << QByteArray("\"a|b\" \"||\"");
    QTest::newRow("a lone carriage return stays") << QStringLiteral("a\rb") << QStringLiteral("c\r")
                                                  << QByteArray("\"a\rb\" \"c\r\"");
}

void TestTextExchange::exportKeepsRowOnOneLine()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QByteArray, fields);
    const QByteArray line = ExportTextLine(Row(title, content));
    QVERIFY2(line.startsWith(fields + ' '), line.constData());
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith("\"\r\n"));
}

void TestTextExchange::repeatingNote_data()
{
    QTest::addColumn<QString>("success");
    QTest::addColumn<int>("repeating");
    QTest::addColumn<QString>("message");

    const QString quoted = QStringLiteral("\n其中1条提醒的文字含有双引号(\")。……");
    QTest::newRow("no repeating row: the message as it was") << "导出成功" << 0 << "导出成功";
    QTest::newRow("one repeating row") << "导出成功" << 1 << "导出成功\n其中1条为重复提醒，仅导出首次";
    QTest::newRow("12 repeating rows") << "导出成功" << 12 << "导出成功\n其中12条为重复提醒，仅导出首次";
    QTest::newRow("on the line after 导出成功, before the quoted rows")
        << QStringLiteral("导出成功") + quoted << 2
        << QStringLiteral("导出成功\n其中2条为重复提醒，仅导出首次") + quoted;
    QTest::newRow("quoted rows, no repeating row") << QStringLiteral("导出成功") + quoted << 0
                                                  << QStringLiteral("导出成功") + quoted;
}

void TestTextExchange::repeatingNote()
{
    QFETCH(QString, success);
    QFETCH(int, repeating);
    QFETCH(QString, message);
    QCOMPARE(WithRepeatingNote(success, repeating), message);
}

void TestTextExchange::codePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // GB18030 from iconv

    QTest::newRow("Chinese of code page 936: its two bytes") << QStringLiteral("会议") << QByteArray("\xBB\xE1\xD2\xE9");
    QTest::newRow("emoji, outside code page 936") << QStringLiteral("😀") << QByteArray("\x94\x39\xFC\x36");
    QTest::newRow("CJK Extension B, outside code page 936") << QStringLiteral("𠀀") << QByteArray("\x95\x32\x82\x36");
    QTest::newRow("euro sign") << QStringLiteral("€") << QByteArray("\xA2\xE3");
    QTest::newRow("second byte is the byte of |") << QStringLiteral("亅") << QByteArray("\x81\x7C");
    QTest::newRow("ASCII as it stands") << QStringLiteral("a \"|\r") << QByteArray("a \"|\r");
}

void TestTextExchange::codePage()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(EncodeExchangeText(text), bytes);
    QCOMPARE(DecodeExchangeText(bytes), text);

    // Through a whole file: every field comes back.
    const ExchangeRow row{text, text + text, kBegin, kEnd, text, text};
    const TextImport read = ReadTextImport(ExportText({row}));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.records.size(), size_t(1));
    if (!text.contains(u'|') && !text.contains(u'"'))
        QCOMPARE(read.records[0].row, row);
}

void TestTextExchange::euroOfCodePage936_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("0x80 alone: the euro sign of code page 936") << QByteArray("\x80") << QStringLiteral("€");
    QTest::newRow("0x80 between ASCII") << QByteArray("a\x80" "b") << QStringLiteral("a€b");
    QTest::newRow("0x80 twice") << QByteArray("\x80\x80") << QStringLiteral("€€");
    QTest::newRow("0x80 after a two-byte character") << QByteArray("\xBB\xE1\x80") << QStringLiteral("会€");
    QTest::newRow("0x80 after a four-byte character") << QByteArray("\x94\x39\xFC\x36\x80") << QStringLiteral("😀€");
    QTest::newRow("0x80 as a second byte belongs to its character") << QByteArray("\x81\x80") << QStringLiteral("亐");
    QTest::newRow("0x80 after a lead byte that starts no character")
        << QByteArray("\x81\x30\x80") << QStringLiteral("\uFFFD0€");
    QTest::newRow("GB18030's own euro") << QByteArray("\xA2\xE3") << QStringLiteral("€");
}

void TestTextExchange::euroOfCodePage936()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeExchangeText(bytes), text);
    // The export writes GB18030's bytes, which read back as the same text.
    QCOMPARE(DecodeExchangeText(EncodeExchangeText(text)), text);
}

void TestTextExchange::encoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DetectedEncoding>("expected");

    const DetectedEncoding gb{TextEncoding::Gb18030, 0};
    const DetectedEncoding utf8{TextEncoding::Utf8, 0};
    const QByteArray chineseUtf8 = QStringLiteral("\"开会\" \"是\"").toUtf8();

    QTest::newRow("empty: GB18030") << QByteArray() << gb;
    QTest::newRow("ASCII alone: GB18030, which reads it the same") << QByteArray("\"a\" \"2024-01-01 08:00:00\"\r\n") << gb;
    QTest::newRow("the export's header line") << kHeader << gb;
    QTest::newRow("是 in GB18030 is no UTF-8") << QByteArray("\"\xCA\xC7\"") << gb;
    QTest::newRow("否 in GB18030 is no UTF-8") << QByteArray("\"\xB7\xF1\"") << gb;
    QTest::newRow("code page 936's euro 0x80 is no UTF-8") << QByteArray("5\x80") << gb;
    // The boundary: 末 is C4 A9 in GB18030, which is also the UTF-8 of U+0129.
    QTest::newRow("a GB18030 character that is also UTF-8, alone: UTF-8") << QByteArray("\"\xC4\xA9\"") << utf8;
    QTest::newRow("the same with 是 after it: GB18030") << QByteArray("\"\xC4\xA9\" \"\xCA\xC7\"") << gb;
    QTest::newRow("Chinese in UTF-8") << chineseUtf8 << utf8;
    QTest::newRow("UTF-8 cut short inside its last character") << chineseUtf8.chopped(4) + "\xE6\x98" << utf8;
    QTest::newRow("UTF-8 cut short before more bytes: GB18030") << QByteArray("\xE6\x98" "a") << gb;
    QTest::newRow("four-byte UTF-8 (emoji)") << QByteArray("\xF0\x9F\x98\x80") << utf8;
    QTest::newRow("overlong form: GB18030") << QByteArray("\xC0\xA2") << gb;
    QTest::newRow("overlong three-byte form: GB18030") << QByteArray("\xE0\x80\xA2") << gb;
    QTest::newRow("a surrogate in UTF-8's form: GB18030") << QByteArray("\xED\xA0\x80") << gb;
    QTest::newRow("beyond U+10FFFF: GB18030") << QByteArray("\xF4\x90\x80\x80") << gb;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") + chineseUtf8 << DetectedEncoding{TextEncoding::Utf8, 3};
    QTest::newRow("UTF-8 mark before ASCII") << QByteArray("\xEF\xBB\xBF" "a") << DetectedEncoding{TextEncoding::Utf8, 3};
    QTest::newRow("UTF-8 mark decides over malformed bytes") << QByteArray("\xEF\xBB\xBF\xCA\xC7") << DetectedEncoding{TextEncoding::Utf8, 3};
    QTest::newRow("UTF-16 little-endian mark") << QByteArray("\xFF\xFE\"\x00", 4) << DetectedEncoding{TextEncoding::Utf16Le, 2};
    QTest::newRow("UTF-16 big-endian mark") << QByteArray("\xFE\xFF\x00\"", 4) << DetectedEncoding{TextEncoding::Utf16Be, 2};
    QTest::newRow("FE alone is a GB18030 lead byte") << QByteArray("\xFE\xA1") << gb;
}

void TestTextExchange::encoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DetectedEncoding, expected);
    const DetectedEncoding got = DetectTextEncoding(bytes);
    QCOMPARE(int(got.encoding), int(expected.encoding));
    QCOMPARE(got.markSize, expected.markSize);
}

void TestTextExchange::readEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");

    // The export's file as other programs save the same text.
    const QString text = DecodeExchangeText(ExportText({Row(QStringLiteral("UTF8标题"), QStringLiteral("第一行\r|€😀")),
                                                        Row(QStringLiteral("a"), QStringLiteral("b"))}));
    QTest::newRow("UTF-8, as Linux editors and today's Notepad save")
        << Encoded(text, QStringConverter::Utf8, false) << int(TextEncoding::Utf8);
    QTest::newRow("UTF-8 with mark, as Notepad saved before")
        << Encoded(text, QStringConverter::Utf8, true) << int(TextEncoding::Utf8);
    QTest::newRow("UTF-16 little-endian with mark, Notepad's Unicode")
        << Encoded(text, QStringConverter::Utf16LE, true) << int(TextEncoding::Utf16Le);
    QTest::newRow("UTF-16 big-endian with mark") << Encoded(text, QStringConverter::Utf16BE, true) << int(TextEncoding::Utf16Be);
    QByteArray windows = ExportText({Row(QStringLiteral("UTF8标题"), QStringLiteral("第一行\r|€😀")),
                                     Row(QStringLiteral("a"), QStringLiteral("b"))});
    windows.replace("\xA2\xE3", "\x80");
    QTest::newRow("GB18030 with code page 936's euro") << windows << int(TextEncoding::Gb18030);
}

void TestTextExchange::readEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    const TextImport read = ReadTextImport(bytes);
    QCOMPARE(int(read.encoding), encoding);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.records.size(), size_t(2));
    QCOMPARE(read.records[0], (ExchangeRecord{2, Row(QStringLiteral("UTF8标题"), QStringLiteral("第一行\r\n€😀"))}));
    QCOMPARE(read.records[1], (ExchangeRecord{3, Row(QStringLiteral("a"), QStringLiteral("b"))}));
    // The words decode, so the reminders come in reminding.
    QCOMPARE(FlagOfWord(read.records[0].row.remindingWord), 1);
}

void TestTextExchange::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Expected>("records");
    QTest::addColumn<int>("errorLine"); // 0: no error

    const QString title20 = QString(20, QChar(u'题'));
    const QString content200 = QString(200, QChar(u'容'));
    const QByteArray record = Line(QStringLiteral("开会"), QStringLiteral("三楼"));
    const QStringList flat = Flat(2, Row(QStringLiteral("开会"), QStringLiteral("三楼")));

    QTest::newRow("empty file") << QByteArray() << Expected{} << 0;
    QTest::newRow("header only") << kHeader << Expected{} << 0;
    QTest::newRow("header without line end") << kHeader.chopped(2) << Expected{} << 0;
    QTest::newRow("the header line is not looked at")
        << QByteArray("\"x\" \"y\" \"z\" \"1\" \"2\" \"3\"\n") + record << Expected{flat} << 0;
    QTest::newRow("two equal rows") << kHeader + record + "\r\n" + record + "\r\n"
                                    << Expected{flat, Flat(3, Row(QStringLiteral("开会"), QStringLiteral("三楼")))} << 0;
    QTest::newRow("last record without line end") << kHeader + record << Expected{flat} << 0;
    QTest::newRow("ends after the opening quote of the content")
        << kHeader + record + "\r\n\"t\" \"" << Expected{flat} << 3;
    QTest::newRow("ends inside the title") << kHeader + "\"t" << Expected{} << 2;
    QTest::newRow("ends before the opening quote of the reminding word")
        << kHeader + "\"a\" \"b\" \"c\" \"d\" \"e\" " << Expected{} << 2;
    QTest::newRow("ends after the last closing quote") << kHeader + "\"a\" \"b\" \"c\" \"d\" \"e\" \"f\""
                                                       << Expected{Cells({u"2", u"a", u"b", u"c", u"d", u"e", u"f"})} << 0;
    QTest::newRow("20-character title and 200-character content, longer than 31 and 255 bytes")
        << kHeader + Line(title20, content200) + "\r\n" << Expected{Flat(2, Row(title20, content200))} << 0;
    QTest::newRow("a character whose second byte is the byte of | stays")
        << kHeader + Line(QStringLiteral("亅"), QStringLiteral("a亅b")) << Expected{Flat(2, Row(QStringLiteral("亅"), QStringLiteral("a亅b")))} << 0;
    QTest::newRow("| in title and content reads as a line feed, CR before it stays")
        << kHeader + "\"a|b\" \"c\r|d\" \"x|y\" \"e\" \"f\" \"g\"\r\n"
        << Expected{Cells({u"2", u"a\nb", u"c\r\nd", u"x|y", u"e", u"f", u"g"})} << 0;
    QTest::newRow("a lone CR stays") << kHeader + "\"a\rb\" \"\r\" \"c\" \"d\" \"e\" \"f\"\r\n"
                                     << Expected{Cells({u"2", u"a\rb", u"\r", u"c", u"d", u"e", u"f"})} << 0;
    QTest::newRow("CR LF inside a field reads as LF, as in text mode")
        << kHeader + "\"a\r\nb\" \"c\" \"d\" \"e\" \"f\" \"g\"\r\n\"h\" \"i\" \"j\" \"k\" \"l\" \"m\""
        << Expected{Cells({u"2", u"a\nb", u"c", u"d", u"e", u"f", u"g"}), Cells({u"4", u"h", u"i", u"j", u"k", u"l", u"m"})} << 0;
    QTest::newRow("empty fields") << kHeader + "\"\" \"\" \"\" \"\" \"\" \"\"" << Expected{Cells({u"2", u"", u"", u"", u"", u"", u""})} << 0;
    QTest::newRow("bytes outside the quotes are skipped")
        << kHeader + "x \"a\",,\"b\"\t\"c\"  \"d\"z\"e\" \"f\" \"g\" tail\r\n"
        << Expected{Cells({u"2", u"a", u"b", u"c", u"d", u"e", u"f"})} << 0;
    QTest::newRow("lines without a quote are skipped")
        << kHeader + "\r\n\n   \r\n" + record << Expected{Flat(5, Row(QStringLiteral("开会"), QStringLiteral("三楼")))} << 0;
    QTest::newRow("fields go on on the next line")
        << kHeader + "\"a\" \"b\" \"c\"\r\n\"d\" \"e\" \"f\"\r\n" + record
        << Expected{Cells({u"2", u"a", u"b", u"c", u"d", u"e", u"f"}), Flat(4, Row(QStringLiteral("开会"), QStringLiteral("三楼")))} << 0;
    QTest::newRow("bytes that are no character read as U+FFFD")
        << kHeader + "\"\x81\" \"a\xFF\" \"\x81\x30\" \"d\" \"e\" \"f\""
        << Expected{Cells({u"2", u"\uFFFD", u"a\uFFFD", u"\uFFFD0", u"d", u"e", u"f"})} << 0;
}

void TestTextExchange::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Expected, records);
    QFETCH(int, errorLine);

    const TextImport read = ReadTextImport(bytes);
    Expected got;
    for (const ExchangeRecord &r : read.records)
        got.append(Flat(r));
    QCOMPARE(got, records);
    QCOMPARE(read.error, errorLine ? kTextFileError : QString());
    QCOMPARE(read.errorLine, errorLine);
}

void TestTextExchange::quotesInTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Expected>("records");
    QTest::addColumn<QList<int>>("refused"); // their lines

    const auto exported = [](const QString &title, const QString &content) {
        return ExportText({Row(title, content), Row(QStringLiteral("后"), QStringLiteral("一行"))});
    };
    const auto rows = [](const QString &title, const QString &content) {
        return Expected{Flat(2, Row(title, content)), Flat(3, Row(QStringLiteral("后"), QStringLiteral("一行")))};
    };
    const Expected after{Flat(3, Row(QStringLiteral("后"), QStringLiteral("一行")))};

    QTest::newRow("quotes around a word of the title") << exported(QStringLiteral("他说\"你好\""), QStringLiteral("c"))
                                                       << rows(QStringLiteral("他说\"你好\""), QStringLiteral("c")) << QList<int>{};
    QTest::newRow("one quote in the content") << exported(QStringLiteral("t"), QStringLiteral("5\"屏幕"))
                                              << rows(QStringLiteral("t"), QStringLiteral("5\"屏幕")) << QList<int>{};
    QTest::newRow("the title ends and the content starts with a quote")
        << exported(QStringLiteral("a\""), QStringLiteral("\"b")) << rows(QStringLiteral("a\""), QStringLiteral("\"b")) << QList<int>{};
    QTest::newRow("a title of one quote, no content") << exported(QStringLiteral("\""), QString())
                                                      << rows(QStringLiteral("\""), QString()) << QList<int>{};
    QTest::newRow("quotes and line feeds") << exported(QStringLiteral("\"a\"\nb"), QStringLiteral("x\r\n\"y"))
                                           << rows(QStringLiteral("\"a\"\nb"), QStringLiteral("x\r\n\"y")) << QList<int>{};
    QTest::newRow("quote, space, quote in the content: the break is in doubt")
        << exported(QStringLiteral("t"), QStringLiteral("x\" \"y")) << after << QList<int>{2};
    QTest::newRow("a title ending in quote and space: the break is in doubt")
        << exported(QStringLiteral("a\" "), QStringLiteral("b")) << after << QList<int>{2};
    QTest::newRow("a title that holds six fields itself: both readings anchored, in doubt")
        << exported(QStringLiteral("x\"-\"y\"-\"2024-01-01 08:00:00\"-\"2024-01-01 09:00:00\"-\"是\"-\"否"), QStringLiteral("z"))
        << after << QList<int>{2};
    QTest::newRow("other programs' dates anchor too")
        << kHeader + EncodeExchangeText(QStringLiteral("\"a\"b\" \"c\" \"2014/10/28 8:00:00\" \"2014-10-28 9:0:0\" \"否\" \"是\"\n"))
        << Expected{Cells({u"2", u"a\"b", u"c", u"2014/10/28 8:00:00", u"2014-10-28 9:0:0", u"否", u"是"})} << QList<int>{};
    QTest::newRow("blanks after the last quote")
        << kHeader + EncodeExchangeText(QStringLiteral("\"a\"b\" \"c\" \"%1\" \"%2\" \"否\" \"是\" \t\r\r\n").arg(kBegin, kEnd))
        << Expected{Flat(2, Row(QStringLiteral("a\"b"), QStringLiteral("c")))} << QList<int>{};
    QTest::newRow("in UTF-8")
        << (QStringLiteral("标题\n\"他说\"好\"\" \"c\" \"%1\" \"%2\" \"否\" \"是\"").arg(kBegin, kEnd)).toUtf8()
        << Expected{Flat(2, Row(QStringLiteral("他说\"好\""), QStringLiteral("c")))} << QList<int>{};
    // Without the anchors at the end, the reading from the start stands, as before.
    QTest::newRow("a seventh field: the first six")
        << kHeader + EncodeExchangeText(QStringLiteral("\"t\" \"c\" \"%1\" \"%2\" \"否\" \"是\" \"备注\"\r\n").arg(kBegin, kEnd))
        << Expected{Flat(2, Row(QStringLiteral("t"), QStringLiteral("c")))} << QList<int>{};
    QTest::newRow("two fields apart from the export's single space: from the start")
        << kHeader + EncodeExchangeText(QStringLiteral("\"a\"b\" \"c\" \"%1\"  \"%2\" \"否\" \"是\"\r\n").arg(kBegin, kEnd))
        << Expected{Cells({u"2", u"a", u" ", u" ", u"  ", u" ", u" "})} << QList<int>{};
    QTest::newRow("fields on two lines, a quote after them: from the start")
        << kHeader + "\"a\" \"b\" \"c\"\r\n\"d\" \"e\" \"f\" \"x\"\r\n"
        << Expected{Cells({u"2", u"a", u"b", u"c", u"d", u"e", u"f"})} << QList<int>{};
}

void TestTextExchange::quotesInTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Expected, records);
    QFETCH(QList<int>, refused);

    const TextImport read = ReadTextImport(bytes);
    Expected got;
    for (const ExchangeRecord &r : read.records)
        got.append(Flat(r));
    QCOMPARE(got, records);
    QList<int> gotRefused;
    for (const RowProblem &problem : read.refused) {
        gotRefused.append(problem.row);
        QCOMPARE(problem.message, kQuoteInTextReason);
    }
    QCOMPARE(gotRefused, refused);
    QCOMPARE(read.error, QString());
}

void TestTextExchange::readRandomBytes()
{
    // Bytes rich in quotes, line ends, bars and lead bytes, so that records form and break.
    const char alphabet[] = {'"', '"', '"', ' ', '\r', '\n', '|', 'a', '\x81', '\x30', '\x7C', '\xFF'};
    QRandomGenerator random(20141028);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(400), Qt::Uninitialized);
        for (char &b : bytes)
            b = random.bounded(3) ? alphabet[random.bounded(int(sizeof alphabet))] : char(random.bounded(256));
        const TextImport read = ReadTextImport(bytes);
        qint32 line = 1;
        for (const ExchangeRecord &r : read.records) {
            QVERIFY(r.line > line); // after the header line, in order
            line = r.line;
            for (const QString &text : r.row.Cells())
                QVERIFY(IsValidText(text));
            for (const QString &text : {r.row.beginText, r.row.endText, r.row.wholeDayWord, r.row.remindingWord})
                QVERIFY(!text.contains(u'"'));
            // A quote of a title or content only where the anchors of the layout stand.
            if (r.row.title.contains(u'"') || r.row.content.contains(u'"'))
                QVERIFY(NormaliseDateText(r.row.beginText) && NormaliseDateText(r.row.endText));
            QVERIFY(!r.row.title.contains(u'|') && !r.row.content.contains(u'|'));
        }
        for (const RowProblem &problem : read.refused)
            QVERIFY(problem.row > 1 && problem.message == kQuoteInTextReason);
        QVERIFY(read.error.isEmpty() || read.error == kTextFileError);
        QVERIFY(read.error.isEmpty() == (read.errorLine == 0));
        QVERIFY(read.errorLine == 0 || read.errorLine >= line);
    }
}

void TestTextExchange::readFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // a SpecialFile, or -1 for the file's bytes, -2 for no file
    QTest::addColumn<QString>("reason"); // empty: read

    const QString notRegular = QStringLiteral("它不是普通文件(可能是管道、设备或套接字)");
    QTest::newRow("a FIFO named .txt") << QStringLiteral("q.txt") << int(SpecialFile::Fifo) << notRegular;
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero.txt") << int(SpecialFile::LinkToZero) << notRegular;
    QTest::newRow("a link to /dev/urandom") << QStringLiteral("random.txt") << int(SpecialFile::LinkToRandom) << notRegular;
    QTest::newRow("a folder") << QStringLiteral("folder.txt") << int(SpecialFile::Directory)
                              << QStringLiteral("它是一个文件夹，不是文件");
    QTest::newRow("no such file") << QStringLiteral("missing.txt") << -2 << QStringLiteral("文件不存在");
    QTest::newRow("a read-only file is read") << QStringLiteral("read-only.txt") << -1 << QString();
}

void TestTextExchange::readFile()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    const QString path = m_dir.filePath(name);
    if (kind >= 0) {
        QVERIFY(MakeSpecialFile(path, SpecialFile(kind)));
    } else if (kind == -1) {
        QVERIFY(WriteBytes(path, kHeader + Line(QStringLiteral("开会"), QStringLiteral("三楼"))));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    const TextImport read = ReadTextImportFile(path);
    if (reason.isEmpty()) {
        QCOMPARE(read.fileProblem, QString());
        QCOMPARE(read.records.size(), size_t(1));
        QCOMPARE(read.records[0].row, Row(QStringLiteral("开会"), QStringLiteral("三楼")));
    } else {
        QCOMPARE(read.fileProblem, QStringLiteral("无法读取文件“%1”：%2").arg(path, reason));
        QVERIFY(read.records.empty());
    }
}

void TestTextExchange::readFileBeyondTheLimit()
{
    // Sparse: it claims the size without taking the disk.
    const QString path = m_dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kLargestTextFile + 1));
    }
    QCOMPARE(ReadTextImportFile(path).fileProblem,
             QStringLiteral("无法读取文件“%1”：文件过大(超过64 MB)").arg(path));
}

void TestTextExchange::readFileWithoutPermission()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file; run as a normal user");
    const QString path = m_dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(WriteBytes(path, kHeader));
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    QCOMPARE(ReadTextImportFile(path).fileProblem, QStringLiteral("无法读取文件“%1”：没有读取它的权限").arg(path));
}

void TestTextExchange::roundTrip()
{
    // What the editor can hold: 20 and 200 characters, line ends of both kinds, characters
    // outside code page 936, the two words of each flag.
    const std::vector<ExchangeRow> rows = {
        {QString(20, QChar(u'题')), QString(200, QChar(u'容')), kBegin, kEnd, kYesWord, kYesWord},
        {QStringLiteral("生日🎂"), QStringLiteral("第一行\r\n第二行\n𠀀𪚥"), QStringLiteral("2024-02-29 00:00:00"),
         QStringLiteral("2024-02-29 23:59:59"), kYesWord, kNoWord},
        {QStringLiteral("a'b\\c"), QString(), QStringLiteral("1900-01-01 00:00:00"),
         QStringLiteral("3000-12-31 23:59:59"), kNoWord, kNoWord},
    };
    const TextImport read = ReadTextImport(ExportText(rows));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.records.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(read.records[i].line, qint32(i + 2));
        QCOMPARE(read.records[i].row, rows[i]);
    }
}

void TestTextExchange::formatOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ExchangeFormat>("exported");
    QTest::addColumn<ExchangeFormat>("imported");

    const auto text = ExchangeFormat::Text;
    const auto workbook = ExchangeFormat::Workbook;
    QTest::newRow("a.txt") << QStringLiteral("/home/li/a.txt") << text << text;
    QTest::newRow("a.xls") << QStringLiteral("/home/li/a.xls") << workbook << workbook;
    QTest::newRow("a.txt.xls: text out, workbook in") << QStringLiteral("/home/li/a.txt.xls") << text << workbook;
    QTest::newRow("a.xlsx reads through the sheet") << QStringLiteral("/home/li/a.xlsx") << workbook << workbook;
    QTest::newRow("REPORT.XLS reads as text: case-sensitive") << QStringLiteral("/home/li/REPORT.XLS") << workbook << text;
    QTest::newRow("a.TXT goes to the sheet: case-sensitive") << QStringLiteral("/home/li/a.TXT") << workbook << text;
    QTest::newRow("a.dat") << QStringLiteral("/home/li/a.dat") << workbook << text;
    QTest::newRow("the whole path counts") << QStringLiteral("/home/li/old.xls/a.dat") << workbook << workbook;
}

void TestTextExchange::formatOfPath()
{
    QFETCH(QString, path);
    QFETCH(ExchangeFormat, exported);
    QFETCH(ExchangeFormat, imported);
    QCOMPARE(ExportFormatOf(path), exported);
    QCOMPARE(ImportFormatOf(path), imported);
}

QTEST_GUILESS_MAIN(TestTextExchange)
#include "tst_textexchange.moc"
