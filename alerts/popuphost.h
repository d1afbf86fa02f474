#pragma once

#include "alerts/duerule.h"
#include "platform/wallclock.h"
#include "store/timevalue.h"

class CShowInfodlg;

// What a reminder popup asks of the board that holds it: the popup keeps its own answer (the
// snooze, m_bShow) and reports it here; the board lays the column out and changes the store.
class PopupHost
{
public:
    virtual ~PopupHost() = default;

    // Whether popup is one of the board's open popups. A popup that is not ignores its answers.
    virtual bool Holds(const CShowInfodlg &popup) const = 0;
    // The wall clock, in seconds.
    virtual TimeValue Now() const = 0;
    // The system's clocks, on which snoozes are measured (SnoozeSpan).
    virtual ClockReading Clocks() const = 0;

    // The popup went out of sight for a snooze (m_bShow 0), or came back from one (m_bShow 1).
    virtual void SnoozeChanged(CShowInfodlg &popup) = 0;
    // "不再提醒" for due, the popup's copy of its reminder (and occurrence): reminds of it (of
    // that occurrence) no more in the store and reloads the reminder list. Throws
    // DatabaseError; the popup stays as it is either way, until the next check closes it.
    virtual void StopRequested(const DueReminder &due) = 0;
    // The window manager framed the popup anew, or minimised it against the popup's wish: its
    // place in the column is to be worked out again.
    virtual void FrameChanged(CShowInfodlg &popup) = 0;
    virtual void Minimised(CShowInfodlg &popup) = 0;
};
