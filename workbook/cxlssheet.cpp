#include "workbook/cxlssheet.h"

#include "platform/regularfile.h"
#include "workbook/workbook.h"
#include "workbook/workbookerror.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

const QString kWorkbookSeparator = QStringLiteral(" ,;.?");
const QString kBackupSheetSuffix = QStringLiteral("备份");
const QString kBackupFileFormat = QStringLiteral("%1.bak");

const QString kDuplicateHeader = QStringLiteral("首行列头字段重复:%1\n");
const QString kAddHeaderFailed = QStringLiteral("添加列头时产生错误\n");
const QString kFewerHeaders = QStringLiteral("新列头数不能小于原列头数");
const QString kNoHeader = QStringLiteral("没有列头，首先要加入列头\n");
const QString kTooManyCells = QStringLiteral("列数大于表格中总列数\n");
const QString kRowBeyondEnd = QStringLiteral("指定行大于表格中总行数\n");
const QString kOpenFailed = QStringLiteral("打开文件时产生错误\n");
const QString kWriteFailed = QStringLiteral("写文件时产生错误\n");
const QString kNegativeRow = QStringLiteral("行号不能小于0\n");
const QString kTooManyRows = QStringLiteral("行数超过%1行\n");

constexpr char16_t kQuote = u'"';

qint16 ColumnCountOf(qsizetype cells)
{
    return static_cast<qint16>(std::min<qsizetype>(cells, std::numeric_limits<qint16>::max()));
}

// The first cell, in row order, that has an equal elsewhere in the row.
std::optional<QString> FirstDuplicate(const QStringList &cells)
{
    for (const QString &cell : cells) {
        if (cells.count(cell) > 1)
            return cell;
    }
    return std::nullopt;
}

QStringList SplitRow(const QString &row, const QString &separator)
{
    const QString quotedSeparator = kQuote + separator + kQuote;
    if (row.contains(quotedSeparator)) {
        QStringList cells = row.split(quotedSeparator);
        cells.first().remove(0, 1);
        cells.last().chop(1);
        return cells;
    }
    if (!separator.isEmpty() && row.contains(separator))
        return row.split(separator);
    if (row.startsWith(kQuote) && row.endsWith(kQuote))
        return {row.mid(1, row.size() - 2)};
    return {row};
}

// UTF-16 little-endian code units as they stand, unpaired surrogates included.
QString DecodeUtf16Le(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

void AppendUtf16Le(QByteArray &bytes, const QString &text)
{
    const qsizetype at = bytes.size();
    bytes.resize(at + 2 * text.size());
    char *out = bytes.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), out + 2 * i);
}

} // namespace

CXlsSheet::CXlsSheet(const QString &fileName, const QString &sheetOrSeparator, bool backup)
    : m_backup(backup), m_fileName(fileName)
{
    m_workbook = IsWorkbookName(fileName);
    if (m_workbook) {
        m_sheetName = sheetOrSeparator;
        m_separator = kWorkbookSeparator;
    } else {
        m_separator = sheetOrSeparator;
    }

    if (!Load() || !m_backup || !m_loaded)
        return;
    if (m_workbook) {
        // Saving under the backup name while not loaded creates that sheet with every row.
        const QString sheetName = m_sheetName;
        m_sheetName += kBackupSheetSuffix;
        m_loaded = false;
        if (!Save())
            m_backup = false;
        m_loaded = true;
        m_sheetName = sheetName;
        m_currentRow = 1;
    } else {
        const QString fileNameKept = m_fileName;
        m_fileName = kBackupFileFormat.arg(fileNameKept);
        if (!Save())
            m_backup = false;
        m_fileName = fileNameKept;
    }
}

bool CXlsSheet::IsWorkbookName(const QString &fileName)
{
    return fileName.right(4).toLower() == QLatin1String(".xls");
}

bool CXlsSheet::Load()
{
    return m_workbook ? LoadWorkbook() : LoadText();
}

