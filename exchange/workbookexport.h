#pragma once

#include "exchange/exchangerow.h"
#include "exchange/textexport.h"

#include <QString>

#include <vector>

// The workbook of an export, written through CXlsSheet on sheet "Sheet1" with the backup flag
// set: an existing sheet is first copied to "Sheet1备份" (only the first time; later copies
// fail without a word). In one batch: the header row of the six labels (an earlier export's
// header row, which holds them already, stays; other names are kept and the labels appended
// after them), then the rows from row 2 on, replacing what stood there, later rows kept; then
// one Save. Cells are the rows' texts unchanged, line feeds included. A path that does not end
// in .xls is written in CXlsSheet's text mode with "Sheet1" as the separator.
//
// The file is replaced only once the new one is completely written (workbook/workbook.h,
// workbook/cxlssheet.h). Where its folder takes no new file (platform/writeproblem.h), the
// export is refused before the file is read or anything is written.
struct WorkbookExport
{
    enum class Outcome {
        Written,     // every row is in the file
        RowRefused,  // the file is written without the rows that do not fit a sheet (more than
                     // 255 characters in a cell, past row 65,536), the others closing up
        SaveFailed,  // nothing is written, but for the backup sheet, which is made first; also
                     // when the file cannot be replaced at all, before anything is read
        Unreadable,  // the file exists but is not a readable workbook; nothing is written
        Stopped,     // progress stopped it before the Save: the file is as it was, but for
                     // the backup sheet, which is made first
    };

    // Why a row is not in the file.
    enum class Limit {
        CellText, // a cell of more than 255 characters
        LastRow,  // past the sheet's last row, 65,536
        Other,    // what the sheet said (its last error)
    };

    struct LeftOut
    {
        qsizetype position = 0; // in the rows given
        Limit limit = Limit::Other;
        QString reason; // the sheet's last error for the row, trimmed

        friend bool operator==(const LeftOut &, const LeftOut &) = default;
    };

    Outcome outcome = Outcome::Written;
    // For the user, in place of the message of success; empty when Written.
    //   RowRefused: the first row's reason ("单元格文字超过255个字符", "行数超过65536行"), then
    //   the file and the sheet rows written, then the reminders left out by reason, each
    //   group with what the user can do (a listing as exportreport.h makes it).
    //   SaveFailed: the sheet's last error or why the file cannot be replaced, and what became
    //   of the file. Unreadable: why, and that nothing was written.
    QString error;
    qsizetype written = 0;        // rows put into the sheet: rows 2 to written + 1
    std::vector<LeftOut> leftOut; // RowRefused: the rows not written, in order

    bool Ok() const { return outcome == Outcome::Written; }
};

// progress is called after each row is put into the sheet in memory, before the one Save.
WorkbookExport ExportWorkbook(const QString &path, const std::vector<ExchangeRow> &rows,
                              const RowProgress &progress = {});
