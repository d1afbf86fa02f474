#include "store/planwriter.h"

#include "store/planstatements.h"

void PlanWriter::Written()
{
    if (m_batchWrote)
        *m_batchWrote = true;
    else
        m_wrote = true;
}

template <typename Write>
auto PlanWriter::Together(Write write)
{
    if (m_openBatches > 0)
        return write();
    Database::Batch batch(m_db);
    auto result = write();
    batch.Commit();
    return result;
}

qint32 PlanWriter::Insert(const QString &title, const QString &text, const QString &begin,
                          const QString &end, int isValid, int isWholeDay,
                          const std::optional<StoredRule> &repeat,
                          std::optional<int> warningMinutes)
{
    const bool repeats = repeat && !repeat->rrule.isEmpty();
    const bool warned = warningMinutes.value_or(0) > 0;
    const qint32 id = repeats || warned ? Together([&] {
        const qint32 inserted = InsertPlan(m_db, title, text, begin, end, isValid, isWholeDay);
        if (repeats)
            WritePlanRepeat(m_db, inserted, repeat);
        if (warned)
            WritePlanWarning(m_db, inserted, *warningMinutes);
        return inserted;
    })
                                        : InsertPlan(m_db, title, text, begin, end, isValid, isWholeDay);
    Written();
    return id;
}

void PlanWriter::Update(qint32 id, const QString &title, const QString &text,
                        const QString &begin, const QString &end, int isValid, int isWholeDay,
                        const std::optional<StoredRule> &repeat, std::optional<int> warningMinutes)
{
    Together([&] {
        UpdatePlan(m_db, id, title, text, begin, end, isValid, isWholeDay);
        int written = WritePlanRepeat(m_db, id, repeat);
        if (warningMinutes)
            written += WritePlanWarning(m_db, id, *warningMinutes);
        return written;
    });
    Written();
}

void PlanWriter::Update(qint32 id, const QString &title, const QString &text,
                        const QString &begin, const QString &end, int isValid, int isWholeDay)
{
    UpdatePlan(m_db, id, title, text, begin, end, isValid, isWholeDay);
    Written();
}

int PlanWriter::SetWarning(qint32 id, int minutes)
{
    const int written = WritePlanWarning(m_db, id, minutes);
    Written();
    return written;
}

int PlanWriter::StopOccurrence(qint32 id, CalendarDate date)
{
    const int written = StopPlanOccurrence(m_db, id, date);
    Written();
    return written;
}

int PlanWriter::Delete(qint32 id)
{
    const int deleted = DeletePlan(m_db, id);
    Written();
    return deleted;
}

int PlanWriter::Stop(qint32 id)
{
    const int changed = StopPlan(m_db, id);
    Written();
    return changed;
}

int PlanWriter::StopTwins(const QString &title, const QString &text, const QString &begin,
                          const QString &end)
{
    const int changed = StopPlanTwins(m_db, title, text, begin, end);
    Written();
    return changed;
}

int PlanWriter::SetUid(qint32 id, const PlanUid &uid)
{
    return WritePlanUid(m_db, id, uid);
}

std::optional<qint32> PlanWriter::FindUid(const QString &uid, const QString &recurrenceId)
{
    return FindPlanUid(m_db, uid, recurrenceId);
}

std::optional<QSet<QString>> PlanWriter::KnownUids(qsizetype limit)
{
    return ReadPlanUidsUpTo(m_db, limit);
}

QHash<qint32, PlanUid> PlanWriter::GiveUids(const std::vector<qint32> &ids)
{
    return Together([&] { return GivePlanUids(m_db, ids); });
}

bool PlanWriter::IsStored(const QString &title, const QString &text, const QString &begin,
                          const QString &end, int isValid, int isWholeDay)
{
    return IsPlanStored(m_db, title, text, begin, end, isValid, isWholeDay);
}

PlanWriter::Batch::Batch(PlanWriter &writer) : m_writer(writer), m_batch(writer.m_db)
{
    m_writer.m_batchWrote = false;
    ++m_writer.m_openBatches;
}

PlanWriter::Batch::~Batch()
{
    // Committed or rolled back, the batch's statements have been counted or are gone.
    if (m_open)
        --m_writer.m_openBatches;
    m_writer.m_batchWrote.reset();
}

void PlanWriter::Batch::Commit()
{
    const bool wrote = m_writer.m_batchWrote.value_or(false);
    m_writer.m_batchWrote.reset();
    m_open = false;
    --m_writer.m_openBatches;
    m_batch.Commit();
    if (wrote)
        m_writer.m_wrote = true;
}
