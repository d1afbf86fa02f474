#pragma once

#include "platform/lastawake.h"
#include "platform/systemclock.h"
#include "platform/wallclock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CMissedRemindersDlg;
class PlanList;

// Tells the reminders missed while the program was away (MissedReminders) in the window of
// missed reminders, and keeps the last moment it was awake in the data directory's LastAwake
// (LastAwakeKeeper): once a minute, at once after a set clock, and when the watch ends.
//
// Away is
// - from the moment LastAwake held at start-up to the start, told once the calendar is up
//   (Start); a first start, without the file or with one that holds no moment, tells nothing;
// - from one tick to the next when the system slept between them or the wall clock was set
//   forward (CompareClockReadings): the suspend, or the time the clock skipped.
// A clock set back tells nothing. The moments are those of the wall clock, to the second, as the
// due check reads them, so that what is due now is left to the popups.
class MissedWatch : public QObject
{
public:
    static constexpr int kTickMs = 1000;
    using Clocks = std::function<ClockReading()>;

    // Reads the moment in dataDirectory's LastAwake at once, before anything writes the file.
    // plans must outlive the watch. Tests put in clocks of their own.
    MissedWatch(const PlanList &plans, const QString &dataDirectory, Clocks clocks = ReadSystemClocks);
    // Writes the moment of now into LastAwake (the program's end) once Start has run.
    ~MissedWatch() override;

    // Once the calendar is up with the list loaded: tells what was missed since the moment read,
    // writes the moment of now and starts the ticks.
    void Start();
    // One tick of the watch's timer (tests call it themselves).
    void Tick();

    // The moment LastAwake held when the watch was made, in seconds since 1970-01-01 UTC.
    std::optional<qint64> PreviousAwake() const { return m_previousAwake; }
    CMissedRemindersDlg &Window() { return *m_window; }

private:
    void TellMissed(qint64 lastAwake, qint64 now);

    const PlanList &m_plans;
    Clocks m_clocks;
    LastAwakeKeeper m_keeper;
    std::optional<qint64> m_previousAwake;
    std::optional<ClockReading> m_lastReading;
    std::unique_ptr<CMissedRemindersDlg> m_window;
    QTimer m_timer;
};
