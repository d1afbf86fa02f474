#include "workbook/biffwriter.h"

#include "workbook/biffrecords.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using namespace BiffRecord;

// Record types of the writer alone.
constexpr quint16 kInterfaceHdr = 0x00E1;
constexpr quint16 kMms = 0x00C1;
constexpr quint16 kInterfaceEnd = 0x00E2;
constexpr quint16 kWriteAccess = 0x005C;
constexpr quint16 kCodePage = 0x0042;
constexpr quint16 kDsf = 0x0161;
constexpr quint16 kTabId = 0x013D;
constexpr quint16 kFnGroupCount = 0x009C;
constexpr quint16 kWindowProtect = 0x0019;
constexpr quint16 kProtect = 0x0012;
constexpr quint16 kPassword = 0x0013;
constexpr quint16 kProt4Rev = 0x01AF;
constexpr quint16 kProt4RevPass = 0x01BC;
constexpr quint16 kBackup = 0x0040;
constexpr quint16 kHideObj = 0x008D;
constexpr quint16 kWindow1 = 0x003D;
constexpr quint16 kPrecision = 0x000E;
constexpr quint16 kRefreshAll = 0x01B7;
constexpr quint16 kBookBool = 0x00DA;
constexpr quint16 kFont = 0x0031;
constexpr quint16 kStyle = 0x0293;
constexpr quint16 kUsesElfs = 0x0160;
constexpr quint16 kExtSst = 0x00FF;
constexpr quint16 kCalcMode = 0x000D;
constexpr quint16 kCalcCount = 0x000C;
constexpr quint16 kRefMode = 0x000F;
constexpr quint16 kIteration = 0x0011;
constexpr quint16 kDelta = 0x0010;
constexpr quint16 kSaveRecalc = 0x005F;
constexpr quint16 kPrintHeaders = 0x002A;
constexpr quint16 kPrintGridlines = 0x002B;
constexpr quint16 kGridSet = 0x0082;
constexpr quint16 kGuts = 0x0080;
constexpr quint16 kDefaultRowHeight = 0x0225;
constexpr quint16 kWsBool = 0x0081;
constexpr quint16 kDefColWidth = 0x0055;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kRow = 0x0208;
constexpr quint16 kWindow2 = 0x023E;

constexpr qsizetype kMaxRecordData = 8224; // BIFF8's limit for the data of one record
constexpr int kMaxTextLength = 32767;
constexpr int kMaxSheetNameLength = 255;
constexpr int kRowBlock = 32; // rows per block of ROW records, as Excel writes them

// Cell formats (XF indexes): 0 to 14 are the style formats every workbook carries.
constexpr quint16 kXfGeneral = 15;
constexpr quint16 kXfDate = 16;
constexpr quint16 kXfDateTime = 17;
constexpr quint16 kXfTime = 18;
// Number formats of our own start where the built-in ones end.
constexpr quint16 kFormatDate = 164;
constexpr quint16 kFormatDateTime = 165;
constexpr quint16 kFormatTime = 166;

void Put8(QByteArray &b, quint8 v) { b.append(static_cast<char>(v)); }
void Put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void Put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void PutDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}

bool NeedsWideChars(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; });
}

// The characters of a string: one byte each when every one fits (BIFF's "compressed" form),
// otherwise UTF-16 little-endian.
void PutChars(QByteArray &b, const QChar *chars, qsizetype count, bool wide)
{
    const qsizetype at = b.size();
    b.resize(at + count * (wide ? 2 : 1));
    char *out = b.data() + at;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = chars[i].unicode();
        if (wide) {
            qToLittleEndian(static_cast<quint16>(c), out + 2 * i);
        } else {
            out[i] = static_cast<char>(c);
        }
    }
}

// A string with a 16-bit length (XLUnicodeString).
void PutString16(QByteArray &b, const QString &text)
{
    const bool wide = NeedsWideChars(text);
    Put16(b, static_cast<quint16>(text.size()));
    Put8(b, wide ? 1 : 0);
    PutChars(b, text.constData(), text.size(), wide);
}

// A string with an 8-bit length (ShortXLUnicodeString).
void PutString8(QByteArray &b, const QString &text)
{
    const bool wide = NeedsWideChars(text);
    Put8(b, static_cast<quint8>(text.size()));
    Put8(b, wide ? 1 : 0);
    PutChars(b, text.constData(), text.size(), wide);
}

