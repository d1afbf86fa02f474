#pragma once

#include "alerts/cduesummarydlg.h"
#include "alerts/cshowinfodlg.h"
#include "alerts/dueset.h"
#include "alerts/popuphost.h"
#include "alerts/popupsignals.h"
#include "platform/screen.h"
#include "platform/systemclock.h"
#include "store/timevalue.h"

#include <QMargins>
#include <QMetaObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlanWriter;
class ReminderStore;
class QWidget;

// The open reminder popups of the desk window, m_popups, in the order they were opened.
// Removing a popup from the list destroys it and its window. Owned by the desk window.
//
// The popups are top-level windows of their own, not children of the desk window: a dialog that
// is modal to the desk window (the editor, the About box, a message) leaves them answerable,
// while the ticks go on opening and closing them.
//
// A popup stands for a one-off reminder, or for one occurrence of a repeating reminder (known by
// the reminder's ID and the occurrence's day): two occurrences due at once have two popups, each
// snoozed and stopped on its own.
//
// The popups report their answers to the board (PopupHost): a snooze or its end lays the column
// out again, "不再提醒" is written to the store and the reminder list reloaded.
//
// When more popups show than fit the column, the summary (CDueSummarydlg) lists them instead
// and their windows are hidden (LayOutAlerts); the summary stays, taking in what comes up
// meanwhile, until no popup shows. Its answers are the popups' own: a row's 稍后提醒 snoozes
// its popup by the summary's minutes, its 不再提醒 is the popup's 不再提醒. The signals (Signals) tell
// of each popup alike, in a window or listed, so that what follows them (the desktop
// notifications) follows each popup either way; CameUp comes once for all that come up together.
class PopupBoard : public PopupHost
{
public:
    // store: the reminders, whose loaded list the check reads and which "不再提醒" changes;
    // isFullView: whether the desk window shows its full view; screen: the primary screen's
    // areas, read afresh on every placement.
    PopupBoard(ReminderStore &store, std::function<bool()> isFullView,
               std::function<ScreenAreas()> screen = PrimaryScreenAreas);
    ~PopupBoard() override;
    PopupBoard(const PopupBoard &) = delete;
    PopupBoard &operator=(const PopupBoard &) = delete;

    // At start-up, after the first reload of the list: closes every popup, opens one for every
    // reminder and occurrence due at now in the due list's order (DueSet), and places them
    // (always, even when none opened).
    void CreateDuePopups(TimeValue now);
    // The check of one tick: closes the popups whose reminder or occurrence is no longer due at
    // now (shown or snoozed), brings changed records up to date in place, opens popups for
    // newly due ones at the end of the list, and places the popups when anything changed or a
    // window manager framed a popup after it was placed.
    void CheckDuePlans(TimeValue now);
    // Lays the popups out on the primary screen (see popupplacement.h) by their outer frames,
    // window manager's title bar included; shows, moves, parks or hides their windows, restores
    // minimised ones and refreshes their texts. A popup whose frame is not known yet reckons
    // with the frame last seen on any popup.
    void PlacePopups();
    // PlacePopups when a shown popup's known frame differs from the one its placement reckoned
    // with (the window manager framed it, or framed it anew, after it was placed).
    void PlaceIfReframed();
    void CloseAll();

    // A popup whose window is visible, or parked for the full view, or which the summary lists,
    // and whose m_bShow is 1 exists.
    bool HasShownPopup() const;
    // The summary, and whether it shows (placed, or parked for the full view).
    const CDueSummarydlg &Summary() const { return *m_summary; }
    CDueSummarydlg &Summary() { return *m_summary; }
    bool IsSummaryShown() const { return m_summaryShown; }

    // 全部稍后提醒: snoozes every popup that shows, those the summary lists by minutes, those
    // in windows of their own by the minutes each has chosen (nothing: by the summary's
    // minutes where it shows, else each by its own); the popups are laid out once after.
    void SnoozeAll(std::optional<int> minutes = std::nullopt);
    // 全部不再提醒: stops what every popup that shows stands for, as each one's 不再提醒 would
    // (StopRequested), in one command of the store and one transaction: the list is reloaded
    // once, and nothing is stopped when the store refuses one of them. Throws DatabaseError.
    void StopAll();
    const std::vector<std::unique_ptr<CShowInfodlg>> &Popups() const { return m_popups; }
    bool Contains(const CShowInfodlg *popup) const;

    // What becomes of the popups, for what follows them (popupsignals.h).
    PopupSignals &Signals() { return m_signals; }
    // Answers the shown popup of key (PopupKeyOf) as its 确定 does with that answer chosen;
    // false when no open popup that is not snoozed has the key.
    bool AnswerPopup(const QString &key, PopupAnswer answer);

    // The clocks on which snoozes are measured: ReadSystemClocks unless replaced.
    void SetClocks(std::function<ClockReading()> clocks);
    // Clocks that all follow wall (ReadingAt): a machine that never sleeps and whose clock is
    // never set, for a wall clock of a test's own.
    void SetClock(std::function<TimeValue()> wall);

    // PopupHost
    bool Holds(const CShowInfodlg &popup) const override { return Contains(&popup); }
    TimeValue Now() const override;
    ClockReading Clocks() const override { return m_clocks(); }
    // A snooze that ends when what the popup stands for is no longer due (its time ended while
    // the machine slept) leaves the popup out of sight for the next check to close.
    void SnoozeChanged(CShowInfodlg &popup) override;
    // For a one-off: stops the reminder's active twins, rows matched by title, text, begin and
    // end; when none matches any more (the reminder was edited a moment ago, or another program
    // wrote its dates in another form), the reminder's own row, so that its popup does not stay
    // for good. For an occurrence: stops that occurrence alone (PlanWriter::StopOccurrence); the
    // next one alerts as usual. Then the list is reloaded; the popups follow at the next check.
    void StopRequested(const DueReminder &due) override;
    void FrameChanged(CShowInfodlg &popup) override;
    void Minimised(CShowInfodlg &popup) override;

private:
    void Open(const DueReminder &due);
    // The popup of key that shows (m_bShow 1), or null.
    CShowInfodlg *ShownPopup(const QString &key) const;
    void AnswerListed(const QString &key, PopupAnswer answer, int minutes);
    static void Stop(PlanWriter &writer, const DueReminder &due);
    // Something came up for the user (popups opened, a snooze ended): CameUp once for all that
    // come up together.
    void NoteCameUp();
    QMargins FrameMarginsOf(const CShowInfodlg &popup);
    bool Reframed();

    ReminderStore &m_store;
    std::function<bool()> m_isFullView;
    std::function<ScreenAreas()> m_screen;
    std::function<ClockReading()> m_clocks;
    std::vector<std::unique_ptr<CShowInfodlg>> m_popups;
    std::unique_ptr<CDueSummarydlg> m_summary;
    bool m_summaryShown = false;
    std::optional<QMargins> m_summaryPlacedFrame; // the frame its placement reckoned with
    bool m_holdPlacement = false; // while SnoozeAll snoozes one popup after another
    QTimer m_cameUp;
    // Popups whose snooze ended while they were not due, left out of sight for the next check;
    // compared by address only, never followed.
    std::vector<const CShowInfodlg *> m_heldBack;
    // The due reminders of the list, kept between the seconds at which they can change.
    DueSet m_due;
    std::optional<QMargins> m_lastFrame; // the frame last known of any popup
    QMetaObject::Connection m_workAreaWatch;
    PopupSignals m_signals;
};
