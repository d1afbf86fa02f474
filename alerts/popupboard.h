#pragma once

#include "alerts/cshowinfodlg.h"
#include "platform/screen.h"
#include "store/timevalue.h"

#include <QMargins>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;
class PlanBoard;
class QWidget;

// The open reminder popups of the desk window, m_popups, in the order they were opened.
// Removing a popup from the list destroys it and its window. Owned by the desk window.
//
// The popups are top-level windows of their own, not children of the desk window: a dialog that
// is modal to the desk window (the editor, the About box, a message) leaves them answerable,
// while the ticks go on opening and closing them.
class PopupBoard
{
public:
    // db: the shared connection, for the popups' "不再提醒"; host: the holder of the loaded
    // reminders, read by the check and reloaded by "不再提醒"; isFullView: whether the desk
    // window shows its full view; screen: the primary screen's areas, read afresh on every
    // placement.
    PopupBoard(Database &db, PlanBoard &host, std::function<bool()> isFullView,
               std::function<ScreenAreas()> screen = PrimaryScreenAreas);
    ~PopupBoard();
    PopupBoard(const PopupBoard &) = delete;
    PopupBoard &operator=(const PopupBoard &) = delete;

    // At start-up, after the first LoadPlans: closes every popup, opens one for every reminder
    // due at now in the host's order, and places them (always, even when none opened).
    void CreateDuePopups(TimeValue now);
    // The check of one tick: closes the popups whose reminder is no longer due at now (shown or
    // snoozed), brings changed records up to date in place, opens popups for newly due
    // reminders at the end of the list, and places the popups when anything changed or a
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

    // A popup whose window is visible, or parked for the full view, and whose m_bShow is 1
    // exists.
    bool HasShownPopup() const;
    const std::vector<std::unique_ptr<CShowInfodlg>> &Popups() const { return m_popups; }
    bool Contains(const CShowInfodlg *popup) const;

    Database &Db() const { return m_db; }
    PlanBoard &Host() const { return m_host; }

    // The wall clock against which snoozes are measured: CurrentTime unless replaced.
    void SetClock(std::function<TimeValue()> clock);
    TimeValue Now() const { return m_clock(); }

private:
    void Open(const PlanItem &plan);
    QMargins FrameMarginsOf(const CShowInfodlg &popup);
    bool Reframed();

    Database &m_db;
    PlanBoard &m_host;
    std::function<bool()> m_isFullView;
    std::function<ScreenAreas()> m_screen;
    std::function<TimeValue()> m_clock;
    std::vector<std::unique_ptr<CShowInfodlg>> m_popups;
    std::optional<QMargins> m_lastFrame; // the frame last known of any popup
    QMetaObject::Connection m_workAreaWatch;
};
