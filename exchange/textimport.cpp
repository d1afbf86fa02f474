#include "exchange/textimport.h"

#include "platform/regularfile.h"

#include <QByteArray>
#include <QtEndian>

#include <array>
#include <optional>

namespace {

constexpr char kQuote = '"';
constexpr char kLineFeed = '\n';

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
    bool ReadField(QByteArray &field)
    {
        field.clear();
        for (std::optional<char> byte = Next(); byte; byte = Next()) {
            if (*byte == kQuote)
                return true;
            field.append(*byte);
        }
        return false;
    }

    // The line the next byte lies on, the first line being 1.
    qint32 Line() const { return m_line; }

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
        const qint32 line = input.Line();
        for (int f = 0; f < kExchangeColumnCount; ++f) {
            if ((f > 0 && !input.SkipPast(kQuote)) || !input.ReadField(fields[f])) {
                result.error = kTextFileError;
                result.errorLine = line;
                return result;
            }
        }
        result.records.push_back(
            {line, decoder.Row({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]})});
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
