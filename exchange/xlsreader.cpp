#include "exchange/xlsreader.h"

#include "exchange/workbookerror.h"

#include <QFile>

#include <freexl.h>

#include <algorithm>

namespace {

[[noreturn]] void Fail(const QString &path, const QString &reason)
{
    throw WorkbookError(QStringLiteral("无法读取工作簿“%1”：%2").arg(path, reason));
}

QString ReasonOf(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件无法打开");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("它不是 Excel 97-2003 工作簿(.xls)");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    default:
        return QStringLiteral("文件已损坏(错误 %1)").arg(code);
    }
}

// Owns an open FreeXL handle; FreeXL frees everything it read at close.
class XlsHandle
{
public:
    explicit XlsHandle(const QString &path) : m_path(path)
    {
        const int code = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        // FreeXL 1.0.6 gives up on some files (one holding a string of length 0, for one)
        // by answering success without a handle.
        if (code != FREEXL_OK || !m_handle) {
            m_handle = nullptr;
            Fail(path, code != FREEXL_OK ? ReasonOf(code) : QStringLiteral("文件已损坏，或含有 FreeXL 读不了的内容"));
        }
    }
    ~XlsHandle()
    {
        if (m_handle)
            freexl_close(m_handle);
    }
    XlsHandle(const XlsHandle &) = delete;
    XlsHandle &operator=(const XlsHandle &) = delete;

    const void *Get() const { return m_handle; }
    void Check(int code) const
    {
        if (code != FREEXL_OK)
            Fail(m_path, ReasonOf(code));
    }
    unsigned int Info(unsigned short what) const
    {
        unsigned int value = 0;
        Check(freexl_get_info(m_handle, what, &value));
        return value;
    }

private:
    QString m_path;
    const void *m_handle = nullptr;
};

WorkbookCell CellOf(const FreeXL_CellValue &value)
{
    WorkbookCell cell;
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = WorkbookCell::Kind::Number;
        cell.number = value.value.int_value;
        break;
    case FREEXL_CELL_DOUBLE:
        cell.kind = WorkbookCell::Kind::Number;
        cell.number = value.value.double_value;
        break;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = WorkbookCell::Kind::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    case FREEXL_CELL_DATE:
        cell.kind = WorkbookCell::Kind::Date;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    case FREEXL_CELL_DATETIME:
        cell.kind = WorkbookCell::Kind::DateTime;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    case FREEXL_CELL_TIME:
        cell.kind = WorkbookCell::Kind::Time;
        cell.text = QString::fromUtf8(value.value.text_value);
        break;
    default:
        break;
    }
    return cell;
}

} // namespace

std::vector<WorkbookSheet> ReadXlsSheets(const QString &path)
{
    {
        // FreeXL says only "not found" for a file it may not read; say what it is.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            Fail(path, QStringLiteral("文件无法打开(%1)").arg(probe.errorString()));
    }
    const XlsHandle xls(path);
    if (xls.Info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        Fail(path, QStringLiteral("它受密码保护"));

    std::vector<WorkbookSheet> sheets;
    const unsigned int sheetCount = xls.Info(FREEXL_BIFF_SHEET_COUNT);
    for (unsigned int index = 0; index < sheetCount && index <= 0xFFFF; ++index) {
        WorkbookSheet sheet;
        const char *name = nullptr;
        xls.Check(freexl_get_worksheet_name(xls.Get(), static_cast<unsigned short>(index), &name));
        sheet.name = QString::fromUtf8(name);
        xls.Check(freexl_select_active_worksheet(xls.Get(), static_cast<unsigned short>(index)));
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        xls.Check(freexl_worksheet_dimensions(xls.Get(), &rowCount, &columnCount));
        rowCount = std::min<unsigned int>(rowCount, kSheetRowLimit);
        columnCount = std::min<unsigned short>(columnCount, kSheetColumnLimit);

        sheet.rows.resize(rowCount);
        size_t usedRows = 0;
        for (unsigned int r = 0; r < rowCount; ++r) {
            std::vector<WorkbookCell> &row = sheet.rows[r];
            for (unsigned short c = 0; c < columnCount; ++c) {
                FreeXL_CellValue value;
                xls.Check(freexl_get_cell_value(xls.Get(), r, c, &value));
                WorkbookCell cell = CellOf(value);
                if (cell.kind == WorkbookCell::Kind::Empty)
                    continue;
                row.resize(c + 1);
                row[c] = std::move(cell);
            }
            if (!row.empty())
                usedRows = r + 1;
        }
        sheet.rows.resize(usedRows);
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}
