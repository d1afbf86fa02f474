#pragma once

#include "workbook/workbook.h"

#include <QByteArray>

#include <vector>

struct BiffReading
{
    enum class Status { Read, Damaged, OldFormat, Password };

    Status status = Status::Damaged;
    std::vector<WorkbookSheet> sheets;
};

// The worksheets of a Workbook stream in the BIFF8 format (Excel 97 to 2003, and what
// LibreOffice and WPS write as .xls), in the workbook's order; chart and macro sheets are
// skipped. Cells come as texts (shared strings, inline strings), numbers, booleans, and
// Date, DateTime or Time cells when their number carries a date or time format; a formula
// comes as the value it last had; error values as their text ("#DIV/0!"). Cells past
// column IV are not read.
// Every length and offset is checked against the stream: a stream that does not hold what its
// records say gives Damaged; a stream of Excel 95 or older gives OldFormat, an encrypted one
// Password.
BiffReading ReadBiff8(const QByteArray &stream);
