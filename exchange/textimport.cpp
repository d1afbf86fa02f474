#include "exchange/textimport.h"

#include "platform/regularfile.h"

#include <QByteArray>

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

QString DecodeField(const QByteArray &bytes, bool joinsLines)
{
    QString text = DecodeExchangeText(bytes);
    if (joinsLines)
        text.replace(u'|', u'\n');
    return text;
}

} // namespace

TextImport ReadTextImport(QByteArrayView bytes)
{
    TextImport result;
    TextModeBytes input(bytes);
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
        result.records.push_back({line,
                                  {DecodeField(fields[0], true), DecodeField(fields[1], true),
                                   DecodeField(fields[2], false), DecodeField(fields[3], false),
                                   DecodeField(fields[4], false), DecodeField(fields[5], false)}});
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
