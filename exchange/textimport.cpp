#include "exchange/textimport.h"

#include "platform/regularfile.h"
#include "store/timevalue.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <optional>

namespace {

constexpr char kQuote = '"';
constexpr char kLineFeed = '\n';
// Between two fields of the export's layout.
constexpr QByteArrayView kFieldBreak = "\" \"";

// The bytes as text mode hands them out: CR LF as LF. Counts the lines it has passed.
class TextModeBytes
{
public:
    explicit TextModeBytes(QByteArrayView bytes) : m_bytes(bytes) {}

    // The next byte, or nothing at the end.
    std::optional<char> Next()
    {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        char byte = m_bytes[m_at++];
        if (byte == '\r' && m_at < m_bytes.size() && m_bytes[m_at] == kLineFeed)
            byte = m_bytes[m_at++];
        if (byte == kLineFeed)
            ++m_line;
        return byte;
    }

    // Skips up to and including the next byte of this value; false at the end.
    bool SkipPast(char wanted)
    {
        for (std::optional<char> byte = Next(); byte; byte = Next()) {
            if (*byte == wanted)
                return true;
        }
        return false;
    }

    // The bytes up to the next double quote, which is consumed; false when the bytes end first.
    // As Next() hands them out, taken a run at a time.
    bool ReadField(QByteArray &field)
    {
        field.clear();
        const qsizetype quote = m_bytes.indexOf(kQuote, m_at);
        const qsizetype end = quote < 0 ? m_bytes.size() : quote;
        QByteArrayView run = m_bytes.sliced(m_at, end - m_at);
        m_line += qint32(run.count(kLineFeed));
        // A CR before a LF goes; one before the quote, or before another CR, stays.
        for (qsizetype pair = run.indexOf("\r\n"); pair >= 0; pair = run.indexOf("\r\n")) {
            field.append(run.first(pair));
            run = run.sliced(pair + 1);
        }
        field.append(run);
        m_at = quote < 0 ? end : quote + 1;
        return quote >= 0;
    }

    // The line the next byte lies on, the first line being 1.
    qint32 Line() const { return m_line; }
    // Where the next byte is.
    qsizetype Position() const { return m_at; }

    // The bytes from position to the end of their line, its line end left out (CR LF as a
    // whole; before a lone LF a CR is the line's own).
    QByteArrayView LineFrom(qsizetype position) const
    {
        const qsizetype lineFeed = m_bytes.indexOf(kLineFeed, position);
        if (lineFeed < 0)
            return m_bytes.sliced(position);
        qsizetype end = lineFeed;
        if (end > position && m_bytes[end - 1] == '\r')
            --end;
        return m_bytes.sliced(position, end - position);
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    qint32 m_line = 1;
};

// Fields in GB18030, or in UTF-8 (a UTF-16 file is read as UTF-8).
class FieldDecoder
{
public:
    explicit FieldDecoder(bool utf8) : m_utf8(utf8) {}

    QString Decode(QByteArrayView bytes, bool joinsLines) const
    {
        QString text = m_utf8 ? QString::fromUtf8(bytes) : DecodeExchangeText(bytes);
        if (joinsLines)
            text.replace(u'|', u'\n');
        return text;
    }

    ExchangeRow Row(const std::array<QByteArrayView, kExchangeColumnCount> &fields) const
    {
        return {Decode(fields[0], true),  Decode(fields[1], true),  Decode(fields[2], false),
                Decode(fields[3], false), Decode(fields[4], false), Decode(fields[5], false)};
    }

private:
    bool m_utf8;
};

// UTF-16 code units as the same text in UTF-8; an unpaired surrogate becomes U+FFFD, an odd
// last byte is left out.
QByteArray Utf16AsUtf8(QByteArrayView bytes, bool bigEndian)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char *unit = bytes.data() + 2 * i;
        out[i] = QChar(bigEndian ? qFromBigEndian<quint16>(unit) : qFromLittleEndian<quint16>(unit));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return text.toUtf8();
}

bool IsWord(const QString &text)
{
    return text == kYesWord || text == kNoWord;
}

// Two date-times and two flag words where the export writes them.
bool HasAnchors(const ExchangeRow &row)
{
    return NormaliseDateText(row.beginText) && NormaliseDateText(row.endText) && IsWord(row.wholeDayWord)
        && IsWord(row.remindingWord);
}

bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r';
}

// A line read from its end in the export's exact layout (see the header).
struct EndReading
{
    enum class Outcome {
        NoAnchors, // the last four fields are not two date-times and two words
        Read,      // row holds the record
        Ambiguous, // anchored, but the title and the content split in more ways than one, or none
    };
    Outcome outcome = Outcome::NoAnchors;
    ExchangeRow row;
};

