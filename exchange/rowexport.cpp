#include "exchange/rowexport.h"

#include "exchange/fileexport.h"
#include "exchange/longwork.h"
#include "platform/messages.h"

#include <QFileDialog>

namespace {

const QString kTextFilter = QStringLiteral("文本文件 (*.txt)");
const QString kWorkbookFilter = QStringLiteral("Excel文件 (*.xls)");

QString SuffixOf(const QString &filter)
{
    return filter == kWorkbookFilter ? QStringLiteral("xls") : QStringLiteral("txt");
}

} // namespace

QString ChooseExportFile(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("选择文件"));
    // Modal to its owner only: the reminder popups stay answerable.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({kTextFilter, kWorkbookFilter});
    dialog.setDefaultSuffix(SuffixOf(kTextFilter));
    // The dialog adds the default suffix to a bare name before it asks about overwriting, so
    // the suffix follows the type the user picks.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) { dialog.setDefaultSuffix(SuffixOf(filter)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void ExportRows(const std::vector<ExchangeRow> &rows, const QString &path, QWidget *owner,
                qsizetype repeating)
{
    FileExport result;
    {
        // Gone before the message shows.
        LongWork work(owner, QStringLiteral("正在导出……"), qsizetype(rows.size()));
        result = ExportToFile(rows, path, [&work](qsizetype done) { return work.Step(done); },
                              repeating);
    }
    if (result.outcome != FileExport::Outcome::Stopped)
        Messages::ShowMessage(result.message, owner);
}
