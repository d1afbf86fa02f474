#include "workbook/biffreader.h"

#include "workbook/biffrecords.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <optional>

namespace {

using namespace BiffRecord;

constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;

constexpr quint16 kBiff8 = 0x0600;
constexpr quint16 kGlobalsSubstream = 0x0005;
constexpr quint16 kWorksheetSubstream = 0x0010;

struct Record
{
    quint16 type = 0;
    QByteArrayView data;
};

quint16 U16(QByteArrayView data, qsizetype at) { return qFromLittleEndian<quint16>(data.data() + at); }
quint32 U32(QByteArrayView data, qsizetype at) { return qFromLittleEndian<quint32>(data.data() + at); }
double F64(QByteArrayView data, qsizetype at)
{
    const quint64 bits = qFromLittleEndian<quint64>(data.data() + at);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The records of a stream from an offset on. Next is false at the end and for a record whose
// length runs past the stream, which sets damaged.
class Records
{
public:
    Records(const QByteArray &stream, qsizetype at) : m_stream(stream), m_at(at) {}

    bool Next(Record *record)
    {
        if (m_at + 4 > m_stream.size()) {
            m_damaged = m_at != m_stream.size() && m_at < m_stream.size();
            return false;
        }
        const QByteArrayView header(m_stream.constData() + m_at, 4);
        const quint16 size = U16(header, 2);
        if (m_at + 4 + size > m_stream.size()) {
            m_damaged = true;
            return false;
        }
        record->type = U16(header, 0);
        record->data = QByteArrayView(m_stream.constData() + m_at + 4, size);
        m_at += 4 + size;
        return true;
    }
    // The type of the next record, without moving on; 0 at the end.
    quint16 PeekType() const { return m_at + 4 <= m_stream.size() ? qFromLittleEndian<quint16>(m_stream.constData() + m_at) : 0; }
    bool Damaged() const { return m_damaged; }

private:
    const QByteArray &m_stream;
    qsizetype m_at;
    bool m_damaged = false;
};

// Reads across a record and its CONTINUE records. Bytes run on from one record to the next;
// the characters of a string do too, but each record they continue in starts with a new
// flag byte saying whether they are one byte or two each.
class ContinuedReader
{
public:
    explicit ContinuedReader(std::vector<QByteArrayView> parts) : m_parts(std::move(parts)) {}

    bool Byte(quint8 *value)
    {
        if (!NextPartIfAtEnd())
            return false;
        *value = quint8(m_parts[m_part][m_at++]);
        return true;
    }
    bool U16(quint16 *value)
    {
        quint8 low, high;
        if (!Byte(&low) || !Byte(&high))
            return false;
        *value = quint16(low | (high << 8));
        return true;
    }
    bool U32(quint32 *value)
    {
        quint16 low, high;
        if (!U16(&low) || !U16(&high))
            return false;
        *value = low | (quint32(high) << 16);
        return true;
    }
    bool Skip(quint32 count)
    {
        while (count > 0) {
            if (!NextPartIfAtEnd())
                return false;
            const qsizetype step = std::min<qsizetype>(count, m_parts[m_part].size() - m_at);
            m_at += step;
            count -= quint32(step);
        }
        return true;
    }
    bool Chars(quint16 count, bool wide, QString *text)
    {
        text->resize(count);
        for (quint16 i = 0; i < count; ++i) {
            if (m_at >= m_parts[m_part].size()) {
                quint8 flags;
                if (!Byte(&flags))
                    return false;
                wide = flags & 0x01;
            }
            if (wide) {
                quint16 c;
                if (!U16(&c))
                    return false;
                (*text)[i] = QChar(c);
            } else {
                quint8 c;
                if (!Byte(&c))
                    return false;
                (*text)[i] = QChar(char16_t(c));
            }
        }
        return true;
    }

private:
    bool NextPartIfAtEnd()
    {
        while (m_at >= m_parts[m_part].size()) {
            if (m_part + 1 >= m_parts.size())
                return false;
            ++m_part;
            m_at = 0;
        }
        return true;
    }

    std::vector<QByteArrayView> m_parts;
    size_t m_part = 0;
    qsizetype m_at = 0;
};

// A string as it stands in a shared string table: length, flags, then the optional counts of
// formatting runs and of the phonetic block, the characters, and the runs and block, skipped.
bool RichString(ContinuedReader &reader, QString *text)
{
    quint16 count;
    quint8 flags;
    if (!reader.U16(&count) || !reader.Byte(&flags))
        return false;
    quint16 runs = 0;
    quint32 extension = 0;
    if ((flags & 0x08) && !reader.U16(&runs))
        return false;
    if ((flags & 0x04) && !reader.U32(&extension))
        return false;
    return reader.Chars(count, flags & 0x01, text) && reader.Skip(4u * runs) && reader.Skip(extension);
}

// A string inside one record (XLUnicodeString, or with lengthBytes 1 ShortXLUnicodeString);
// characters the record does not hold are left out.
std::optional<QString> RecordString(QByteArrayView data, qsizetype at, int lengthBytes)
{
    if (at + lengthBytes + 1 > data.size())
        return std::nullopt;
    const quint16 count = lengthBytes == 2 ? U16(data, at) : quint8(data[at]);
    const quint8 flags = quint8(data[at + lengthBytes]);
    at += lengthBytes + 1;
    if (flags & 0x08)
        at += 2;
    if (flags & 0x04)
        at += 4;
    const bool wide = flags & 0x01;
    const qsizetype available = std::max<qsizetype>(0, (data.size() - at) / (wide ? 2 : 1));
    const qsizetype length = std::min<qsizetype>(count, available);
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(char16_t(wide ? U16(data, at + 2 * i) : quint8(data[at + i])));
    return text;
}

using Kind = WorkbookCell::Kind;

// What a number format shows: a date, a date with a time, a time, or a plain number. Only the
// first section counts; quoted text, escaped characters and bracketed colours or locales are
// passed over.
Kind FormatKind(const QString &code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u';') {
            break;
        } else if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inside.isEmpty() && QStringView(u"hms").contains(inside[0]) &&
                inside.count(inside[0]) == inside.size())
                time = true; // elapsed hours, minutes or seconds
            i = close < 0 ? code.size() : close;
        } else if (code.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            time = true;
            i += 4;
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    if (!date && !time && month)
        date = true;
    return date && time ? Kind::DateTime : date ? Kind::Date : time ? Kind::Time : Kind::Number;
}