bool CXlsSheet::LoadWorkbook()
{
    bool exists = false;
    const Workbook workbook = Workbook::Read(m_fileName, &exists);
    const int index = exists ? workbook.FindSheet(m_sheetName) : -1;
    if (index < 0)
        return false;

    // Row by row: a sparse sheet's range may be far larger than its file.
    const auto [rowCount, width] = workbook.UsedRange(index);
    m_columnCount = rowCount == 0 ? 0 : ColumnCountOf(qsizetype(width));
    if (m_columnCount != 0) {
        m_rows.clear();
        m_headerCells.clear();
        m_loaded = true;
        // A column without a name is named after its number, as table readers of
        // spreadsheets do.
        const QStringList names = workbook.RowText(index, 0, width);
        for (qsizetype c = 0; c < names.size(); ++c)
            m_headerCells.append(names[c].isEmpty() ? QStringLiteral("F%1").arg(c + 1) : names[c]);
        m_rows.reserve(qsizetype(rowCount));
        m_rows.append(JoinRow(m_headerCells));
        for (size_t r = 1; r < rowCount; ++r)
            m_rows.append(JoinRow(workbook.RowText(index, r, width)));
        m_rowCount = static_cast<qint32>(m_rows.size());
    }
    m_currentRow = 1;
    return true;
}

bool CXlsSheet::LoadText()
{
    // Whatever the file turns out to be: a FIFO is not waited on, a device not read.
    const FileRead read = ReadRegularFile(m_fileName, kLargestTextFile);
    if (read.problem == FileProblem::Missing) {
        m_lastError = kOpenFailed;
        return false;
    }
    if (!read.Ok())
        throw WorkbookError(UnreadableTextFileMessage(m_fileName, read, kLargestTextFile));
    const QByteArray &bytes = read.bytes;

    QString text = DecodeUtf16Le(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_rows.clear();
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        if (end < 0) {
            m_rows.append(text.mid(start));
            break;
        }
        const qsizetype lineEnd = end > start && text[end - 1] == u'\r' ? end - 1 : end;
        m_rows.append(text.mid(start, lineEnd - start));
        start = end + 1;
    }
    m_rowCount = static_cast<qint32>(std::min<qsizetype>(m_rows.size(), std::numeric_limits<qint32>::max()));

    m_headerCells = m_rows.isEmpty() ? QStringList() : SplitRow(m_rows.first(), m_separator);
    qsizetype widest = 0;
    for (const QString &row : std::as_const(m_rows))
        widest = std::max(widest, SplitRow(row, m_separator).size());
    m_columnCount = ColumnCountOf(widest);
    m_loaded = m_columnCount != 0;
    m_currentRow = 1;
    return true;
}

bool CXlsSheet::PutHeaderRow(const QStringList &names)
{
    if (!m_loaded) {
        m_columnCount = ColumnCountOf(names.size());
        return PutRow(names, 1);
    }

    QStringList existing;
    if (!GetRow(1, existing))
        return false;
    if (m_workbook) {
        for (const QString &name : names) {
            if (existing.contains(name)) {
                m_lastError = kDuplicateHeader.arg(name);
                return false;
            }
        }
    }
    const QStringList merged = existing + names;
    if (!PutRow(merged, 1)) {
        m_lastError = kAddHeaderFailed;
        return false;
    }
    m_columnCount = std::max(m_columnCount, ColumnCountOf(merged.size()));
    return true;
}

