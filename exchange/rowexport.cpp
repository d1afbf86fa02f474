#include "exchange/rowexport.h"

#include "exchange/fileexport.h"
#include "exchange/icsexport.h"
#include "exchange/icsgather.h"
#include "exchange/longwork.h"
#include "platform/messages.h"

#include <QFileDialog>

namespace {

const QString kTextFilter = QStringLiteral("文本文件 (*.txt)");
const QString kWorkbookFilter = QStringLiteral("Excel文件 (*.xls)");
const QString kIcsFilter = QStringLiteral("iCalendar文件 (*.ics)");

QString SuffixOf(const QString &filter)
{
    if (filter == kIcsFilter)
        return QStringLiteral("ics");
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
    dialog.setNameFilters({kTextFilter, kWorkbookFilter, kIcsFilter});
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

void ExportIcs(ReminderStore &store, const std::vector<qint32> &ids, const QString &path,
               QWidget *owner)
{
    IcsGathering gathering;
    if (!Messages::RunCommand([&] { gathering = GatherIcsReminders(store, ids); }, owner))
        return;
    ReplacedFile result;
    {
        // Gone before the message shows.
        LongWork work(owner, QStringLiteral("正在导出……"), qsizetype(gathering.reminders.size()));
        result = ExportIcsFile(path, gathering.reminders, IcsContext::Current(),
                               [&work](qsizetype done) { return work.Step(done); });
    }
    if (result.outcome == ReplacedFile::Outcome::Stopped)
        return;
    if (result.outcome == ReplacedFile::Outcome::Written && !gathering.missing.empty())
        result.message += QStringLiteral("\n其中%1条提醒已不在提醒库中，没有导出").arg(gathering.missing.size());
    Messages::ShowMessage(result.message, owner);
}
