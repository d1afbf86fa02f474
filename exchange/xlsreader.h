#pragma once

#include "exchange/workbook.h"

#include <QString>

#include <vector>

// Every worksheet of the Excel 97-2003 workbook (BIFF8 in a compound file, as Excel,
// LibreOffice and WPS write .xls files) at path, in the workbook's order, with their cell
// values (see ReadBiff8). Throws WorkbookError, with a text for the user, when the file cannot
// be read, is no such workbook, is damaged, encrypted, or of Excel 95 or older.
std::vector<WorkbookSheet> ReadXlsSheets(const QString &path);
