#include "exchange/workbookexport.h"

#include "exchange/cxlssheet.h"
#include "exchange/workbookerror.h"

namespace {

const QString kSheetName = QStringLiteral("Sheet1");

} // namespace

WorkbookExport ExportWorkbook(const QString &path, const std::vector<ExchangeRow> &rows)
{
    using Outcome = WorkbookExport::Outcome;
    try {
        CXlsSheet sheet(path, kSheetName, true);
        sheet.BeginBatch();
        // Refused when the header row holds the labels already; that header row stays.
        sheet.PutHeaderRow(ExchangeLabels());
        QString refused;
        qint32 row = 2;
        for (const ExchangeRow &values : rows) {
            // A refused row leaves no gap: a gap would be filled with blank rows.
            if (sheet.PutRow(values.Cells(), row))
                ++row;
            else if (refused.isEmpty())
                refused = sheet.LastError();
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
