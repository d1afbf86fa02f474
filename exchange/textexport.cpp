#include "exchange/textexport.h"

#include "exchange/exchangefile.h"
#include "exchange/exportreport.h"
#include "exchange/filereplace.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr char16_t kQuote = u'"';

void AppendField(QString &line, const QString &text, bool joinsLines)
{
    line += kQuote;
    if (joinsLines) {
        const qsizetype at = line.size();
        line += text;
        for (qsizetype i = at; i < line.size(); ++i) {
            if (line[i] == u'\n')
                line[i] = u'|';
        }
    } else {
        line += text;
    }
    line += kQuote;
}

} // namespace

QByteArray ExportTextHeader()
{
    // The labels' code page 936 bytes, which GB18030 shares: fixed, whatever the texts' code page.
    return QByteArrayLiteral("\"\xB1\xEA\xCC\xE2\" \"\xC4\xDA\xC8\xDD\" \"\xBF\xAA\xCA\xBC\xCA\xB1\xBC\xE4\" "
                             "\"\xBD\xE1\xCA\xF8\xCA\xB1\xBC\xE4\" \"\xC8\xAB\xCC\xEC\" \"\xCC\xE1\xD0\xD1\"\r\n");
}

QByteArray ExportTextLine(const ExchangeRow &row)
{
    QString line;
    line.reserve(row.title.size() + row.content.size() + row.beginText.size() + row.endText.size()
                 + row.wholeDayWord.size() + row.remindingWord.size() + 19);
    AppendField(line, row.title, true);
    line += u' ';
    AppendField(line, row.content, true);
    line += u' ';
    AppendField(line, row.beginText, false);
    line += u' ';
    AppendField(line, row.endText, false);
    line += u' ';
    AppendField(line, row.wholeDayWord, false);
    line += u' ';
    AppendField(line, row.remindingWord, false);
    line += QLatin1String("\r\n");
    // Each character encodes on its own in GB18030, so the line at once gives the same bytes as
    // its pieces one by one.
    return EncodeExchangeText(line);
}

QByteArray ExportText(const std::vector<ExchangeRow> &rows)
{
    QByteArray bytes = ExportTextHeader();
    for (const ExchangeRow &row : rows)
        bytes += ExportTextLine(row);
    return bytes;
}

bool WriteExportText(QIODevice &device, const std::vector<ExchangeRow> &rows,
                     const RowProgress &progress)
{
    const QByteArray header = ExportTextHeader();
    if (device.write(header) != header.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QByteArray line = ExportTextLine(rows[i]);
        if (device.write(line) != line.size())
            return false;
        if (progress && !progress(qsizetype(i + 1)))
            return false;
    }
    return true;
}

std::vector<qsizetype> RowsWithQuotes(const std::vector<ExchangeRow> &rows)
{
    std::vector<qsizetype> quoted;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QStringList cells = rows[i].Cells();
        if (std::any_of(cells.begin(), cells.end(), [](const QString &cell) { return cell.contains(kQuote); }))
            quoted.push_back(qsizetype(i));
    }
    return quoted;
}

TextExport ExportTextFile(const QString &path, const std::vector<ExchangeRow> &rows,
                          const RowProgress &progress)
{
    using Outcome = TextExport::Outcome;
    const ReplacedFile replaced = ReplaceFile(path, [&](QIODevice &device) {
        bool stopped = false;
        const bool written = WriteExportText(device, rows, [&](qsizetype done) {
            stopped = progress && !progress(done);
            return !stopped;
        });
        return stopped ? DeviceWrite::Stopped : written ? DeviceWrite::Done : DeviceWrite::Failed;
    });
    if (replaced.outcome != Outcome::Written)
        return {replaced.outcome, replaced.message, {}};

    TextExport result{Outcome::Written, kExportedMessage, RowsWithQuotes(rows)};
    if (!result.quoted.empty()) {
        result.message += QStringLiteral("\n其中%1条提醒的文字含有双引号(\")。文本文件中每段文字的两边也是双引号，"
                                         "读回时分不清，这些提醒会读错：\n")
                              .arg(result.quoted.size())
                          + ListReminders(rows, result.quoted)
                          + QStringLiteral("要完整保存它们，请把它们导出为Excel文件(*.xls)。");
    }
    return result;
}
