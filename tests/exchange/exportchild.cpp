// Exports numbered reminders to one file and nothing else, for the tests that run an export
// as another user: exportchild <file> <rows>. A text file for a name with .txt, a workbook
// otherwise. Writes the message the user would see to standard output in UTF-8; exits with 0
// when every row is in the file, 1 when the export failed or was refused.
#include "exchange/exchangefile.h"
#include "exchange/textexport.h"
#include "exchange/workbookexport.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    std::vector<ExchangeRow> rows;
    for (int i = 1; i <= std::atoi(argv[2]); ++i)
        rows.push_back({QStringLiteral("提醒%1").arg(i), QStringLiteral("内容%1").arg(i),
                        QStringLiteral("2024-05-01 09:30:00"), QStringLiteral("2024-05-01 11:00:00"), kNoWord,
                        kYesWord});
    bool ok = false;
    QString message;
    if (ExportFormatOf(path) == ExchangeFormat::Text) {
        const TextExport result = ExportTextFile(path, rows);
        ok = result.outcome == TextExport::Outcome::Written;
        message = result.message;
    } else {
        const WorkbookExport result = ExportWorkbook(path, rows);
        ok = result.Ok();
        message = result.error;
    }
    std::fputs(message.toUtf8().constData(), stdout);
    return ok ? 0 : 1;
}
