#include "exchange/rowexport.h"

#include "exchange/exchangefile.h"
#include "exchange/exportreport.h"
#include "exchange/icsexport.h"
#include "exchange/icsgather.h"
#include "exchange/longwork.h"
#include "exchange/textexport.h"
#include "exchange/workbookexport.h"
#include "platform/messages.h"

#include <QFileDialog>

#include <optional>

namespace {

const QString kTextFilter = QStringLiteral("文本文件 (*.txt)");
const QString kWorkbookFilter = QStringLiteral("Excel文件 (*.xls)");
const QString kIcsFilter = QStringLiteral("iCalendar文件 (*.ics)");
const QString kExported = QStringLiteral("导出成功");

QString SuffixOf(const QString &filter)
{
    if (filter == kIcsFilter)
        return QStringLiteral("ics");
    return filter == kWorkbookFilter ? QStringLiteral("xls") : QStringLiteral("txt");
}

// The message for the user, or nothing when the user cancelled (the file is then as it was).
std::optional<QString> WriteTextFile(const std::vector<ExchangeRow> &rows, const QString &path,
                                     LongWork &work, qsizetype repeating)
{
    const TextExport result =
        ExportTextFile(path, rows, [&work](qsizetype done) { return work.Step(done); });
    if (result.outcome == TextExport::Outcome::Stopped)
        return std::nullopt;
    if (result.outcome == TextExport::Outcome::Written)
        return WithRepeatingNote(result.message, repeating);
    return result.message;
}

std::optional<QString> WriteWorkbook(const std::vector<ExchangeRow> &rows, const QString &path,
                                     LongWork &work, qsizetype repeating)
{
    const WorkbookExport result =
        ExportWorkbook(path, rows, [&work](qsizetype done) { return work.Step(done); });
    if (result.outcome == WorkbookExport::Outcome::Stopped)
        return std::nullopt;
    return result.Ok() ? WithRepeatingNote(kExported, repeating) : result.error;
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
    std::optional<QString> message;
    {
        // Gone before the message shows.
        LongWork work(owner, QStringLiteral("正在导出……"), qsizetype(rows.size()));
        message = ExportFormatOf(path) == ExchangeFormat::Text
            ? WriteTextFile(rows, path, work, repeating)
            : WriteWorkbook(rows, path, work, repeating);
    }
    if (message)
        Messages::ShowMessage(*message, owner);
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
