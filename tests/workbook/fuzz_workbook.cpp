// libFuzzer target: arbitrary bytes as a workbook file and as a text-mode file. Every input must
// end in a sheet read (and, for a readable workbook, saved and read again) or in an error;
// never in a crash, a hang or a sanitizer report. Built by the CMake preset "fuzz" only.
#include "workbook/cxlssheet.h"
#include "workbook/workbookerror.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

QString ScratchPath(const char *suffix)
{
    // Beside other jobs' files: one name per process.
    return QDir::tempPath() + QStringLiteral("/quandel-fuzz-%1%2").arg(getpid()).arg(QLatin1String(suffix));
}

void WriteInput(const QString &path, const uint8_t *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char *>(data), qint64(size));
}

void ReadEveryRow(CXlsSheet &sheet)
{
    QStringList cells;
    while (sheet.GetRow(0, cells)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString workbookPath = ScratchPath(".xls");
    static const QString textPath = ScratchPath(".txt");

    WriteInput(workbookPath, data, size);
    try {
        CXlsSheet sheet(workbookPath, QStringLiteral("Sheet1"), true);
        ReadEveryRow(sheet);
        if (sheet.RowCount() > 0 && sheet.PutRow({QStringLiteral("x")}, 0)) {
            CXlsSheet again(workbookPath, QStringLiteral("Sheet1"), false);
            ReadEveryRow(again);
        }
    } catch (const WorkbookError &) {
    }

    WriteInput(textPath, data, size);
    CXlsSheet text(textPath, QStringLiteral(","), false);
    ReadEveryRow(text);
    return 0;
}
