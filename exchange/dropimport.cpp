#include "exchange/dropimport.h"

#include "exchange/exchangefile.h"
#include "exchange/icsimport.h"
#include "exchange/longwork.h"
#include "platform/listedtext.h"
#include "platform/messages.h"
#include "store/reminderstore.h"

#include <QFileInfo>

namespace {

const QString kSummary = QStringLiteral("总共导入新提醒%1条(不包括重复或已存在的提醒%2条)");
// Beyond these, the list of rows left out says how many more there are.
constexpr qsizetype kListedRefusals = 20;

QString RefusedList(const QStringList &refused)
{
    QStringList listed;
    for (const QString &line : refused.mid(0, kListedRefusals))
        listed.append(ListedLine(line)); // what a file holds may be anything, of any length
    QString text = listed.join(u'\n');
    if (refused.size() > kListedRefusals)
        text += QStringLiteral("\n……另有%1行没有导入").arg(refused.size() - kListedRefusals);
    return text;
}

} // namespace

DropImport::DropImport(ReminderStore &store, QWidget *owner)
    : m_store(store), m_owner(owner), m_import(*this)
{
}

DropImport::~DropImport() = default;

void DropImport::Run(const QStringList &paths)
{
    if (m_running)
        return;
    m_running = true;
    m_stopAsked = false;
    m_import.Reset();
    m_refused.clear();
    // A popup's stop answer may reload the list meanwhile, with this drop's rows in it; the
    // store then reloads at the end too, and the list shows the store as it stands.
    Messages::RunCommand(
        [&] {
            m_store.RefreshPlans([&](PlanWriter &writer) {
                for (const QString &path : paths) {
                    if (IsIcsFile(path))
                        m_import.ImportIcsFile(writer, path);
                    else if (ImportFormatOf(path) == ExchangeFormat::Workbook)
                        m_import.ImportWorkbook(writer, path);
                    else
                        m_import.ImportTextFile(writer, path);
                    if (m_import.Stopped())
                        break;
                }
            });
        },
        m_owner);
    m_running = false;
    if (m_stopAsked)
        return;
    if (!m_refused.isEmpty())
        Messages::ShowExclamation(RefusedList(m_refused), m_owner);
    Messages::ShowMessage(kSummary.arg(m_import.ImportCount()).arg(m_import.DuplicateCount()),
                          m_owner);
}

void DropImport::FileProblem(const QString &message)
{
    Messages::ShowExclamation(message, m_owner);
}

void DropImport::RowRefused(const QString &message)
{
    m_refused.append(message);
}

void DropImport::FileStarted(const QString &path, qsizetype rows)
{
    m_work = std::make_unique<LongWork>(
        m_owner, QStringLiteral("正在导入 %1 ……").arg(QFileInfo(path).fileName()),
        rows);
}

bool DropImport::RowDone(qsizetype done)
{
    return m_work->Step(done) && !m_stopAsked;
}

void DropImport::FileEnded()
{
    m_work.reset();
}
