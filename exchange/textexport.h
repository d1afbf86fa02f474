#pragma once

#include "exchange/exchangerow.h"
#include "exchange/filereplace.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QIODevice;

// The text file of an export, byte for byte. Line 1 is the header: the six labels, each in
// double quotes, one space between two, in GB18030 (the 49 bytes a Chinese Windows system
// writes in code page 936). Every further line is one row: its six texts in double quotes, one
// space between two, none after the last. Every line ends in CR LF. In the title and the
// content a line feed is written as "|" (a carriage return stays), so a row never spans lines;
// a "|" of the text itself reads back as a line feed. Double quotes inside a text are written
// as they stand. Texts are in GB18030 (exchangefile.h), no byte-order mark.

// The header line, CR LF included.
QByteArray ExportTextHeader();
// One row's line, CR LF included.
QByteArray ExportTextLine(const ExchangeRow &row);
// The whole file: the header line and a line for every row, in order.
QByteArray ExportText(const std::vector<ExchangeRow> &rows);
// Called after each row written with the number of rows written so far; false stops the work.
using RowProgress = std::function<bool(qsizetype rowsDone)>;

// Writes the same bytes to an open device, a line at a time. False when a write fails or
// progress stops it; what was written before stays.
bool WriteExportText(QIODevice &device, const std::vector<ExchangeRow> &rows,
                     const RowProgress &progress = {});

// The positions of the rows that hold a double quote in any of their texts. The layout has no
// escape for it: a reader takes it for the end of the field, so such a row does not read back
// as it was written.
std::vector<qsizetype> RowsWithQuotes(const std::vector<ExchangeRow> &rows);

// A text export to a file, and what the user is told of it.
struct TextExport
{
    // Written: every row is in the file; Refused, WriteFailed: as ReplaceFile says; Stopped:
    // progress stopped it, the file is as it was, no message.
    using Outcome = ReplacedFile::Outcome;

    Outcome outcome = Outcome::Written;
    // Written: "导出成功", and when rows hold a double quote, how many, which (exportreport.h)
    // and that a workbook holds them. Refused: "打开文件错误：" and why; WriteFailed:
    // "写文件时产生错误：" and why; both say what became of the file. Stopped: empty.
    QString message;
    std::vector<qsizetype> quoted; // Written: RowsWithQuotes
};

// Writes the rows to the file at path, replacing it only once the new one is complete: the
// new file is written beside it and renamed over it, so a failure or a killed program leaves
// the old file whole. Where the folder takes no new file, the export is refused before
// anything is written; it never writes into the old file. progress as for WriteExportText.
TextExport ExportTextFile(const QString &path, const std::vector<ExchangeRow> &rows,
                          const RowProgress &progress = {});
