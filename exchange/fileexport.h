#pragma once

#include "exchange/exchangerow.h"
#include "exchange/textexport.h"

#include <QString>
#include <QtGlobal>

#include <vector>

// An export of rows to a file in the format its path chooses (ExportFormatOf): the text layout
// (ExportTextFile) or CXlsSheet (ExportWorkbook), and what the user is told of it.
struct FileExport
{
    enum class Outcome {
        Written, // every row is in the file
        Failed,  // the file is not written, or written without some rows: message says which
        Stopped, // progress stopped it: the file is as it was (but for a workbook's backup
                 // sheet, which is made first); no message
    };

    Outcome outcome = Outcome::Written;
    // Written: "导出成功", then on its own line, when repeating (> 0) of the rows are repeating
    // reminders written as their first occurrence, "其中N条为重复提醒，仅导出首次"
    // (RepeatingNote), for a text file followed by the rows that hold a double quote.
    // Failed: the text of ExportTextFile or ExportWorkbook (why the file could not be opened
    // or written and what became of it, or which rows a workbook left out). Stopped: empty.
    QString message;
};

FileExport ExportToFile(const std::vector<ExchangeRow> &rows, const QString &path,
                        const RowProgress &progress = {}, qsizetype repeating = 0);
