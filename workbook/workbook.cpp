#include "workbook/workbook.h"

#include "platform/writeproblem.h"
#include "workbook/biffwriter.h"
#include "workbook/compoundfile.h"
#include "workbook/xlsreader.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>

WorkbookCell WorkbookCell::FromText(const QString &text)
{
    WorkbookCell cell;
    cell.kind = Kind::Text;
    cell.text = text;
    return cell;
}

QString WorkbookCell::Text() const
{
    switch (kind) {
    case Kind::Empty:
        return QString();
    case Kind::Number:
        // Whole numbers in the range a double holds exactly are written as integers.
        if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    case Kind::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Date:
        return text + QStringLiteral(" 00:00:00");
    default:
        return text;
    }
}

QString SheetRowLimitError(const QStringList &cells)
{
    if (cells.size() > kSheetColumnLimit)
        return QStringLiteral("列数超过%1列\n").arg(kSheetColumnLimit);
    for (const QString &cell : cells) {
        if (cell.size() > kCellTextLimit)
            return QStringLiteral("单元格文字超过%1个字符\n").arg(kCellTextLimit);
    }
    return QString();
}

Workbook Workbook::Read(const QString &path, bool *exists)
{
    Workbook workbook;
    const bool found = QFileInfo::exists(path);
    if (exists)
        *exists = found;
    if (!found)
        return workbook;
    workbook.m_sheets = ReadXlsSheets(path);
    return workbook;
}

int Workbook::FindSheet(const QString &name) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        if (m_sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

std::pair<size_t, size_t> Workbook::UsedRange(int index) const
{
    const WorkbookSheet &sheet = m_sheets.at(index);
    const size_t rowCount = std::min(sheet.rows.size(), size_t(kSheetRowLimit));
    size_t width = 0;
    for (size_t r = 0; r < rowCount; ++r)
        width = std::max(width, sheet.rows[r].size());
    return {rowCount, std::min(width, size_t(kSheetColumnLimit))};
}

QStringList Workbook::RowText(int index, size_t row, size_t width) const
{
    const std::vector<WorkbookCell> &cells = m_sheets.at(index).rows.at(row);
    QStringList texts;
    texts.reserve(width);
    for (size_t c = 0; c < width; ++c)
        texts.append(c < cells.size() ? cells[c].Text() : QString());
    return texts;
}

std::vector<QStringList> Workbook::SheetText(int index) const
{
    const auto [rowCount, width] = UsedRange(index);
    std::vector<QStringList> rows;
    rows.reserve(rowCount);
    for (size_t r = 0; r < rowCount; ++r)
        rows.push_back(RowText(index, r, width));
    return rows;
}

bool Workbook::DropSheet(const QString &name, QString *error)
{
    const int index = FindSheet(name);
    if (index < 0) {
        *error = QStringLiteral("工作表不存在:%1\n").arg(name);
        return false;
    }
    m_sheets[index].rows.clear();
    return true;
}

namespace {

// The names Excel refuses for a sheet.
bool IsSheetName(const QString &name)
{
    if (name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\''))
        || name.endsWith(QLatin1Char('\'')))
        return false;
    for (const QChar c : name) {
        if (QStringView(u":\\/?*[]").contains(c))
            return false;
    }
    return true;
}

} // namespace

bool Workbook::CreateSheet(const QString &name, const QStringList &columns, QString *error)
{
    if (!IsSheetName(name)) {
        *error = QStringLiteral("工作表名称无效:%1\n").arg(name);
        return false;
    }
    if (columns.isEmpty()) {
        *error = QStringLiteral("没有列名\n");
        return false;
    }
    if (const QString limit = SheetRowLimitError(columns); !limit.isEmpty()) {
        *error = limit;
        return false;
    }
    int index = FindSheet(name);
    if (index >= 0 && !m_sheets[index].rows.empty()) {
        *error = QStringLiteral("工作表已存在:%1\n").arg(name);
        return false;
    }
    if (index < 0) {
        m_sheets.push_back(WorkbookSheet{name, {}});
        index = static_cast<int>(m_sheets.size()) - 1;
    }
    std::vector<WorkbookCell> header;
    header.reserve(columns.size());
    for (const QString &column : columns)
        header.push_back(WorkbookCell::FromText(column));
    m_sheets[index].rows.push_back(std::move(header));
    return true;
}

bool Workbook::AppendRow(const QString &name, const QStringList &cells, QString *error)
{
    const int index = FindSheet(name);
    if (index < 0) {
        *error = QStringLiteral("工作表不存在:%1\n").arg(name);
        return false;
    }
    WorkbookSheet &sheet = m_sheets[index];
    const size_t columns = sheet.rows.empty() ? 0 : sheet.rows.front().size();
    if (size_t(cells.size()) > columns) {
        *error = QStringLiteral("值的个数大于工作表的列数\n");
        return false;
    }
    if (const QString limit = SheetRowLimitError(cells); !limit.isEmpty()) {
        *error = limit;
        return false;
    }
    if (sheet.rows.size() >= size_t(kSheetRowLimit)) {
        *error = QStringLiteral("行数超过%1行\n").arg(kSheetRowLimit);
        return false;
    }
    // Empty texts at the end of a row are written as no cells: they need not be held.
    qsizetype used = cells.size();
    while (used > 0 && cells[used - 1].isEmpty())
        --used;
    std::vector<WorkbookCell> row;
    row.reserve(used);
    for (qsizetype c = 0; c < used; ++c)
        row.push_back(WorkbookCell::FromText(cells[c]));
    sheet.rows.push_back(std::move(row));
    return true;
}

bool Workbook::Write(const QString &path, QString *error) const
{
    const QByteArray stream = BiffWorkbookStream(m_sheets, error);
    if (stream.isEmpty())
        return false;
    if (stream.size() > kCompoundStreamLimit) {
        *error = QStringLiteral("工作簿过大\n");
        return false;
    }
    const QByteArray file = CompoundFileWithWorkbook(stream);
    QSaveFile out(path);
    // errno is read right after the failed call: Qt's own text for a failed write says only
    // "Unknown error". commit() renames the new file over the old one even when the last write,
    // which it makes from the buffer as it closes the file, fails: flush first.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush() || !out.commit()) {
        const int systemError = errno;
        *error = QStringLiteral("无法写入工作簿“%1”：%2\n").arg(path, WriteProblem(systemError, out.errorString()));
        return false;
    }
    return true;
}
