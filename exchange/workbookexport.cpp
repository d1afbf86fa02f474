#include "exchange/workbookexport.h"

#include "exchange/cxlssheet.h"
#include "exchange/workbookerror.h"
#include "exchange/writeproblem.h"

#include <QFileInfo>

namespace {

const QString kSheetName = QStringLiteral("Sheet1");

QString CannotWrite(const QString &path)
{
    return CXlsSheet::IsWorkbookName(path) ? QStringLiteral("无法写入工作簿“%1”：").arg(path)
                                           : QStringLiteral("无法写入文件“%1”：").arg(path);
}

} // namespace

WorkbookExport ExportWorkbook(const QString &path, const std::vector<ExchangeRow> &rows,
                              const RowProgress &progress)
{
    using Outcome = WorkbookExport::Outcome;
    const bool existed = QFileInfo::exists(path);
    if (const QString problem = ReplaceProblem(path); !problem.isEmpty()) {
        WorkbookExport refused{Outcome::SaveFailed, CannotWrite(path) + problem};
        if (existed)
            refused.error += QLatin1Char('\n') + UnchangedNote(path, true);
        return refused;
    }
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
                refused = sheet.LastError().trimmed();
            if (progress && !progress(qsizetype(i + 1)))
                return {Outcome::Stopped, {}};
        }
        if (!sheet.Save()) {
            QString error = sheet.LastError().trimmed();
            if (existed)
                error += QStringLiteral("\n文件“%1”中原有的内容没有改动。").arg(path);
            else
                error += QLatin1Char('\n') + UnchangedNote(path, false);
            return {Outcome::SaveFailed, error};
        }
        if (!refused.isEmpty())
            return {Outcome::RowRefused, refused};
        return {};
    } catch (const WorkbookError &error) {
        return {Outcome::Unreadable,
                error.Message() + QStringLiteral("\n没有导出，原文件没有改动。请另选一个文件。")};
    }
}