bool CXlsSheet::PutRow(const QStringList &cells, qint32 row)
{
    if (row < 0) {
        m_lastError = kNegativeRow;
        return false;
    }
    if (m_workbook) {
        // A sheet's limits: refuse rather than cut the row short when it is saved.
        const QString limit = SheetRowLimitError(cells);
        if (!limit.isEmpty()) {
            m_lastError = limit;
            return false;
        }
        if (row > kSheetRowLimit || (row == 0 && m_rows.size() >= kSheetRowLimit)) {
            m_lastError = kTooManyRows.arg(kSheetRowLimit);
            return false;
        }
    }

    if (row == 1) {
        if (m_workbook) {
            if (const std::optional<QString> twin = FirstDuplicate(cells)) {
                m_lastError = kDuplicateHeader.arg(*twin);
                return false;
            }
            if (cells.size() < m_columnCount) {
                m_lastError = kFewerHeaders;
                return false;
            }
            m_columnCount = ColumnCountOf(cells.size());
        }
        m_headerCells = cells;
    } else if (m_workbook && m_columnCount == 0) {
        m_lastError = kNoHeader;
        return false;
    }
    if (m_workbook) {
        if (cells.size() > m_headerCells.size()) {
            m_lastError = kTooManyCells;
            return false;
        }
    } else {
        m_columnCount = std::max(m_columnCount, ColumnCountOf(cells.size()));
    }

    const QString joined = JoinRow(cells);
    if (row == 0) {
        m_rows.append(joined);
    } else if (row <= m_rows.size()) {
        m_rows[row - 1] = joined;
    } else {
        const QString blank = BlankRow();
        while (m_rows.size() < row - 1)
            m_rows.append(blank);
        m_rows.append(joined);
        m_currentRow = row;
    }
    m_rowCount = static_cast<qint32>(m_rows.size());

    if (!m_batch)
        Save(); // its failure is left in the last error
    return true;
}

bool CXlsSheet::GetRow(qint32 row, QStringList &cells)
{
    if (row < 0) {
        m_lastError = kNegativeRow;
        return false;
    }
    if (row > m_rows.size()) {
        m_lastError = kRowBeyondEnd;
        return false;
    }
    if (row != 0)
        m_currentRow = row;
    else if (m_currentRow > m_rows.size())
        return false;
    cells = SplitRow(m_rows.at(m_currentRow - 1), m_separator);
    ++m_currentRow;
    return true;
}

bool CXlsSheet::Save()
{
    return m_workbook ? SaveWorkbook() : SaveText();
}

bool CXlsSheet::SaveWorkbook()
{
    // The whole workbook is read, changed in memory and written anew, so a failure at any
    // step leaves the file as it was.
    Workbook workbook = Workbook::Read(m_fileName);
    QString error;
    if (m_loaded && !workbook.DropSheet(m_sheetName, &error)) {
        m_lastError = error;
        return false;
    }
    if (!workbook.CreateSheet(m_sheetName, m_headerCells, &error)) {
        m_lastError = error;
        return false;
    }
    QStringList cells;
    for (qint32 j = 1; j < m_rows.size(); ++j) {
        GetRow(j + 1, cells);
        if (!workbook.AppendRow(m_sheetName, cells, &error)) {
            m_lastError = error;
            return false;
        }
    }
    if (!workbook.Write(m_fileName, &error)) {
        m_lastError = error;
        return false;
    }
    if (!m_loaded) {
        m_columnCount = ColumnCountOf(m_headerCells.size());
        m_loaded = true;
    }
    m_batch = false;
    return true;
}

bool CXlsSheet::SaveText()
{
    QByteArray bytes;
    for (const QString &row : std::as_const(m_rows)) {
        AppendUtf16Le(bytes, row);
        AppendUtf16Le(bytes, QStringLiteral("\r\n"));
    }
    QSaveFile file(m_fileName);
    // commit() renames the new file over the old one even when the last write, which it makes
    // from the buffer as it closes the file, fails: flush first.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        m_lastError = kWriteFailed;
        return false;
    }
    m_batch = false;
    return true;
}

void CXlsSheet::BeginBatch()
{
    m_batch = true;
}

qint32 CXlsSheet::RowCount() const
{
    return m_rowCount;
}

QString CXlsSheet::LastError() const
{
    return m_lastError;
}

QString CXlsSheet::JoinRow(const QStringList &cells) const
{
    qsizetype length = std::max<qsizetype>(0, cells.size() - 1) * m_separator.size();
    for (const QString &cell : cells)
        length += cell.size() + 2;
    QString row;
    row.reserve(length);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            row += m_separator;
        row += kQuote;
        row += cells[i];
        row += kQuote;
    }
    return row;
}

QString CXlsSheet::BlankRow() const
{
    const QString blank = m_workbook ? QStringLiteral("\" \"") : QStringLiteral("\"\"");
    QStringList cells;
    for (qint16 i = 0; i < m_columnCount; ++i)
        cells.append(blank);
    return cells.join(m_separator);
}
