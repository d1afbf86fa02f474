#include "exchange/fileexport.h"

#include "exchange/exchangefile.h"
#include "exchange/exportreport.h"
#include "exchange/workbookexport.h"

namespace {

FileExport WriteTextFile(const std::vector<ExchangeRow> &rows, const QString &path,
                         const RowProgress &progress, qsizetype repeating)
{
    const TextExport result = ExportTextFile(path, rows, progress);
    switch (result.outcome) {
    case TextExport::Outcome::Written:
        return {FileExport::Outcome::Written, WithRepeatingNote(result.message, repeating)};
    case TextExport::Outcome::Stopped:
        return {FileExport::Outcome::Stopped, {}};
    case TextExport::Outcome::Refused:
    case TextExport::Outcome::WriteFailed:
        break;
    }
    return {FileExport::Outcome::Failed, result.message};
}

FileExport WriteWorkbook(const std::vector<ExchangeRow> &rows, const QString &path,
                         const RowProgress &progress, qsizetype repeating)
{
    const WorkbookExport result = ExportWorkbook(path, rows, progress);
    if (result.outcome == WorkbookExport::Outcome::Stopped)
        return {FileExport::Outcome::Stopped, {}};
    if (result.Ok())
        return {FileExport::Outcome::Written, WithRepeatingNote(kExportedMessage, repeating)};
    return {FileExport::Outcome::Failed, result.error};
}

} // namespace

FileExport ExportToFile(const std::vector<ExchangeRow> &rows, const QString &path,
                        const RowProgress &progress, qsizetype repeating)
{
    switch (ExportFormatOf(path)) {
    case ExchangeFormat::Text:
        return WriteTextFile(rows, path, progress, repeating);
    case ExchangeFormat::Workbook:
        break;
    }
    return WriteWorkbook(rows, path, progress, repeating);
}
