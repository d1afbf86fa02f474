#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One worksheet of a file, held in memory as text rows numbered from 1; row 1 is the header
// row (the column names). Construction reads the file; callers read, add and replace rows and
// write the whole sheet back with Save.
//
// The mode follows from the file name: when its last four characters, lower-cased, are ".xls"
// (REPORT.XLS too, not a.xlsx or a.xls.txt), the file is an Excel 97-2003 workbook and the
// second construction text names the sheet; otherwise the file is UTF-16 text and the second
// text is the separator between two quoted cells, which must not be empty.
//
// Stored row format: every cell in double quotes, the separator between two quoted cells, so
// cells a, b with separator S are "a"S"b". In workbook mode the separator is " ,;.?" (space,
// comma, semicolon, full stop, question mark). GetRow splits a row at every separator between
// quotes; a cell that itself holds that quoted separator therefore reads back as two cells.
//
// Workbook mode reads the sheet's first row as the column names (an empty one reads as "F"
// and its column number) and every further row of its used range, from column A, as a data
// row; numbers, dates and formulas' values as text (see WorkbookCell::Text). Save keeps every
// other sheet of the workbook with its values, empties this sheet, gives it the header cells
// and appends every data row, all as text; the file is replaced only once the new one is
// completely written. An empty cell written is no cell in the file, so data rows of empty
// cells only at the end of the sheet do not read back. Cells are stored as
// they stand, apostrophes and double quotes included. A sheet holds at most 256 columns and
// 65,536 rows (header included) of cells of at most 255 characters; a row beyond these is
// refused, never cut short.
//
// Text mode files are UTF-16 little-endian without byte-order mark, one stored row per line.
// Save ends every line with CR LF. Load takes LF and CR LF as line ends; a lone CR is part of
// its line; a byte-order mark at the start is dropped, and an odd last byte is ignored.
//
// A workbook file that exists but cannot be read as one (not a workbook, damaged, protected
// by a password, of Excel 95 or older, unreadable) makes construction and Save throw
// WorkbookError, whose text is for the user; so do PutHeaderRow and PutRow, which save unless
// a batch is open. In text mode construction throws it for a file that exists but cannot be
// read: a folder, a FIFO, a device or a socket once links are followed (never waited on or
// read), one this user may not read, one of more than kLargestTextFile bytes
// (platform/regularfile.h); a missing file is a new one. A failed Save leaves the file as it
// was. Every other failure returns false and leaves a text in LastError. After any failure the
// object stays usable; the rows in memory are not rolled back.
class CXlsSheet
{
public:
    // backup: copy the existing contents aside first, to a new sheet named after this one with
    // "备份" appended (workbook mode; Sheet1 to Sheet1备份), or to the file name with ".bak"
    // appended (text mode). If that copy fails (an earlier one exists), nothing is reported.
    CXlsSheet(const QString &fileName, const QString &sheetOrSeparator, bool backup);

    // True when a sheet on this file name is in workbook mode (see above).
    static bool IsWorkbookName(const QString &fileName);

    // Makes the names the header row; a header row read from the file is extended by them.
    // In workbook mode a name that the header row holds already is refused.
    bool PutHeaderRow(const QStringList &names);
    // row 0 appends after the last row; 1 to RowCount replaces that row (1 is the header row);
    // a larger number places the row there after blank rows. Saves at once unless BeginBatch.
    bool PutRow(const QStringList &cells, qint32 row);
    // The cells of the given row; row 0 reads the current row (from 1 on) and moves on. False
    // past the last row.
    bool GetRow(qint32 row, QStringList &cells);
    // Writes the whole sheet to the file; ends a batch.
    bool Save();
    // From now until the next successful Save, PutRow only changes the rows in memory.
    void BeginBatch();
    qint32 RowCount() const;
    QString LastError() const;

private:
    bool Load();
    bool LoadWorkbook();
    bool LoadText();
    bool SaveWorkbook();
    bool SaveText();
    QString JoinRow(const QStringList &cells) const;
    QString BlankRow() const;

    bool m_loaded = false;
    bool m_backup = false;
    bool m_workbook = false;
    bool m_batch = false;
    qint32 m_currentRow = 1;
    qint32 m_rowCount = 0;
    qint16 m_columnCount = 0;
    QString m_sheetName;
    QString m_fileName;
    QString m_separator;
    QString m_lastError;
    QStringList m_headerCells;
    QStringList m_rows; // element 0 is row 1
};
