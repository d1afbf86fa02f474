#include "store/planwriter.h"

#include "store/planstatements.h"

void PlanWriter::Written()
{
    if (m_batchWrote)
        *m_batchWrote = true;
    else
        m_wrote = true;
}

void PlanWriter::Insert(const QString &title, const QString &text, const QString &begin,
                        const QString &end, int isValid, int isWholeDay)
{
    InsertPlan(m_db, title, text, begin, end, isValid, isWholeDay);
    Written();
}

void PlanWriter::Update(qint32 id, const QString &title, const QString &text,
                        const QString &begin, const QString &end, int isValid, int isWholeDay)
{
    UpdatePlan(m_db, id, title, text, begin, end, isValid, isWholeDay);
    Written();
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

bool PlanWriter::IsStored(const QString &title, const QString &text, const QString &begin,
                          const QString &end, int isValid, int isWholeDay)
{
    return IsPlanStored(m_db, title, text, begin, end, isValid, isWholeDay);
}

PlanWriter::Batch::Batch(PlanWriter &writer) : m_writer(writer), m_batch(writer.m_db)
{
    m_writer.m_batchWrote = false;
}

PlanWriter::Batch::~Batch()
{
    // Committed or rolled back, the batch's statements have been counted or are gone.
    m_writer.m_batchWrote.reset();
}

void PlanWriter::Batch::Commit()
{
    const bool wrote = m_writer.m_batchWrote.value_or(false);
    m_writer.m_batchWrote.reset();
    m_batch.Commit();
    if (wrote)
        m_writer.m_wrote = true;
}