void Record(QByteArray &out, quint16 type, const QByteArray &data)
{
    Put16(out, type);
    Put16(out, static_cast<quint16>(data.size()));
    out.append(data);
}

void Record16(QByteArray &out, quint16 type, quint16 value)
{
    QByteArray data;
    Put16(data, value);
    Record(out, type, data);
}

void Bof(QByteArray &out, quint16 substream)
{
    QByteArray data;
    Put16(data, 0x0600);     // BIFF8
    Put16(data, substream);  // 0x0005 workbook globals, 0x0010 worksheet
    Put16(data, 0x0DBB);     // build and year of the Excel 97 file format
    Put16(data, 0x07CC);
    Put32(data, 0);
    Put32(data, 0x06);       // lowest Excel version that reads all of it: Excel 97
    Record(out, kBof, data);
}

void Font(QByteArray &out)
{
    QByteArray data;
    Put16(data, 200);    // 10 points, in twentieths
    Put16(data, 0);      // plain
    Put16(data, 0x7FFF); // automatic colour
    Put16(data, 400);    // normal weight
    Put16(data, 0);      // no super- or subscript
    Put8(data, 0);       // no underline
    Put8(data, 0);       // family
    Put8(data, 0);       // character set
    Put8(data, 0);
    PutString8(data, QStringLiteral("Arial"));
    Record(out, kFont, data);
}

void Format(QByteArray &out, quint16 index, const QString &code)
{
    QByteArray data;
    Put16(data, index);
    PutString16(data, code);
    Record(out, kFormat, data);
}

void Xf(QByteArray &out, bool style, quint16 format)
{
    QByteArray data;
    Put16(data, 0);                       // font 0
    Put16(data, format);
    Put16(data, style ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell format has style 0
    Put8(data, 0x20);                     // aligned to the bottom
    Put8(data, 0);
    Put8(data, 0);
    // A style lists no attribute of its own; a cell format says it sets its number format.
    Put8(data, style ? 0 : (format ? 0x04 : 0));
    Put32(data, 0);                       // no borders
    Put32(data, 0);                       // no fill
    Put16(data, 0x20C0);                  // default pattern colours
    Record(out, kXf, data);
}

// Excel's serial day number of a date (1900 date system, with its fictitious 1900-02-29).
double SerialOf(const QDate &date)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(date);
    return static_cast<double>(date < QDate(1900, 3, 1) ? days - 1 : days);
}

struct NumberCell
{
    double value;
    quint16 xf;
};

