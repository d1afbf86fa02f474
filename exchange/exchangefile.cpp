#include "exchange/exchangefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace {

// Stateless: a sequence cut short at the end of one call is not completed by the next.
constexpr auto kConverterFlags = QStringConverter::Flag::Stateless;

} // namespace

ExchangeFormat ExportFormatOf(const QString &path)
{
    return path.contains(QLatin1String(".txt")) ? ExchangeFormat::Text : ExchangeFormat::Workbook;
}

ExchangeFormat ImportFormatOf(const QString &path)
{
    return path.contains(QLatin1String(".xls")) ? ExchangeFormat::Workbook : ExchangeFormat::Text;
}

QByteArray EncodeExchangeText(QStringView text)
{
    thread_local QStringEncoder encoder("GB18030", kConverterFlags);
    return encoder.encode(text);
}

namespace {

bool InRange(uchar byte, uchar low, uchar high)
{
    return byte >= low && byte <= high;
}

// The bytes through ICU's GB18030 decoder.
QString DecodeGb18030(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GB18030", kConverterFlags);
    if (bytes.isEmpty())
        return {};
    // GB18030 keeps ASCII as it is: the dates and numbers of a file need no decoder.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // The stateless decoder drops a sequence cut short at the end without a trace. A line feed
    // after the bytes, which never continues a sequence, makes it a U+FFFD like any other.
    QByteArray ended;
    ended.reserve(bytes.size() + 1);
    ended.append(bytes).append('\n');
    QString text = decoder.decode(ended);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Where a GB18030 character may begin, the positions of the bytes 0x80 that stand alone there.
// A first byte 0x81..0xFE takes a second byte 0x40..0x7E or 0x80..0xFE, or three more bytes
// 0x30..0x39, 0x81..0xFE, 0x30..0x39; a first byte that starts neither is one byte, as the
// decoder takes it, and the scan goes on after it.
std::vector<qsizetype> LoneEuroBytes(QByteArrayView bytes)
{
    std::vector<qsizetype> found;
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const uchar byte = uchar(bytes[i]);
        if (byte == 0x80)
            found.push_back(i);
        if (byte <= 0x80 || byte == 0xFF || i + 1 == size) {
            ++i;
            continue;
        }
        const uchar second = uchar(bytes[i + 1]);
        if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE))
            i += 2;
        else if (InRange(second, 0x30, 0x39) && i + 3 < size && InRange(uchar(bytes[i + 2]), 0x81, 0xFE)
                 && InRange(uchar(bytes[i + 3]), 0x30, 0x39))
            i += 4;
        else
            ++i;
    }
    return found;
}

} // namespace

QString DecodeExchangeText(QByteArrayView bytes)
{
    if (!bytes.contains('\x80'))
        return DecodeGb18030(bytes);
    // The pieces between two lone 0x80 bytes are decoded apart, so that the decoder never
    // takes such a byte into a sequence of its neighbours.
    QString text;
    qsizetype from = 0;
    for (const qsizetype euro : LoneEuroBytes(bytes)) {
        text += DecodeGb18030(bytes.sliced(from, euro - from));
        text += u'\u20AC';
        from = euro + 1;
    }
    text += DecodeGb18030(bytes.sliced(from));
    return text;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of bytes (which holds at least one
// byte above 0x7F first), 0 when it is malformed, or -1 when the bytes end inside it.
qsizetype Utf8SequenceLength(QByteArrayView bytes)
{
    const uchar lead = uchar(bytes[0]);
    qsizetype length = 0;
    uchar low = 0x80, high = 0xBF; // the range of the second byte
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // the surrogates above
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    } else {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (i == bytes.size())
            return -1;
        const uchar byte = uchar(bytes[i]);
        if (i == 1 ? !InRange(byte, low, high) : !InRange(byte, 0x80, 0xBF))
            return 0;
    }
    return length;
}

bool IsUtf8BeyondAscii(QByteArrayView bytes)
{
    bool beyondAscii = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (uchar(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const qsizetype length = Utf8SequenceLength(bytes.sliced(i));
        if (length == 0)
            return false;
        if (length < 0)
            return true; // cut short by the end: the bytes before it decide, and it is beyond ASCII
        beyondAscii = true;
        i += length;
    }
    return beyondAscii;
}

} // namespace

DetectedEncoding DetectTextEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {TextEncoding::Utf8, 3};
    if (bytes.startsWith("\xFF\xFE"))
        return {TextEncoding::Utf16Le, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TextEncoding::Utf16Be, 2};
    return {IsUtf8BeyondAscii(bytes) ? TextEncoding::Utf8 : TextEncoding::Gb18030, 0};
}
