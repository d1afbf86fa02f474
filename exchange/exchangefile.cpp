#include "exchange/exchangefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

QString DecodeExchangeText(QByteArrayView bytes)
{
    thread_local QStringDecoder decoder("GB18030", kConverterFlags);
    if (bytes.isEmpty())
        return {};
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

QString UnreadableTextFileMessage(const QString &path, const FileRead &read, qint64 limit)
{
    QString reason = DescribeFileProblem(read);
    if (read.problem == FileProblem::TooLarge)
        reason += QStringLiteral("(超过%1 MB)").arg(limit >> 20);
    return QStringLiteral("无法读取文件“%1”：%2").arg(path, reason);
}
