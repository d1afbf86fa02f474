#include "store/reminderstore.h"

#include "platform/database.h"
#include "store/planrepeats.h"
#include "store/planstore.h"
#include "store/planwarnings.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

ReminderStore::ReminderStore(Database &db) : m_db(db) {}

QString ReminderStore::Location() const
{
    return QDir::toNativeSeparators(QFileInfo(m_db.Path()).absoluteFilePath());
}

void ReminderStore::SetWorkdays(WorkdaysSource make)
{
    m_makeWorkdays = std::move(make);
    m_workdays.reset();
}

std::shared_ptr<const WorkdayCalendar> ReminderStore::Workdays() const
{
    if (!m_workdays)
        m_workdays = m_makeWorkdays ? m_makeWorkdays() : nullptr;
    return *m_workdays;
}

std::shared_ptr<const PlanSnapshot> ReminderStore::Load(quint64 version)
{
    std::vector<PlanItem> items;
    std::vector<UnreadablePlan> unreadable = LoadPlans(m_db, items);
    PlanRepeats repeats = LoadRepeats(m_db, items, [this] { return Workdays(); });
    std::vector<int> warnings = LoadWarnings(m_db, items);
    return std::make_shared<const PlanSnapshot>(std::move(items), std::move(unreadable), version,
                                                std::move(repeats), std::move(warnings));
}

void ReminderStore::Publish(std::shared_ptr<const PlanSnapshot> snapshot)
{
    try {
        // The list holds what the program needs of the rows; the engine's page cache of them
        // would only serve the next reload. Only memory is at stake if this fails.
        m_db.Execute(QStringLiteral("PRAGMA shrink_memory"));
    } catch (const DatabaseError &) {
    }
    m_plans.Publish(std::move(snapshot));
}

void ReminderStore::Reload()
{
    // Read before the rows, so that what others commit while they are read is found by the
    // next look; unknown, the next look reloads.
    try {
        m_loadedDataVersion = m_db.DataVersion();
    } catch (const DatabaseError &) {
        m_loadedDataVersion.reset();
    }
    const quint64 version = ++m_version;
    m_plans.Release();
    std::shared_ptr<const PlanSnapshot> snapshot;
    try {
        snapshot = Load(version);
    } catch (...) {
        // The list is empty after a failed read: its views must show that too.
        m_plans.Publish(std::make_shared<const PlanSnapshot>(std::vector<PlanItem>(),
                                                             std::vector<UnreadablePlan>(), version));
        throw;
    }
    Publish(std::move(snapshot));
}

ReminderStore::ElsewhereChange ReminderStore::ReloadIfChangedElsewhere()
{
    std::optional<qint64> now;
    try {
        now = m_db.DataVersion();
    } catch (const DatabaseError &) {
        // A store that cannot even be looked at is told by the user's next command.
        return ElsewhereChange::NotNow;
    }
    if (!now)
        return ElsewhereChange::NotNow;
    if (m_loadedDataVersion == now)
        return ElsewhereChange::None;
    // The list stays published while the new one is read: a failed read leaves it.
    std::shared_ptr<const PlanSnapshot> snapshot;
    try {
        snapshot = Load(m_version + 1);
    } catch (const DatabaseError &error) {
        if (error.Why() == DatabaseError::Cause::Busy)
            return ElsewhereChange::NotNow;
        m_loadedDataVersion = now;
        throw;
    }
    ++m_version;
    m_loadedDataVersion = now;
    Publish(std::move(snapshot));
    return ElsewhereChange::Reloaded;
}

void ReminderStore::RefreshPlans(const std::function<void(PlanWriter &)> &command)
{
    PlanWriter writer(m_db, m_openBatches);
    const quint64 version = m_version;
    try {
        command(writer);
    } catch (...) {
        if (writer.Wrote() || m_version != version) {
            try {
                Reload();
            } catch (const DatabaseError &) {
                // The command's own failure is what the user is told.
            }
        }
        throw;
    }
    if (writer.Wrote() || m_version != version)
        Reload();
}

std::vector<StoredPlanRow> ReminderStore::Search(const QString &query, const QVariantList &values)
{
    std::vector<StoredPlanRow> rows;
    struct Columns
    {
        int id, title, text, begin, end, valid, wholeDay;
    };
    std::optional<Columns> c;
    m_db.QueryEach(query, values, [&](const DbRow &row) {
        // The columns are where the first row has them in every row of the result.
        if (!c)
            c = Columns{row.ColumnIndex(QStringLiteral("ID")),
                        row.ColumnIndex(QStringLiteral("Title")),
                        row.ColumnIndex(QStringLiteral("ReminderText")),
                        row.ColumnIndex(QStringLiteral("BeginDate")),
                        row.ColumnIndex(QStringLiteral("EndDate")),
                        row.ColumnIndex(QStringLiteral("IsValid")),
                        row.ColumnIndex(QStringLiteral("IsWholeDay"))};
        rows.push_back({row.Text(c->id), row.Text(c->title), row.Text(c->text),
                        row.Text(c->begin), row.Text(c->end), row.Text(c->valid),
                        row.Text(c->wholeDay)});
    });
    return rows;
}