// The built-in number formats that show dates and times, with the Chinese ones among them.
Kind BuiltInFormatKind(quint16 index)
{
    if ((index >= 14 && index <= 17) || (index >= 27 && index <= 31) || index == 36
        || (index >= 50 && index <= 54) || index == 57 || index == 58)
        return Kind::Date;
    if ((index >= 18 && index <= 21) || (index >= 32 && index <= 35) || index == 45 || index == 46
        || index == 47 || index == 55 || index == 56)
        return Kind::Time;
    if (index == 22)
        return Kind::DateTime;
    return Kind::Number;
}

// A date or time cell from its serial number, in the text the reader gives; nothing for a
// number no date can be made of.
std::optional<WorkbookCell> DateCell(double serial, Kind kind, bool from1904)
{
    if (!(serial >= 0 && serial < 2958466.0)) // up to 9999-12-31
        return std::nullopt;
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const int secondOfDay = int(seconds % 86400);
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate date = from1904 ? QDate(1904, 1, 1).addDays(days)
        : days >= 61 ? QDate(1899, 12, 30).addDays(days) : QDate(1899, 12, 31).addDays(days);
    const QString time = QTime(0, 0).addSecs(secondOfDay).toString(QStringLiteral("HH:mm:ss"));
    WorkbookCell cell;
    cell.kind = kind;
    cell.number = serial;
    switch (kind) {
    case Kind::Date:
        cell.text = date.toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case Kind::DateTime:
        cell.text = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
        break;
    default:
        cell.text = time;
        break;
    }
    return cell;
}

double RkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

