#include "exchange/workbookexport.h"

#include "exchange/cxlssheet.h"
#include "exchange/workbookerror.h"

namespace {

const QString kSheetName = QStringLiteral("Sheet1");

} // namespace

WorkbookExport ExportWorkbook(const QString &path, const std::vector<ExchangeRow> &rows,
                              const RowProgress &progress)
{
    using Outcome = WorkbookExport::Outcome;
    try {
        CXlsSheet sheet(path, kSheetName, true);
        sheet.BeginBatch();
        // Refused when the header row holds the labels already; that header row stays.
        sheet.PutHeaderRow(ExchangeLabels());
        QString refused;
        qint32 row = 2;
        for (size_t i = 0; i < rows.size(); ++i) {
            // A refused row leaves no gap: a gap would be filled with blank rows.
            if (sheet.PutRow(rows[i].Cells(), row))
                ++row;
            else if (refused.isEmpty())
                refused = sheet.LastError();
            if (progress && !progress(qsizetype(i + 1)))
                return {Outcome::Stopped, {}};
        }
        if (!sheet.Save())
            return {Outcome::SaveFailed, sheet.LastError()};
        if (!refused.isEmpty())
            return {Outcome::RowRefused, refused};
        return {};
    } catch (const WorkbookError &error) {
        return {Outcome::Unreadable, error.Message()};
    }
}
