#pragma once

#include "exchange/exchangerow.h"

#include <QString>

#include <vector>

class QWidget;
class ReminderStore;

// The save dialog of an export, modal to owner: titled "选择文件", with the file types
// "文本文件 (*.txt)", "Excel文件 (*.xls)" and "iCalendar文件 (*.ics)", in this order. A name
// typed without a suffix gets the suffix of the type chosen (.txt, .xls or .ics); an existing
// file is replaced only once the user has agreed. The chosen path, or empty when the user
// cancels.
QString ChooseExportFile(QWidget *owner);

// Writes rows to the file at path and tells the user on owner how it went, in plain messages.
// A path that contains ".txt" gets the text layout (ExportTextFile, textexport.h); any other
// goes through CXlsSheet (ExportWorkbook, workbookexport.h). Either file is replaced only once
// the new one is completely written; where its folder takes no new file, the export is
// refused and the old file stays whole (platform/writeproblem.h).
//
// Messages: "导出成功" when every row is in the file, then on its own line, when repeating
// (> 0) of the rows are repeating reminders written as their first occurrence,
// "其中N条为重复提醒，仅导出首次" (RepeatingNote), for a text file followed by the rows that
// hold a double quote; otherwise the text of ExportTextFile or ExportWorkbook: why the
// file could not be opened or written and what became of it, or which rows a workbook left
// out. More than LongWork::kLongWorkRows rows show a progress dialog; when the user cancels
// there, the file stays as it was (but for a workbook's backup sheet, which is made first)
// and nothing is shown.
void ExportRows(const std::vector<ExchangeRow> &rows, const QString &path, QWidget *owner,
                qsizetype repeating = 0);

// Writes the reminders with these IDs, as the store's loaded list holds them, to the iCalendar
// file at path (GatherIcsReminders, ExportIcsFile: icsgather.h, icsexport.h), their rules,
// stopped occurrences, warnings and identities with them, and tells the user on owner how it
// went: "导出成功" (with the number of IDs the list no longer holds, on its own line, when
// there are any), or why the file could not be opened or written and what became of it, or the
// store's error when the identities cannot be kept (no file is written then). The file is
// replaced only once complete, as for ExportRows; more than LongWork::kLongWorkRows reminders
// show a progress dialog, and when the user cancels there, the file stays as it was and
// nothing is shown.
void ExportIcs(ReminderStore &store, const std::vector<qint32> &ids, const QString &path,
               QWidget *owner);
