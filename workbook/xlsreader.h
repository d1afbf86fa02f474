#pragma once

#include "workbook/workbook.h"

#include <QString>

#include <vector>

// Every worksheet of the Excel 97-2003 workbook (BIFF8 in a compound file, as Excel,
// LibreOffice and WPS write .xls files) at path, in the workbook's order, with their cell
// values (see ReadBiff8). Throws WorkbookError, with a text for the user that names the file,
// when it cannot be read (it is missing, a folder, a FIFO, a device or a socket once links are
// followed, unreadable for this user, larger than 1 GiB), is no such workbook, is damaged,
// encrypted, or of Excel 95 or older. The reasons are in Chinese words.
std::vector<WorkbookSheet> ReadXlsSheets(const QString &path);
