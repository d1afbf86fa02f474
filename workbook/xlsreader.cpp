#include "workbook/xlsreader.h"

#include "platform/regularfile.h"
#include "workbook/biffreader.h"
#include "workbook/compoundfile.h"
#include "workbook/workbookerror.h"

namespace {

// More than any workbook of 65,536-row sheets that people exchange; keeps a stray huge file
// from being read into memory whole. Counted as the bytes come in, whatever size the file
// claims.
constexpr qint64 kLargestWorkbook = qint64(1) << 30;

[[noreturn]] void Fail(const QString &path, const QString &reason)
{
    throw WorkbookError(QStringLiteral("无法读取工作簿“%1”：%2").arg(path, reason));
}

const QString kNotAWorkbook = QStringLiteral("它不是 Excel 97-2003 工作簿(.xls)");
const QString kDamaged = QStringLiteral("文件已损坏");

} // namespace

std::vector<WorkbookSheet> ReadXlsSheets(const QString &path)
{
    // Whatever the file turns out to be: a FIFO is not waited on, a device not read.
    FileRead read = ReadRegularFile(path, kLargestWorkbook);
    if (!read.Ok())
        Fail(path, read.problem == FileProblem::TooLarge
                       ? QStringLiteral("文件过大(超过%1 MB)").arg(kLargestWorkbook >> 20)
                       : DescribeFileProblem(read));
    const QByteArray bytes = std::move(read.bytes);

    QByteArray stream;
    switch (ReadCompoundStream(bytes, QStringLiteral("Workbook"), &stream)) {
    case CompoundStatus::Found:
        break;
    case CompoundStatus::NotCompoundFile:
        Fail(path, kNotAWorkbook);
    case CompoundStatus::Damaged:
        Fail(path, kDamaged);
    case CompoundStatus::Missing:
        // Excel 5 and 95 named the stream "Book".
        if (ReadCompoundStream(bytes, QStringLiteral("Book"), &stream) == CompoundStatus::Found)
            Fail(path, QStringLiteral("它是 Excel 95 或更早的格式，请先另存为 Excel 97-2003 工作簿"));
        Fail(path, kNotAWorkbook);
    }

    BiffReading reading = ReadBiff8(stream);
    switch (reading.status) {
    case BiffReading::Status::Read:
        break;
    case BiffReading::Status::Damaged:
        Fail(path, kDamaged);
    case BiffReading::Status::OldFormat:
        Fail(path, QStringLiteral("它是 Excel 95 或更早的格式，请先另存为 Excel 97-2003 工作簿"));
    case BiffReading::Status::Password:
        Fail(path, QStringLiteral("它受密码保护"));
    }
    return std::move(reading.sheets);
}
