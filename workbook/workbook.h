#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// How big a worksheet of an Excel 97-2003 workbook may be, and how long a text its cells take
// here (the columns of a sheet are made to hold 255 characters).
constexpr int kSheetColumnLimit = 256;   // A to IV
constexpr int kSheetRowLimit = 65536;
constexpr int kCellTextLimit = 255;

// One cell as a reader found it or as a writer puts it.
struct WorkbookCell
{
    enum class Kind { Empty, Text, Number, Boolean, Date, DateTime, Time };

    Kind kind = Kind::Empty;
    // Text: the cell's text. Date, DateTime, Time: the value as yyyy-mm-dd, yyyy-mm-dd hh:mm:ss
    // or hh:mm:ss.
    QString text;
    double number = 0; // Number: the value; Boolean: 1 or 0

    static WorkbookCell FromText(const QString &text);

    // The cell as one text: a text as it stands; a whole number without decimals ("42", not
    // "42.0"), any other number in its shortest exact form; a date as yyyy-mm-dd 00:00:00, a
    // date with a time as yyyy-mm-dd hh:mm:ss, a time of day as hh:mm:ss; a boolean as TRUE or
    // FALSE; an empty cell as "".
    QString Text() const;
};

// A worksheet: its name and its rows from row 1 down. A row holds its cells from column A up to
// its last one that is not empty; rows after the last one that holds a cell are not kept.
struct WorkbookSheet
{
    QString name;
    std::vector<std::vector<WorkbookCell>> rows;
};

// The reason a row of text cells does not fit a worksheet (more than 256 cells, a cell of more
// than 255 characters), or an empty text when it fits. Every text ends in "\n".
QString SheetRowLimitError(const QStringList &cells);

// A workbook held in memory as named worksheets, read from an .xls file and written back whole.
// The operations are those a table of text columns needs: empty a sheet, give a sheet its column
// names, append a row. Sheet names compare without regard to letter case, as spreadsheet
// programs do. Failures leave the workbook as it was and give a text ending in "\n".
class Workbook
{
public:
    // Reads every worksheet of the file with its values (texts, numbers, booleans, dates, the
    // last values of formulas; formatting, the formulas themselves and charts are not read). A file that does not exist gives an empty workbook and
    // *exists = false. Throws WorkbookError when the file exists but is not a readable workbook:
    // not a workbook at all, damaged, protected by a password, or not readable by this user.
    static Workbook Read(const QString &path, bool *exists = nullptr);

    const std::vector<WorkbookSheet> &Sheets() const { return m_sheets; }
    void AddSheet(WorkbookSheet sheet) { m_sheets.push_back(std::move(sheet)); }
    // The index of the sheet with this name, or -1.
    int FindSheet(const QString &name) const;

    // The sheet's used range from A1: its number of rows and of columns (the widest row's);
    // at most 65,536 rows of 256 columns.
    std::pair<size_t, size_t> UsedRange(int index) const;
    // One row of the used range as texts (WorkbookCell::Text), width cells long.
    QStringList RowText(int index, size_t row, size_t width) const;
    // Every row of the used range as texts.
    std::vector<QStringList> SheetText(int index) const;

    // Empties the named sheet; it keeps its place among the other sheets.
    bool DropSheet(const QString &name, QString *error);
    // Makes the names row 1 of the named sheet: of a new sheet after the last one, or of an
    // existing sheet that is empty. Refuses a sheet that holds anything, a name Excel does not
    // take (empty, more than 31 characters, one of : \ / ? * [ ], or ' at either end), no
    // columns, and columns over the limits.
    bool CreateSheet(const QString &name, const QStringList &columns, QString *error);
    // Appends a row of text cells after the sheet's last row. Refuses a missing sheet, more
    // cells than the sheet has column names, a cell over 255 characters and a 65,537th row.
    bool AppendRow(const QString &name, const QStringList &cells, QString *error);

    // Writes the workbook as an Excel 97-2003 file (BIFF8). The file is replaced only once the
    // new one is completely written; on failure the old file stays as it was, and a write the
    // system refused is told in Chinese words with what to do (platform/writeproblem.h).
    bool Write(const QString &path, QString *error) const;

private:
    std::vector<WorkbookSheet> m_sheets;
};
