#include "desk/unreadablereport.h"

#include "platform/messages.h"
#include "store/reminderstore.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// The unreadable rows a message names; the rest are counted.
constexpr qsizetype kNamed = 20;

QString Listed(const QStringList &rows)
{
    QString text = rows.first(std::min(rows.size(), kNamed)).join(u'\n');
    if (rows.size() > kNamed)
        text += QStringLiteral("\n……另有 %1 条未列出。").arg(rows.size() - kNamed);
    return text;
}

} // namespace

UnreadableReport::UnreadableReport(const ReminderStore &store, QWidget *parent)
    : m_store(store), m_parent(parent)
{
    m_listening =
        QObject::connect(&m_store.Plans(), &PlanList::Changed, parent, [this] { Collect(); });
}

UnreadableReport::~UnreadableReport()
{
    QObject::disconnect(m_listening);
}

void UnreadableReport::Collect()
{
    const std::shared_ptr<const PlanSnapshot> plans = m_store.Plans().Snapshot();
    const auto collect = [this](const std::vector<UnreadablePlan> &rows, QStringList &toTell) {
        for (const UnreadablePlan &row : rows) {
            if (!m_told.contains(row.description)) {
                m_told.insert(row.description);
                toTell.append(row.description);
            }
        }
    };
    collect(plans->Unreadable(), m_toTell);
    collect(plans->UnreadableRules(), m_rulesToTell);
    if ((m_toTell.isEmpty() && m_rulesToTell.isEmpty()) || m_messageDue)
        return;
    m_messageDue = true;
    QTimer::singleShot(0, m_parent, [this] { Show(); });
}

void UnreadableReport::Show()
{
    // Rows found while the message is open follow in a message of their own, not a second box
    // at the same time.
    while (!m_toTell.isEmpty() || !m_rulesToTell.isEmpty()) {
        const QStringList rows = std::exchange(m_toTell, {});
        const QStringList rules = std::exchange(m_rulesToTell, {});
        const QString store = m_store.Location();
        QStringList parts;
        if (!rows.isEmpty())
            parts.append(QStringLiteral("提醒数据库文件 %1 里有 %2 条记录的日期时间无法读取，"
                                        "没有载入：它们不显示在日历上，也不会提醒。\n\n%3")
                             .arg(store, QString::number(rows.size()), Listed(rows)));
        if (!rules.isEmpty())
            parts.append(QStringLiteral("提醒数据库文件 %1 里有 %2 条提醒的重复规则无法使用，"
                                        "这些提醒按不重复的提醒载入：只在第一次的时间提醒。\n\n%3")
                             .arg(store, QString::number(rules.size()), Listed(rules)));
        Messages::ShowMessage(parts.join(QStringLiteral("\n\n")), m_parent);
    }
    m_messageDue = false;
}
