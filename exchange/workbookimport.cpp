#include "exchange/workbookimport.h"

#include "workbook/cxlssheet.h"
#include "workbook/workbookerror.h"

#include <algorithm>

namespace {

const QString kSheetName = QStringLiteral("Sheet1");

bool IsHeader(const QStringList &cells)
{
    const QStringList &labels = ExchangeLabels();
    return cells.size() >= labels.size() && std::equal(labels.begin(), labels.end(), cells.begin());
}

} // namespace

WorkbookImport ReadWorkbookImport(const QString &path)
{
    using Outcome = WorkbookImport::Outcome;
    WorkbookImport result;
    try {
        CXlsSheet sheet(path, kSheetName, false);
        if (sheet.RowCount() == 0)
            return result;
        QStringList cells;
        if (!sheet.GetRow(1, cells) || !IsHeader(cells)) {
            result.outcome = Outcome::WrongFormat;
            result.message = kWrongFormatMessage;
            return result;
        }
        result.outcome = Outcome::Read;
        for (qint32 row = 2; row <= sheet.RowCount(); ++row) {
            if (sheet.GetRow(row, cells) && cells.size() >= kExchangeColumnCount)
                result.records.push_back({row, ExchangeRow::FromCells(cells)});
            else
                result.problems.push_back({row, kBadRowMessage.arg(row)});
        }
        return result;
    } catch (const WorkbookError &error) {
        return {Outcome::Unreadable, error.Message(), {}, {}};
    }
}
