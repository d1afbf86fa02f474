#pragma once

#include "calendar/calendarinput.h"
#include "calendar/calendarlayout.h"
#include "calendar/calendarviewstate.h"
#include "calendar/compositioncache.h"
#include "calendar/monthreminders.h"
#include "desk/autostartpolicy.h"
#include "desk/deskmove.h"
#include "desk/desklunar.h"
#include "desk/deskpictures.h"
#include "desk/desksettings.h"
#include "desk/desktray.h"
#include "desk/unreadablereport.h"
#include "platform/layeredwindow.h"
#include "platform/screen.h"
#include "platform/systemclock.h"
#include "platform/x11window.h"
#include "store/reminderstore.h"

#include <QBasicTimer>
#include <QCursor>
#include <QStringList>

#include <functional>
#include <memory>

class DropImport;
class PopupBoard;
class PopupMirror;
class QMenu;

// What the desk window takes from its surroundings. The defaults are the real ones; tests put
// in a clock, a cursor, a screen and directories of their own.
struct DeskEnvironment
{
    std::function<TimeValue()> clock = CurrentTime;
    // The clocks on which the popups' snoozes are measured. Empty: the system's clocks
    // (ReadSystemClocks) while clock is the system's own (CurrentTime), and clocks that all
    // follow clock (ReadingAt) where a test put in a clock of its own.
    std::function<ClockReading()> clocks;
    std::function<QPoint()> cursorPos = [] { return QCursor::pos(); };
    std::function<ScreenAreas()> screen = PrimaryScreenAreas;
    QString programPath;     // the program file for auto-start; empty: this program's own
    QString autoStartDir;    // empty: the user's autostart directory
    bool trayIcon = true;    // add the tray icon when a tray host runs
    // Hands the move by the drag handle, pressed at a screen point, to the window manager;
    // false where none takes it, and the window then follows the mouse itself.
    std::function<bool(QWidget *, QPoint)> startSystemMove = StartWindowManagerMove;
    // How long a move run by the window manager must stand still before it counts as ended.
    int moveSettleMs = 400;
    std::function<void()> onEnded; // called once when the desk window ends (Exit, Escape, close)
};

// The desk window: the month calendar on the desktop, composed off-screen and pushed with
// per-pixel alpha, with no taskbar button and an icon in the notification area. It works from the
// reminder store it is given, owns the open popups and the calendar's view state for its whole
// life, and redraws the calendar whenever the list is reloaded, whoever reloaded it. It handles
// the window's events and runs the commands; its settings, pictures, auto-start value, tray icon
// and moves are classes of their own.
//
// The settings file is written only for what the user does: a skin command, a resize, and a
// move by the drag handle (also when the window manager runs it). Where the window manager
// puts the window on its own (on to the screen at start-up, for one), the calendar stays there
// but the file keeps what it had.
class ZoravoruRav : public LayeredWindow
{
public:
    static constexpr int kTickMs = 1000;

    // Decodes the pictures, picks the skin from the settings and measures the full view; nothing
    // is shown until Initialise. store must outlive the window.
    ZoravoruRav(ReminderStore &store, const QString &appDir, DeskEnvironment env = {});
    ~ZoravoruRav() override;

    // Brings the window up: auto-start value ensured, placement read and corrected, today
    // selected, reminders loaded, due popups opened, laid out, composed and shown, the
    // one-second tick started, the tray icon added.
    void Initialise();

    ReminderStore &Store() { return m_store; }
    const PlanList &Plans() const { return m_store.Plans(); }
    // Composes the current view and pushes it to the window.
    void RedrawCalendar();
    // The same with the pointer at cursor (client coordinates), already asked for.
    void RedrawCalendar(QPoint cursor);

    void LayoutNormalView();
    void LayoutFullView();
    void FitDayFontSize(FontBox box);

    // Runs a menu command (command ids of deskcommands.h); the one place commands are wired.
    void OnCommand(int command);
    // One tick of timer 1: the store looked at for what other programs changed
    // (ReminderStore::ReloadIfChangedElsewhere), the due check, the redraw.
    void Tick();

    // Shows the desk window menu of a variant at a screen point and runs the chosen command.
    void ShowDeskMenu(MenuVariant variant, QPoint screenPos);
    bool IsAutoStartOn() const { return m_autoStart.IsOn(); }
    // Whether the cells show the Chinese calendar (the 农历 entry; kept in the settings).
    bool IsLunarShown() const { return m_lunar.IsShown(); }
    // Whether a popup that opens, or comes back from a snooze, plays the alert sound (the 提示音
    // entry; kept in the settings, on until turned off).
    bool IsAlertSoundOn() const { return m_alertSound; }
    // Whether the popups are mirrored as desktop notifications (the 桌面通知 entry; kept in the
    // settings, off until turned on).
    bool IsNotifying() const;

    CalendarViewState &ViewState() { return m_view; }
    // What the calendar last drew of the reminders: its displayed month and today's lines.
    const MonthReminders &ShownReminders() const { return m_shownReminders; }
    PopupBoard &Popups() { return *m_popups; }
    DeskTray &Tray() { return m_tray; }
    int CurrentSkin() const { return m_pictures.Skin(); }
    // A move by the drag handle has started and not yet ended.
    bool IsMoving() const { return m_move.IsMoving(); }

    // Files dropped on the calendar (local files, from any file manager) are imported
    // (exchange/dropimport.h) once the drop has been answered, so that the program they come
    // from does not wait for the import; a drop of nothing local is refused, and so is one
    // during an import. The handler, when set (tests), receives the paths in order instead.
    void SetDropHandler(std::function<void(const QStringList &)> handler)
    {
        m_dropHandler = std::move(handler);
    }
    // Replaces the menu display (tests): receives the built menu and returns the chosen command.
    void SetMenuRunner(std::function<int(QMenu &, QPoint)> runner) { m_menuRunner = std::move(runner); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void OnLeftDown(QPoint client, QPoint screen);
    void OpenAddDialog();
    // The query dialog on the selected day.
    void OpenQueryDialog();
    void OpenModifyDialog(const PlanItem &plan);
    void ShowAbout();
    void ToggleLunar();
    void ToggleAlertSound();
    void ToggleNotifications();
    void End();
    // Where a move by the drag handle brought the normal view: kept and written ("Left",
    // "Top").
    void SaveMovedPlace();
    void UpdateCursor(QPoint clientPt);
    CalendarDate Today() const;

    DeskEnvironment m_env;
    QString m_strAppDir;
    DeskSettings m_settings;
    AutoStartPolicy m_autoStart;

    ReminderStore &m_store;
    UnreadableReport m_unreadable;
    bool m_drawn = false; // the window has been composed and shown once
    std::unique_ptr<PopupBoard> m_popups;
    bool m_alertSound = true;
    std::unique_ptr<PopupMirror> m_mirror; // goes before the board it follows
    CalendarViewState m_view;

    DeskPictures m_pictures;
    DeskLunar m_lunar;
    MonthReminders m_shownReminders; // as of the last composition
    CompositionCache m_composer;
    CompositionPhases m_phases;

    DeskTray m_tray;
    QBasicTimer m_timer1;
    DeskMove m_move;
    bool m_ended = false;

    std::unique_ptr<DropImport> m_import;
    std::function<void(const QStringList &)> m_dropHandler;
    std::function<int(QMenu &, QPoint)> m_menuRunner;
};