QString ErrorText(quint8 code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

struct Globals
{
    bool from1904 = false;
    QHash<quint16, QString> formats;
    std::vector<quint16> xfFormats;
    std::vector<Kind> xfKinds;
    std::vector<QString> strings;
    struct Sheet
    {
        quint32 offset;
        QString name;
    };
    std::vector<Sheet> sheets;
};

class SheetBuilder
{
public:
    SheetBuilder(const Globals &globals, WorkbookSheet *sheet) : m_globals(globals), m_sheet(sheet) {}

    void Put(quint16 row, quint16 column, WorkbookCell cell)
    {
        if (column >= kSheetColumnLimit)
            return;
        auto &rows = m_sheet->rows;
        if (rows.size() <= row)
            rows.resize(size_t(row) + 1);
        if (rows[row].size() <= column)
            rows[row].resize(size_t(column) + 1);
        rows[row][column] = std::move(cell);
    }
    void PutNumber(quint16 row, quint16 column, quint16 xf, double value)
    {
        const Kind kind = xf < m_globals.xfKinds.size() ? m_globals.xfKinds[xf] : Kind::Number;
        if (kind != Kind::Number && std::isfinite(value)) {
            if (std::optional<WorkbookCell> date = DateCell(value, kind, m_globals.from1904)) {
                Put(row, column, std::move(*date));
                return;
            }
        }
        WorkbookCell cell;
        cell.kind = Kind::Number;
        cell.number = value;
        Put(row, column, std::move(cell));
    }
    void PutBoolean(quint16 row, quint16 column, bool value)
    {
        WorkbookCell cell;
        cell.kind = Kind::Boolean;
        cell.number = value ? 1 : 0;
        Put(row, column, std::move(cell));
    }

private:
    const Globals &m_globals;
    WorkbookSheet *m_sheet;
};

BiffReading::Status ReadGlobals(const QByteArray &stream, Globals *globals)
{
    Records records(stream, 0);
    Record record;
    if (!records.Next(&record) || record.type != kBof || record.data.size() < 4)
        return BiffReading::Status::Damaged;
    if (U16(record.data, 0) != kBiff8)
        return BiffReading::Status::OldFormat;
    if (U16(record.data, 2) != kGlobalsSubstream)
        return BiffReading::Status::Damaged;

    while (records.Next(&record)) {
        const QByteArrayView data = record.data;
        switch (record.type) {
        case kEof:
            return BiffReading::Status::Read;
        case kFilePass:
            return BiffReading::Status::Password;
        case kDateMode:
            if (data.size() >= 2)
                globals->from1904 = U16(data, 0) == 1;
            break;
        case kFormat:
            if (data.size() >= 2) {
                if (std::optional<QString> code = RecordString(data, 2, 2))
                    globals->formats.insert(U16(data, 0), *code);
            }
            break;
        case kXf:
            if (data.size() >= 4)
                globals->xfFormats.push_back(U16(data, 2));
            break;
        case kBoundSheet:
            if (data.size() >= 8 && data[5] == 0) { // a worksheet, not a chart or macro sheet
                if (std::optional<QString> name = RecordString(data, 6, 1))
                    globals->sheets.push_back({U32(data, 0), *name});
            }
            break;
        case kSst: {
            if (data.size() < 8)
                return BiffReading::Status::Damaged;
            std::vector<QByteArrayView> parts = {data.sliced(8)};
            while (records.PeekType() == kContinue && records.Next(&record))
                parts.push_back(record.data);
            ContinuedReader reader(std::move(parts));
            const quint32 unique = U32(data, 4);
            globals->strings.reserve(std::min<quint32>(unique, 65536));
            for (quint32 i = 0; i < unique; ++i) {
                QString text;
                if (!RichString(reader, &text))
                    break; // a count larger than the strings present: take those there are
                globals->strings.push_back(std::move(text));
            }
            break;
        }
        default:
            break;
        }
    }
    return BiffReading::Status::Damaged; // no EOF
}

bool ReadSheet(const QByteArray &stream, const Globals &globals, const Globals::Sheet &entry,
               WorkbookSheet *sheet)
{
    sheet->name = entry.name;
    if (entry.offset >= quint32(stream.size()))
        return false;
    Records records(stream, entry.offset);
    Record record;
    if (!records.Next(&record) || record.type != kBof || record.data.size() < 4
        || U16(record.data, 2) != kWorksheetSubstream)
        return false;

    SheetBuilder cells(globals, sheet);
    int depth = 1; // charts inside a sheet are substreams of their own, BOF to EOF
    // A string formula's text comes in the STRING record after it.
    bool stringPending = false;
    quint16 stringRow = 0, stringColumn = 0;
    while (records.Next(&record)) {
        const QByteArrayView data = record.data;
        if (record.type == kBof) {
            ++depth;
            continue;
        }
        if (record.type == kEof) {
            if (--depth == 0)
                return true;
            continue;
        }
        if (depth != 1)
            continue;
        if (record.type == kString) {
            // The text a string formula last had; STRING has no cell address of its own.
            if (stringPending) {
                if (std::optional<QString> text = RecordString(data, 0, 2))
                    cells.Put(stringRow, stringColumn, WorkbookCell::FromText(*text));
            }
            stringPending = false;
            continue;
        }
        if (data.size() < 6)
            continue;
        const quint16 row = U16(data, 0);
        const quint16 column = U16(data, 2);
        const quint16 xf = U16(data, 4);
        switch (record.type) {
        case kLabelSst:
            if (data.size() >= 10) {
                const quint32 index = U32(data, 6);
                if (index >= globals.strings.size())
                    return false;
                cells.Put(row, column, WorkbookCell::FromText(globals.strings[index]));
            }
            break;
        case kLabel:
        case kRString:
            if (std::optional<QString> text = RecordString(data, 6, 2))
                cells.Put(row, column, WorkbookCell::FromText(*text));
            break;
        case kNumber:
            if (data.size() >= 14)
                cells.PutNumber(row, column, xf, F64(data, 6));
            break;
        case kRk:
            if (data.size() >= 10)
                cells.PutNumber(row, column, xf, RkValue(U32(data, 6)));
            break;
        case kMulRk:
            // Pairs of format and value from the first column on; the last column ends it.
            for (qsizetype at = 4, c = column; at + 6 <= data.size() - 2 && c <= 0xFFFF; at += 6, ++c)
                cells.PutNumber(row, quint16(c), U16(data, at), RkValue(U32(data, at + 2)));
            break;
        case kBoolErr:
            if (data.size() >= 8) {
                if (data[7])
                    cells.Put(row, column, WorkbookCell::FromText(ErrorText(quint8(data[6]))));
                else
                    cells.PutBoolean(row, column, data[6] != 0);
            }
            break;
        case kFormula:
            if (data.size() >= 14) {
                if (U16(data, 12) != 0xFFFF)
                    cells.PutNumber(row, column, xf, F64(data, 6));
                else if (data[6] == 0)
                    stringPending = true, stringRow = row, stringColumn = column;
                else if (data[6] == 1)
                    cells.PutBoolean(row, column, data[8] != 0);
                else if (data[6] == 2)
                    cells.Put(row, column, WorkbookCell::FromText(ErrorText(quint8(data[8]))));
            }
            break;
        default:
            break;
        }
    }
    return false;
}

} // namespace

BiffReading ReadBiff8(const QByteArray &stream)
{
    BiffReading reading;
    Globals globals;
    reading.status = ReadGlobals(stream, &globals);
    if (reading.status != BiffReading::Status::Read)
        return reading;
    globals.xfKinds.reserve(globals.xfFormats.size());
    for (const quint16 format : globals.xfFormats) {
        const auto code = globals.formats.constFind(format);
        globals.xfKinds.push_back(code != globals.formats.constEnd() ? FormatKind(*code)
                                                                      : BuiltInFormatKind(format));
    }
    for (const Globals::Sheet &entry : globals.sheets) {
        WorkbookSheet sheet;
        if (!ReadSheet(stream, globals, entry, &sheet)) {
            reading.status = BiffReading::Status::Damaged;
            reading.sheets.clear();
            return reading;
        }
        // Rows hold their cells up to the last one that is not empty; no empty rows at the end.
        for (std::vector<WorkbookCell> &row : sheet.rows) {
            while (!row.empty() && row.back().kind == Kind::Empty)
                row.pop_back();
        }
        while (!sheet.rows.empty() && sheet.rows.back().empty())
            sheet.rows.pop_back();
        reading.sheets.push_back(std::move(sheet));
    }
    return reading;
}
