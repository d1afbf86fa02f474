#pragma once

#include "workbook/workbook.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The Workbook stream of an Excel 97-2003 file (BIFF8) holding these sheets in this order, the
// first one active: the workbook globals (code page 1200, fonts, cell formats, one BOUNDSHEET
// per sheet, the shared string table with CONTINUE records where it outgrows one record, its
// EXTSST index), then each sheet with its DIMENSIONS, ROW records, LABELSST cells for texts,
// BOOLERR cells for booleans and NUMBER cells for numbers, dates (yyyy-mm-dd,
// yyyy-mm-dd hh:mm:ss) and times (hh:mm:ss).
// Dates count from 1900 as Excel does on Windows. An empty text is written as no cell.
// Fails, with an empty result and a text in *error, for no sheet at all, a sheet name over 255
// characters, a text over 32,767 characters, or a sheet over 65,536 rows or 256 columns.
QByteArray BiffWorkbookStream(const std::vector<WorkbookSheet> &sheets, QString *error);
