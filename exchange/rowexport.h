#pragma once

#include "exchange/exchangerow.h"

#include <QString>

#include <vector>

class QWidget;

// The save dialog of an export, modal to owner: titled "选择文件", with the file types
// "文本文件 (*.txt)" and "Excel文件 (*.xls)", the text type first. A name typed without a
// suffix gets the suffix of the type chosen (.txt, or .xls with the Excel type); an existing
// file is replaced only once the user has agreed. The chosen path, or empty when the user
// cancels.
QString ChooseExportFile(QWidget *owner);

// Writes rows to the file at path and tells the user on owner how it went, in plain messages.
// A path that contains ".txt" gets the text layout (textexport.h); any other goes through
// CXlsSheet (workbookexport.h). The text file is replaced only once it is completely written
// (where its directory takes no new file, it is written in place).
//
// Messages: "导出成功" when every row is in the file; "打开文件错误" when the text file cannot be
// opened for writing; the reason when a write, the workbook's Save or a row fails, or the
// workbook file is no workbook. More than LongWork::kLongWorkRows rows show a progress dialog;
// when the user cancels there, the file stays as it was (but for a workbook's backup sheet,
// which is made first) and nothing is shown.
void ExportRows(const std::vector<ExchangeRow> &rows, const QString &path, QWidget *owner);