// line: from the title's opening quote to the end of its line.
EndReading ReadFromEnd(QByteArrayView line, const FieldDecoder &decoder)
{
    using Outcome = EndReading::Outcome;
    while (!line.isEmpty() && IsBlank(line.back()))
        line.chop(1);
    std::vector<qsizetype> quotes;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == kQuote)
            quotes.push_back(i);
    }
    // The title's opening quote, the content's closing one, the last four fields' eight.
    const qsizetype n = qsizetype(quotes.size());
    if (n < 10 || quotes.back() != line.size() - 1)
        return {};
    // The bytes between quote k and quote k + 1.
    const auto between = [&](qsizetype k) {
        return line.sliced(quotes[k] + 1, quotes[k + 1] - quotes[k] - 1);
    };
    for (qsizetype k = n - 9; k < n - 1; k += 2) {
        if (between(k) != " ")
            return {};
    }

    EndReading reading;
    reading.row.beginText = decoder.Decode(between(n - 8), false);
    reading.row.endText = decoder.Decode(between(n - 6), false);
    reading.row.wholeDayWord = decoder.Decode(between(n - 4), false);
    reading.row.remindingWord = decoder.Decode(between(n - 2), false);
    if (!HasAnchors(reading.row))
        return {};

    // Title, quote, space, quote, content: the one break between them.
    const QByteArrayView texts = line.sliced(1, quotes[n - 9] - 1);
    qsizetype at = -1;
    int breaks = 0;
    for (qsizetype from = texts.indexOf(kFieldBreak); from >= 0; from = texts.indexOf(kFieldBreak, from + 1)) {
        at = from;
        ++breaks;
    }
    if (breaks != 1) {
        reading.outcome = Outcome::Ambiguous;
        return reading;
    }
    reading.row.title = decoder.Decode(texts.first(at), true);
    reading.row.content = decoder.Decode(texts.sliced(at + kFieldBreak.size()), true);
    reading.outcome = Outcome::Read;
    return reading;
}

} // namespace

TextImport ReadTextImport(QByteArrayView bytes)
{
    TextImport result;
    const DetectedEncoding detected = DetectTextEncoding(bytes);
    result.encoding = detected.encoding;
    QByteArrayView text = bytes.sliced(detected.markSize);
    QByteArray converted;
    if (detected.encoding == TextEncoding::Utf16Le || detected.encoding == TextEncoding::Utf16Be) {
        converted = Utf16AsUtf8(text, detected.encoding == TextEncoding::Utf16Be);
        text = converted;
    }
    const FieldDecoder decoder(detected.encoding != TextEncoding::Gb18030);

    TextModeBytes input(text);
    if (!input.SkipPast(kLineFeed))
        return result;

    std::array<QByteArray, kExchangeColumnCount> fields;
    for (;;) {
        if (!input.SkipPast(kQuote))
            return result;
        const qsizetype start = input.Position() - 1;
        const qint32 line = input.Line();
        for (int f = 0; f < kExchangeColumnCount; ++f) {
            if ((f > 0 && !input.SkipPast(kQuote)) || !input.ReadField(fields[f])) {
                result.error = kTextFileError;
                result.errorLine = line;
                return result;
            }
        }
        ExchangeRow row = decoder.Row({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        // More quotes on the line than its six fields took: a quote of a title or content.
        if (input.Line() == line && input.LineFrom(input.Position()).contains(kQuote)) {
            const EndReading fromEnd = ReadFromEnd(input.LineFrom(start), decoder);
            if (fromEnd.outcome == EndReading::Outcome::Ambiguous
                || (fromEnd.outcome == EndReading::Outcome::Read && HasAnchors(row))) {
                result.refused.push_back({line, kQuoteInTextReason});
                if (!input.SkipPast(kLineFeed))
                    return result;
                continue;
            }
            if (fromEnd.outcome == EndReading::Outcome::Read)
                row = fromEnd.row;
        }
        result.records.push_back({line, std::move(row)});
        if (!input.SkipPast(kLineFeed))
            return result;
    }
}

TextImport ReadTextImportFile(const QString &path)
{
    const FileRead read = ReadRegularFile(path, kLargestTextFile);
    if (!read.Ok()) {
        TextImport result;
        result.fileProblem = UnreadableTextFileMessage(path, read, kLargestTextFile);
        return result;
    }
    return ReadTextImport(read.bytes);
}