// A Date, DateTime or Time cell as the number Excel stores, with its format; nothing when its
// text is not in the form the reader gives.
std::optional<NumberCell> DateNumber(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Kind::Date: {
        const QDate date = QDate::fromString(cell.text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            return NumberCell{SerialOf(date), kXfDate};
        break;
    }
    case WorkbookCell::Kind::DateTime: {
        const QDate date = QDate::fromString(cell.text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(cell.text.mid(11), QStringLiteral("HH:mm:ss"));
        if (date.isValid() && time.isValid() && cell.text.size() == 19)
            return NumberCell{SerialOf(date) + time.msecsSinceStartOfDay() / 86400000.0, kXfDateTime};
        break;
    }
    case WorkbookCell::Kind::Time: {
        const QTime time = QTime::fromString(cell.text, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            return NumberCell{time.msecsSinceStartOfDay() / 86400000.0, kXfTime};
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// What a cell is written as: a number record, or a text (a date whose text does not parse is
// kept as that text). An empty text is written as no cell at all: FreeXL refuses a whole file
// that holds a string of length 0.
bool IsTextCell(const WorkbookCell &cell)
{
    switch (cell.kind) {
    case WorkbookCell::Kind::Empty:
    case WorkbookCell::Kind::Number:
    case WorkbookCell::Kind::Boolean:
        return false;
    case WorkbookCell::Kind::Text:
        return true;
    default:
        return !DateNumber(cell);
    }
}

bool IsNoCell(const WorkbookCell &cell)
{
    return cell.kind == WorkbookCell::Kind::Empty
        || (cell.kind == WorkbookCell::Kind::Text && cell.text.isEmpty());
}

// The shared string table: every distinct text once, in order of first use.
struct StringTable
{
    QHash<QString, quint32> index;
    std::vector<QString> strings; // shares the texts' data
    quint32 references = 0;

    void Add(const QString &text)
    {
        ++references;
        const auto it = index.constFind(text);
        if (it != index.constEnd())
            return;
        index.insert(text, static_cast<quint32>(strings.size()));
        strings.push_back(text);
    }
};

// Writes the SST record and the CONTINUE records it needs, then EXTSST. A string's header never
// straddles two records; its characters may, and each continuation starts with their flag byte.
void WriteStringTable(QByteArray &out, const StringTable &table)
{
    const quint32 unique = static_cast<quint32>(table.strings.size());
    const quint16 bucketSize = static_cast<quint16>(std::max<quint32>(8, unique / 128 + 1));
    std::vector<std::pair<quint32, quint16>> buckets; // stream offset, offset in its record

    QByteArray record;
    quint16 type = kSst;
    auto flush = [&] {
        Record(out, type, record);
        record.clear();
        type = kContinue;
    };
    Put32(record, table.references);
    Put32(record, unique);
    for (quint32 i = 0; i < unique; ++i) {
        const QString &text = table.strings[i];
        const bool wide = NeedsWideChars(text);
        const qsizetype charSize = wide ? 2 : 1;
        if (record.size() + 3 + (text.isEmpty() ? 0 : charSize) > kMaxRecordData)
            flush();
        if (i % bucketSize == 0) {
            const qsizetype inRecord = 4 + record.size();
            buckets.emplace_back(static_cast<quint32>(out.size() + inRecord), static_cast<quint16>(inRecord));
        }
        Put16(record, static_cast<quint16>(text.size()));
        Put8(record, wide ? 1 : 0);
        qsizetype done = 0;
        while (done < text.size()) {
            const qsizetype room = (kMaxRecordData - record.size()) / charSize;
            if (room == 0) {
                flush();
                Put8(record, wide ? 1 : 0);
                continue;
            }
            const qsizetype count = std::min(room, text.size() - done);
            PutChars(record, text.constData() + done, count, wide);
            done += count;
        }
    }
    flush();

    QByteArray ext;
    Put16(ext, bucketSize);
    for (const auto &[streamOffset, recordOffset] : buckets) {
        Put32(ext, streamOffset);
        Put16(ext, recordOffset);
        Put16(ext, 0);
    }
    Record(out, kExtSst, ext);
}

void WriteGlobals(QByteArray &out, const std::vector<WorkbookSheet> &sheets,
                  const StringTable &table, std::vector<qsizetype> &sheetOffsetAt)
{
    Bof(out, 0x0005);
    Record16(out, kInterfaceHdr, 0x04B0);
    Record16(out, kMms, 0);
    Record(out, kInterfaceEnd, {});
    {
        QByteArray data;
        PutString16(data, QStringLiteral("quandel"));
        data.append(112 - data.size(), ' '); // the user name, blank-padded to its fixed size
        Record(out, kWriteAccess, data);
    }
    Record16(out, kCodePage, 0x04B0); // UTF-16
    Record16(out, kDsf, 0);
    {
        QByteArray data;
        for (size_t i = 0; i < sheets.size(); ++i)
            Put16(data, static_cast<quint16>(i + 1));
        Record(out, kTabId, data);
    }
    Record16(out, kFnGroupCount, 0x000E);
    Record16(out, kWindowProtect, 0);
    Record16(out, kProtect, 0);
    Record16(out, kPassword, 0);
    Record16(out, kProt4Rev, 0);
    Record16(out, kProt4RevPass, 0);
    Record16(out, kBackup, 0);
    Record16(out, kHideObj, 0);
    {
        QByteArray data;
        Put16(data, 0x0168); // window position and size, in twips
        Put16(data, 0x001E);
        Put16(data, 0x3A20);
        Put16(data, 0x2328);
        Put16(data, 0x0038); // horizontal and vertical scroll bars, sheet tabs
        Put16(data, 0);      // first sheet active
        Put16(data, 0);      // first sheet tab shown
        Put16(data, 1);      // one sheet selected
        Put16(data, 0x0258); // tab bar width, in thousandths of the window
        Record(out, kWindow1, data);
    }
    Record16(out, kDateMode, 0); // 1900 date system
    Record16(out, kPrecision, 1);
    Record16(out, kRefreshAll, 0);
    Record16(out, kBookBool, 0);
    // Font index 4 does not exist in BIFF; four fonts keep every reference below it.
    for (int i = 0; i < 4; ++i)
        Font(out);
    Format(out, kFormatDate, QStringLiteral("yyyy\\-mm\\-dd"));
    Format(out, kFormatDateTime, QStringLiteral("yyyy\\-mm\\-dd\\ hh:mm:ss"));
    Format(out, kFormatTime, QStringLiteral("hh:mm:ss"));
    for (int i = 0; i < 15; ++i)
        Xf(out, true, 0);
    Xf(out, false, 0);
    Xf(out, false, kFormatDate);
    Xf(out, false, kFormatDateTime);
    Xf(out, false, kFormatTime);
    {
        QByteArray data;
        Put16(data, 0x8000); // built-in style on XF 0
        Put8(data, 0);       // "Normal"
        Put8(data, 0xFF);
        Record(out, kStyle, data);
    }
    Record16(out, kUsesElfs, 0);
    for (const WorkbookSheet &sheet : sheets) {
        QByteArray data;
        Put32(data, 0); // the sheet's BOF offset, filled in once the sheets are written
        Put8(data, 0);  // visible
        Put8(data, 0);  // worksheet
        PutString8(data, sheet.name);
        sheetOffsetAt.push_back(out.size() + 4);
        Record(out, kBoundSheet, data);
    }
    WriteStringTable(out, table);
    Record(out, kEof, {});
}

void WriteCells(QByteArray &out, const std::vector<WorkbookCell> &row, quint16 r,
                const StringTable &table)
{
    char buffer[18];
    for (size_t c = 0; c < row.size(); ++c) {
        const WorkbookCell &cell = row[c];
        if (IsNoCell(cell))
            continue;
        qToLittleEndian(r, buffer + 4);
        qToLittleEndian(static_cast<quint16>(c), buffer + 6);
        if (IsTextCell(cell)) {
            qToLittleEndian(kLabelSst, buffer);
            qToLittleEndian(quint16(10), buffer + 2);
            qToLittleEndian(kXfGeneral, buffer + 8);
            qToLittleEndian(table.index.value(cell.text), buffer + 10);
            out.append(buffer, 14);
        } else if (cell.kind == WorkbookCell::Kind::Boolean) {
            qToLittleEndian(kBoolErr, buffer);
            qToLittleEndian(quint16(8), buffer + 2);
            qToLittleEndian(kXfGeneral, buffer + 8);
            buffer[10] = cell.number != 0 ? 1 : 0;
            buffer[11] = 0; // a boolean, not an error
            out.append(buffer, 12);
        } else {
            const NumberCell number = cell.kind == WorkbookCell::Kind::Number
                ? NumberCell{cell.number, kXfGeneral}
                : *DateNumber(cell);
            quint64 bits;
            std::memcpy(&bits, &number.value, sizeof bits);
            qToLittleEndian(kNumber, buffer);
            qToLittleEndian(quint16(14), buffer + 2);
            qToLittleEndian(number.xf, buffer + 8);
            qToLittleEndian(bits, buffer + 10);
            out.append(buffer, 18);
        }
    }
}

void WriteSheet(QByteArray &out, const WorkbookSheet &sheet, bool first, const StringTable &table)
{
    Bof(out, 0x0010);
    Record16(out, kCalcMode, 1);
    Record16(out, kCalcCount, 100);
    Record16(out, kRefMode, 1);
    Record16(out, kIteration, 0);
    {
        QByteArray data;
        PutDouble(data, 0.001);
        Record(out, kDelta, data);
    }
    Record16(out, kSaveRecalc, 1);
    Record16(out, kPrintHeaders, 0);
    Record16(out, kPrintGridlines, 0);
    Record16(out, kGridSet, 1);
    {
        QByteArray data(8, '\0');
        Record(out, kGuts, data);
    }
    {
        QByteArray data;
        Put16(data, 0);
        Put16(data, 0x00FF);
        Record(out, kDefaultRowHeight, data);
    }
    Record16(out, kWsBool, 0x04C1);
    Record16(out, kDefColWidth, 8);

    // Where each row's cells begin and end; a row of empty cells only holds none.
    const size_t rowCount = sheet.rows.size();
    std::vector<std::pair<quint16, quint16>> span(rowCount, {0, 0});
    quint32 firstRow = 0, lastRow = 0;
    quint16 firstColumn = kSheetColumnLimit, lastColumn = 0;
    bool any = false;
    for (size_t r = 0; r < rowCount; ++r) {
        const std::vector<WorkbookCell> &row = sheet.rows[r];
        const auto used = [](const WorkbookCell &c) { return !IsNoCell(c); };
        const auto begin = std::find_if(row.begin(), row.end(), used);
        if (begin == row.end())
            continue;
        const auto end = std::find_if(row.rbegin(), row.rend(), used).base();
        span[r] = {static_cast<quint16>(begin - row.begin()), static_cast<quint16>(end - row.begin())};
        if (!any)
            firstRow = static_cast<quint32>(r);
        lastRow = static_cast<quint32>(r) + 1;
        firstColumn = std::min(firstColumn, span[r].first);
        lastColumn = std::max(lastColumn, span[r].second);
        any = true;
    }
    {
        QByteArray data;
        Put32(data, any ? firstRow : 0);
        Put32(data, any ? lastRow : 0);
        Put16(data, any ? firstColumn : 0);
        Put16(data, any ? lastColumn : 0);
        Put16(data, 0);
        Record(out, kDimensions, data);
    }

    for (size_t blockStart = 0; blockStart < rowCount; blockStart += kRowBlock) {
        const size_t blockEnd = std::min(rowCount, blockStart + kRowBlock);
        for (size_t r = blockStart; r < blockEnd; ++r) {
            if (span[r].first == span[r].second)
                continue;
            QByteArray data;
            Put16(data, static_cast<quint16>(r));
            Put16(data, span[r].first);
            Put16(data, span[r].second);
            Put16(data, 0x00FF); // default height
            Put16(data, 0);
            Put16(data, 0);
            Put16(data, 0x0100);
            Put16(data, kXfGeneral);
            Record(out, kRow, data);
        }
        for (size_t r = blockStart; r < blockEnd; ++r)
            WriteCells(out, sheet.rows[r], static_cast<quint16>(r), table);
    }

    {
        QByteArray data;
        // Grid lines, headers, zeros, automatic grid colour, outline symbols; the first sheet
        // is the selected one and shown.
        Put16(data, first ? 0x06B6 : 0x00B6);
        Put16(data, 0);
        Put16(data, 0);
        Put16(data, 0x0040);
        Put16(data, 0);
        Put16(data, 0);
        Put16(data, 0);
        Put32(data, 0);
        Record(out, kWindow2, data);
    }
    Record(out, kEof, {});
}

} // namespace

QByteArray BiffWorkbookStream(const std::vector<WorkbookSheet> &sheets, QString *error)
{
    if (sheets.empty()) {
        *error = QStringLiteral("工作簿中没有工作表\n");
        return {};
    }
    StringTable table;
    for (const WorkbookSheet &sheet : sheets) {
        if (sheet.name.size() > kMaxSheetNameLength) {
            *error = QStringLiteral("工作表名称过长:%1\n").arg(sheet.name);
            return {};
        }
        if (sheet.rows.size() > size_t(kSheetRowLimit)) {
            *error = QStringLiteral("工作表%1超过%2行\n").arg(sheet.name).arg(kSheetRowLimit);
            return {};
        }
        for (const std::vector<WorkbookCell> &row : sheet.rows) {
            if (row.size() > size_t(kSheetColumnLimit)) {
                *error = QStringLiteral("工作表%1超过%2列\n").arg(sheet.name).arg(kSheetColumnLimit);
                return {};
            }
            for (const WorkbookCell &cell : row) {
                if (IsNoCell(cell) || !IsTextCell(cell))
                    continue;
                if (cell.text.size() > kMaxTextLength) {
                    *error = QStringLiteral("工作表%1中的文字超过%2个字符\n").arg(sheet.name).arg(kMaxTextLength);
                    return {};
                }
                table.Add(cell.text);
            }
        }
    }

    QByteArray out;
    std::vector<qsizetype> sheetOffsetAt;
    WriteGlobals(out, sheets, table, sheetOffsetAt);
    for (size_t i = 0; i < sheets.size(); ++i) {
        qToLittleEndian(static_cast<quint32>(out.size()), out.data() + sheetOffsetAt[i]);
        WriteSheet(out, sheets[i], i == 0, table);
    }
    return out;
}
