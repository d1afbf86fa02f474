#pragma once

#include "exchange/workbook.h"

#include <QString>

#include <vector>

// Every worksheet of the Excel workbook (BIFF2 to BIFF8, as Excel, LibreOffice and WPS write
// them) at path, in the workbook's order, with their cell values. Numbers that carry a date or
// time format come as Date, DateTime or Time cells. Throws WorkbookError, with a text for the
// user, when the file cannot be opened or is not a readable workbook.
std::vector<WorkbookSheet> ReadXlsSheets(const QString &path);
