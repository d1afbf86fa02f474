#include "alerts/missedwatch.h"

#include "alerts/cmissedremindersdlg.h"
#include "alerts/missedreminders.h"
#include "store/planlist.h"

namespace {

qint64 Seconds(const ClockReading &reading)
{
    return reading.wallMs / 1000 - (reading.wallMs % 1000 < 0 ? 1 : 0);
}

} // namespace

MissedWatch::MissedWatch(const PlanList &plans, const QString &dataDirectory, Clocks clocks)
    : m_plans(plans), m_clocks(std::move(clocks)), m_keeper(LastAwakeFile(dataDirectory)),
      m_previousAwake(m_keeper.File().Read()),
      m_window(std::make_unique<CMissedRemindersDlg>())
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &MissedWatch::Tick);
}

MissedWatch::~MissedWatch()
{
    m_timer.stop();
    if (m_lastReading)
        m_keeper.Flush(m_clocks());
}

void MissedWatch::Start()
{
    const ClockReading now = m_clocks();
    if (m_previousAwake)
        TellMissed(*m_previousAwake, Seconds(now));
    m_lastReading = now;
    m_keeper.Tick(now);
    m_timer.start();
}

void MissedWatch::Tick()
{
    const ClockReading now = m_clocks();
    if (m_lastReading) {
        const std::optional<ClockChange> change = CompareClockReadings(*m_lastReading, now);
        if (change && (change->sleptMs > 0 || change->clockSetMs > 0))
            TellMissed(Seconds(*m_lastReading), Seconds(now));
    }
    m_lastReading = now;
    m_keeper.Tick(now);
}

void MissedWatch::TellMissed(qint64 lastAwake, qint64 now)
{
    m_window->Tell(MissedReminders(*m_plans.Snapshot(), lastAwake, now));
}
