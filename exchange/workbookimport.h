#pragma once

#include "exchange/exchangerow.h"

#include <QString>

#include <vector>

// Reading a dropped workbook through CXlsSheet on sheet "Sheet1", without backup (a path that
// does not end in .xls, such as a.xlsx, is read in its UTF-16 text mode with "Sheet1" as the
// separator). Row 1 must begin with the six labels, exactly and in order; further cells are
// allowed, here and in the data rows, and ignored.

inline const QString kWrongFormatMessage = QStringLiteral("文件格式不对");
// Filled with the sheet's row number (the header row is row 1).
inline const QString kBadRowMessage = QStringLiteral("第%1行数据 有错误");

// A data row that is not read, with what the user is told.
struct RowProblem
{
    qint32 row = 0;
    QString message;

    friend bool operator==(const RowProblem &, const RowProblem &) = default;
};

struct WorkbookImport
{
    enum class Outcome {
        Read,        // records and problems hold the data rows
        Empty,       // no sheet "Sheet1", or nothing in it: skipped without a message
        WrongFormat, // row 1 is not the header; message: kWrongFormatMessage
        Unreadable,  // the file cannot be read (not a workbook, damaged, a folder, a FIFO, a
                     // device, no permission, too large); message: why, naming the file
    };

    Outcome outcome = Outcome::Empty;
    QString message;
    // From row 2 on, in sheet order: a row of six cells or more is a record (its line is its
    // row number), a shorter one a problem with kBadRowMessage. Merged by row number they give
    // the sheet's order.
    std::vector<ExchangeRecord> records;
    std::vector<RowProblem> problems;
};

WorkbookImport ReadWorkbookImport(const QString &path);
