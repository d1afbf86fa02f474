#include "exchange/workbookexport.h"

#include "exchange/exportreport.h"
#include "platform/writeproblem.h"
#include "workbook/cxlssheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookerror.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kSheetName = QStringLiteral("Sheet1");

bool HasLongCell(const QStringList &cells)
{
    return std::any_of(cells.begin(), cells.end(),
                       [](const QString &cell) { return cell.size() > kCellTextLimit; });
}

QString CannotWrite(const QString &path)
{
    return CXlsSheet::IsWorkbookName(path) ? QStringLiteral("无法写入工作簿“%1”：").arg(path)
                                           : QStringLiteral("无法写入文件“%1”：").arg(path);
}

// The rows left out for one reason: why, which, and what the user can do.
QString LeftOutGroup(const std::vector<ExchangeRow> &rows, const std::vector<WorkbookExport::LeftOut> &leftOut,
                     const QString &reason)
{
    std::vector<qsizetype> positions;
    WorkbookExport::Limit limit = WorkbookExport::Limit::Other;
    for (const WorkbookExport::LeftOut &row : leftOut) {
        if (row.reason == reason) {
            positions.push_back(row.position);
            limit = row.limit;
        }
    }
    const QString listing = ListReminders(rows, positions);
    const qsizetype count = qsizetype(positions.size());
    switch (limit) {
    case WorkbookExport::Limit::CellText:
        return QStringLiteral("以下%1条提醒没有写入，因为Excel文件的单元格最多只能放%2个字符：\n")
                   .arg(count)
                   .arg(kCellTextLimit)
               + listing + QStringLiteral("要完整保存它们，请导出为文本文件(*.txt)。\n");
    case WorkbookExport::Limit::LastRow:
        return QStringLiteral("以下%1条提醒没有写入，因为Excel 97-2003的工作表最多%2行(第1行是列头)：\n")
                   .arg(count)
                   .arg(kSheetRowLimit)
               + listing + QStringLiteral("请把它们另外导出到别的Excel文件，或导出为文本文件(*.txt)。\n");
    case WorkbookExport::Limit::Other:
        break;
    }
    return QStringLiteral("以下%1条提醒没有写入(%2)：\n").arg(count).arg(reason) + listing;
}

QString LeftOutMessage(const QString &path, const std::vector<ExchangeRow> &rows, const WorkbookExport &result)
{
    QString text = result.leftOut.front().reason + QLatin1Char('\n');
    if (result.written == 0)
        text += QStringLiteral("文件“%1”已保存，但没有写入任何提醒。\n").arg(path);
    else if (result.written == 1)
        text += QStringLiteral("已写入文件“%1”：1条提醒，在工作表%2的第2行。\n").arg(path, kSheetName);
    else
        text += QStringLiteral("已写入文件“%1”：%2条提醒，在工作表%3的第2行到第%4行。\n")
                    .arg(path)
                    .arg(result.written)
                    .arg(kSheetName)
                    .arg(result.written + 1);
    // A group for each reason, in the order the reasons first came up.
    QStringList reasons;
    for (const WorkbookExport::LeftOut &row : result.leftOut) {
        if (!reasons.contains(row.reason))
            reasons.append(row.reason);
    }
    for (const QString &reason : std::as_const(reasons))
        text += LeftOutGroup(rows, result.leftOut, reason);
    text.chop(1);
    return text;
}

} // namespace

WorkbookExport ExportWorkbook(const QString &path, const std::vector<ExchangeRow> &rows,
                              const RowProgress &progress)
{
    using Outcome = WorkbookExport::Outcome;
    using Limit = WorkbookExport::Limit;
    const bool existed = QFileInfo::exists(path);
    if (const QString problem = ReplaceProblem(path); !problem.isEmpty()) {
        WorkbookExport refused{Outcome::SaveFailed, CannotWrite(path) + problem, 0, {}};
        if (existed)
            refused.error += QLatin1Char('\n') + UnchangedNote(path, true);
        return refused;
    }
    try {
        CXlsSheet sheet(path, kSheetName, true);
        sheet.BeginBatch();
        // Refused when the header row holds the labels already; that header row stays.
        sheet.PutHeaderRow(ExchangeLabels());
        WorkbookExport result;
        qint32 row = 2;
        for (size_t i = 0; i < rows.size(); ++i) {
            const QStringList cells = rows[i].Cells();
            // A refused row leaves no gap: a gap would be filled with blank rows.
            if (sheet.PutRow(cells, row)) {
                ++row;
                ++result.written;
            } else {
                const Limit limit = HasLongCell(cells) ? Limit::CellText
                                    : row > kSheetRowLimit ? Limit::LastRow
                                                           : Limit::Other;
                result.leftOut.push_back({qsizetype(i), limit, sheet.LastError().trimmed()});
            }
            if (progress && !progress(qsizetype(i + 1)))
                return {Outcome::Stopped, {}, 0, {}};
        }
        if (!sheet.Save()) {
            QString error = sheet.LastError().trimmed();
            if (existed)
                error += QStringLiteral("\n文件“%1”中原有的内容没有改动。").arg(path);
            else
                error += QLatin1Char('\n') + UnchangedNote(path, false);
            return {Outcome::SaveFailed, error, 0, {}};
        }
        if (!result.leftOut.empty()) {
            result.outcome = Outcome::RowRefused;
            result.error = LeftOutMessage(path, rows, result);
        }
        return result;
    } catch (const WorkbookError &error) {
        return {Outcome::Unreadable,
                error.Message() + QStringLiteral("\n没有导出，原文件没有改动。请另选一个文件。"), 0, {}};
    }
}
