#include "desk/zoravorurav.h"

#include "alerts/popupboard.h"
#include "alerts/popupmirror.h"
#include "browser/cquerydlg.h"
#include "desk/caboutdlg.h"
#include "desk/deskcommands.h"
#include "desk/deskmenus.h"
#include "desk/deskplacement.h"
#include "editor/caddreminderdlg.h"
#include "exchange/dropimport.h"
#include "platform/messages.h"
#include "platform/sound.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QTimerEvent>

#include <utility>

ZoravoruRav::ZoravoruRav(ReminderStore &store, const QString &appDir, DeskEnvironment env)
    : m_env(std::move(env)), m_strAppDir(appDir), m_settings(appDir),
      m_autoStart(m_env.programPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                              : m_env.programPath,
                  m_env.autoStartDir),
      m_store(store), m_unreadable(m_store, this),
      // Window creation: the pictures are found and the skin chosen.
      m_pictures(m_settings.ReadSkin()),
      m_lunar(m_strAppDir, m_settings.ReadLunar(), this),
      m_tray(m_pictures.Icon(IDR_MAINFRAME), m_pictures.Icon(IDI_BLINK),
             [this](int command) { OnCommand(command); },
             [this] { return m_popups && m_popups->HasShownPopup(); }),
      m_move(*this, m_env.startSystemMove, m_env.moveSettleMs,
             [this] {
                 SaveMovedPlace();
                 TrackMoves(m_move.IsRunByWindowManager());
             })
{
    setWindowTitle(QStringLiteral("quandel"));
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    m_popups = std::make_unique<PopupBoard>(
        m_store, [this] { return m_view.fullView; }, m_env.screen);
    const auto wall = m_env.clock.target<TimeValue (*)()>();
    if (m_env.clocks)
        m_popups->SetClocks(m_env.clocks);
    else if (wall && *wall == &CurrentTime)
        m_popups->SetClocks(ReadSystemClocks);
    else
        m_popups->SetClock(m_env.clock);
    m_alertSound = m_settings.ReadAlertSound();
    const auto sound = [this] {
        if (m_alertSound)
            PlayAlertSound();
    };
    // Once for all that come up together: fifty popups due at once sound once.
    connect(&m_popups->Signals(), &PopupSignals::CameUp, this, sound);
    m_mirror = std::make_unique<PopupMirror>();
    ConnectPopupMirror(*m_popups, *m_mirror);
    m_mirror->SetEnabled(m_settings.ReadNotifications());
    m_import = std::make_unique<DropImport>(m_store, this);
    m_composer.SetDecodesReleased([this] { m_pictures.ReleaseFilePages(); });
    connect(&m_store.Plans(), &PlanList::Changed, this, [this] {
        // Before the first composition the layout is not made yet; after the end nothing shows.
        if (m_drawn && !m_ended)
            RedrawCalendar();
    });

    const ScreenAreas areas = m_env.screen();
    const QSize full = FullViewSize(areas.workArea, TaskbarRect(areas));
    m_view.fullWidth = full.width();
    m_view.fullHeight = full.height();
}

ZoravoruRav::~ZoravoruRav()
{
    m_timer1.stop();
    m_pictures.Release();
    m_popups->CloseAll();
    m_tray.Remove();
}

void ZoravoruRav::Initialise()
{
    // The pictures decode on other threads while the reminders load and the view is laid out.
    m_composer.Prefetch(m_view, m_phases, m_pictures.Calendar());
    setWindowIcon(m_pictures.Icon(IDR_MAINFRAME));
    m_autoStart.Ensure();

    const QRect work = m_env.screen().workArea;
    const DeskPlacement placed =
        CorrectPlacement(m_settings.ReadPlacement(), work.width(), work.height());
    m_view.windowLeft = placed.left;
    m_view.windowTop = placed.top;
    m_view.windowWidth = placed.width;
    m_view.windowHeight = placed.height;

    const CalendarDate today = Today();
    m_view.year = today.year;
    m_view.month = today.month;
    m_view.day = today.day;

    // A failing store is reported; the calendar still comes up, empty.
    Messages::RunCommand([this] { m_store.Reload(); }, this);
    m_popups->CreateDuePopups(m_env.clock());
    LayoutNormalView();
    RedrawCalendar();
    show();
    m_drawn = true;
    // Precise, so that every second of the clock meets a tick: a reminder may be due for just
    // one second.
    m_timer1.start(kTickMs, Qt::PreciseTimer, this);

    if (m_env.trayIcon)
        m_tray.Show();
}

void ZoravoruRav::RedrawCalendar()
{
    RedrawCalendar(mapFromGlobal(m_env.cursorPos()));
}

void ZoravoruRav::RedrawCalendar(QPoint cursor)
{
    CompositionContext context;
    context.today = Today();
    context.cursor = cursor;
    context.devicePixelRatio = devicePixelRatioF();
    context.almanac = m_lunar.Month(m_view.year, m_view.month);
    m_shownReminders.Update(m_store.Plans().Snapshot(),
                            {context.today, m_view.year, m_view.month});
    const QImage &image =
        m_composer.Compose(m_view, m_phases, m_shownReminders, m_pictures.Calendar(), context);
    const QRect target = CompositionTarget(m_view);
    if (!m_composer.LastWasUnchanged() || PushedImage().isNull() || pos() != target.topLeft()
        || size() != target.size()) {
        // The composer's account of the change holds against the image it returned before,
        // which is the one on the window unless something else was pushed since.
        const CompositionChange &change = m_composer.LastChange();
        PushHint hint;
        if (change.against != 0 && change.against == PushedImage().cacheKey())
            hint = PushHint{change.changed, change.footprintMayChange};
        Push(image, target.topLeft(), hint);
    }
}

void ZoravoruRav::LayoutNormalView()
{
    FitDayFontSize(LayoutNormalRegions(m_view));
}

void ZoravoruRav::LayoutFullView()
{
    FitDayFontSize(LayoutFullRegions(m_view));
}

void ZoravoruRav::FitDayFontSize(FontBox box)
{
    m_view.fontSize = ::FitDayFontSize(box, MeasureDayDigits);
    if (m_view.fontSize < 0)
        Messages::ShowMessage(QStringLiteral("空间太小"), this);
}

CalendarDate ZoravoruRav::Today() const
{
    const LocalDateTime now = TimeToLocal(m_env.clock());
    return CalendarDate{quint16(now.year), quint16(now.month), quint16(now.day)};
}

void ZoravoruRav::OnCommand(int command)
{
    Messages::RunCommand(
        [&] {
            if (const auto select = SkinSelectOfCommand(command)) {
                // The new skin shows with the next composition, at the latest on the next tick.
                m_pictures.LoadSkin(*select);
                m_settings.WriteSkin(*select);
                return;
            }
            switch (command) {
            case ID_ADD_REMINDER:
                OpenAddDialog();
                break;
            case ID_QUERY:
                OpenQueryDialog();
                break;
            case ID_AUTOSTART:
                m_autoStart.Toggle();
                break;
            case ID_LUNAR:
                ToggleLunar();
                break;
            case ID_ALERT_SOUND:
                ToggleAlertSound();
                break;
            case ID_NOTIFICATIONS:
                ToggleNotifications();
                break;
            case ID_SNOOZE_ALL:
                m_popups->SnoozeAll();
                break;
            case ID_STOP_ALL:
                m_popups->StopAll();
                break;
            case ID_ABOUT:
            case IDM_ABOUTBOX:
                ShowAbout();
                break;
            case ID_EXIT:
                End();
                break;
            default:
                break;
            }
        },
        this);
}

void ZoravoruRav::OpenAddDialog()
{
    CAddReminderdlg dialog(m_store, CalendarDate{m_view.year, m_view.month, m_view.day}, this);
    dialog.exec();
}

void ZoravoruRav::OpenQueryDialog()
{
    CQuerydlg dialog(m_store, CalendarDate{m_view.year, m_view.month, m_view.day}, this);
    dialog.exec();
}

void ZoravoruRav::OpenModifyDialog(const PlanItem &plan)
{
    CAddReminderdlg dialog(m_store, plan, nullptr, this);
    dialog.exec();
}

void ZoravoruRav::ShowAbout()
{
    CAboutDlg about(this);
    about.setWindowModality(Qt::WindowModal);
    about.exec();
}

void ZoravoruRav::ToggleLunar()
{
    m_lunar.SetShown(!m_lunar.IsShown());
    m_settings.WriteLunar(m_lunar.IsShown());
    RedrawCalendar();
}

void ZoravoruRav::ToggleAlertSound()
{
    m_alertSound = !m_alertSound;
    m_settings.WriteAlertSound(m_alertSound);
}

bool ZoravoruRav::IsNotifying() const
{
    return m_mirror->IsEnabled();
}

void ZoravoruRav::ToggleNotifications()
{
    m_mirror->SetEnabled(!m_mirror->IsEnabled());
    m_settings.WriteNotifications(m_mirror->IsEnabled());
    // Turned on, the popups that show now are mirrored at once, not only those still to come.
    if (m_mirror->IsEnabled())
        for (const auto &popup : m_popups->Popups())
            if (popup->m_bShow == 1)
                m_mirror->PopupOpened(SummaryOf(*popup));
}

void ZoravoruRav::ShowDeskMenu(MenuVariant variant, QPoint screenPos)
{
    const DeskMenuTicks ticks{variant != MenuVariant::Day && IsAutoStartOn(), m_lunar.IsShown(),
                              m_alertSound, m_mirror->IsEnabled()};
    std::unique_ptr<QMenu> menu =
        BuildDeskMenu(variant, ticks, CurrentSkin(), this, m_lunar.ToolTip());
    activateWindow();
    const int command =
        m_menuRunner ? m_menuRunner(*menu, screenPos) : CommandOf(menu->exec(screenPos));
    menu.reset();
    if (command != 0)
        OnCommand(command);
}

void ZoravoruRav::Tick()
{
    const QPoint cursor = mapFromGlobal(m_env.cursorPos());
    if (InDragHandle(m_view, cursor))
        return;
    // What other programs wrote since the last tick, loaded before the check, so that a row of
    // theirs that is due opens its popup in this tick.
    Messages::RunCommand([this] { m_store.ReloadIfChangedElsewhere(); }, this);
    m_popups->CheckDuePlans(m_env.clock());
    // Asking for the pointer is a round trip to the display server: one a tick is enough.
    RedrawCalendar(cursor);
    if (!InReminderLine(m_view, cursor))
        ++m_view.lineRotation;
    m_tray.Blink(m_popups->HasShownPopup());
}

void ZoravoruRav::mousePressEvent(QMouseEvent *event)
{
    const QPoint client = event->position().toPoint();
    const QPoint screen = event->globalPosition().toPoint();
    if (event->button() == Qt::RightButton) {
        const MenuVariant variant = HandleRightDown(m_view, client);
        if (variant == MenuVariant::None)
            return;
        if (variant != MenuVariant::WithoutAddQuery)
            RedrawCalendar();
        ShowDeskMenu(variant, screen);
        return;
    }
    if (event->button() == Qt::LeftButton)
        OnLeftDown(client, screen);
}

void ZoravoruRav::OnLeftDown(QPoint client, QPoint screen)
{
    m_move.Pressed();
    const LeftDownResult result =
        HandleLeftDown(m_view, m_shownReminders, client, screen, Today());
    switch (result.action) {
    case LeftDownAction::None:
        break;
    case LeftDownAction::StartMove:
        m_move.Start(screen);
        break;
    case LeftDownAction::Redraw:
        RedrawCalendar();
        break;
    case LeftDownAction::EnterFullView:
        LayoutFullView();
        RedrawCalendar();
        m_popups->PlacePopups();
        break;
    case LeftDownAction::LeaveFullView:
        LayoutNormalView();
        RedrawCalendar();
        m_popups->PlacePopups();
        break;
    case LeftDownAction::StartResize:
        grabMouse();
        break;
    case LeftDownAction::OpenReminder:
        // The reminder itself, a repeating one's row and not the occurrence the line shows; a
        // copy: the editor's save reloads the list, and the lines with it.
        OpenModifyDialog(
            PlanItem(m_shownReminders.Today().at(std::size_t(result.reminderIndex)).plan));
        break;
    }
}

void ZoravoruRav::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint client = event->position().toPoint();
    if (m_move.Follow(event->globalPosition().toPoint(), event->buttons() & Qt::LeftButton)) {
        // The window manager may tell where it moves the window only when the move ends.
        TrackMoves(m_move.IsRunByWindowManager());
        return;
    }
    UpdateCursor(client);
    if (HoverNeedsRedraw(m_view, client))
        RedrawCalendar();
    if (m_view.resizing && mouseGrabber() == this
        && ResizeStep(m_view, event->globalPosition().toPoint())) {
        LayoutNormalView();
        RedrawCalendar();
    }
}

void ZoravoruRav::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_move.Released())
        return;
    if (HandleLeftUp(m_view)) {
        releaseMouse();
        m_settings.WritePlacement({m_view.windowLeft, m_view.windowTop, m_view.windowWidth,
                                   m_view.windowHeight});
    }
}

void ZoravoruRav::moveEvent(QMoveEvent *event)
{
    LayeredWindow::moveEvent(event);
    // The window standing somewhere else than the last push put it was moved by the window
    // manager: for the user (a move by the drag handle), or on its own, as when it brings a
    // window that stands partly off the screen back on to it. Either way the calendar stays
    // where it was put, so that the next push does not move it back; only the user's move is
    // saved, once the window stands still for a moment.
    if (m_view.fullView || m_move.IsManual() || !isVisible() || PushedImage().isNull()
        || pos() == CompositionTarget(m_view).topLeft())
        return;
    m_view.windowLeft = x();
    m_view.windowTop = y();
    m_move.WindowMoved();
}

void ZoravoruRav::SaveMovedPlace()
{
    // The full view covers the screen at (0, 0); only the normal view's place is kept.
    if (m_view.fullView)
        return;
    m_view.windowLeft = x();
    m_view.windowTop = y();
    m_settings.WriteOrigin(m_view.windowLeft, m_view.windowTop);
}

void ZoravoruRav::UpdateCursor(QPoint clientPt)
{
    switch (CursorAt(m_view, clientPt)) {
    case CursorShape::Default:
        unsetCursor();
        break;
    case CursorShape::ResizeNeSw:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case CursorShape::Move:
        setCursor(Qt::SizeAllCursor);
        break;
    case CursorShape::Hand:
        setCursor(m_pictures.HandCursor());
        break;
    }
}

void ZoravoruRav::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        End();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break; // the default command does nothing
    default:
        LayeredWindow::keyPressEvent(event);
    }
}

void ZoravoruRav::closeEvent(QCloseEvent *event)
{
    event->accept();
    End();
}

void ZoravoruRav::End()
{
    if (m_ended)
        return;
    m_ended = true;
    m_timer1.stop();
    // A move still waiting for its end is dropped: nothing is written on the way out.
    m_move.Drop();
    TrackMoves(false);
    m_import->Stop();
    m_popups->CloseAll();
    m_tray.Remove();
    hide();
    if (m_env.onEnded)
        m_env.onEnded();
}

void ZoravoruRav::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer1.timerId())
        Tick();
    else
        LayeredWindow::timerEvent(event);
}

namespace {

// The local files of a drop (text/uri-list), in order; other addresses are left out.
QStringList LocalFiles(const QMimeData &data)
{
    QStringList paths;
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

void ZoravoruRav::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_ended && !m_import->IsRunning() && !LocalFiles(*event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ZoravoruRav::dropEvent(QDropEvent *event)
{
    const QStringList paths = LocalFiles(*event->mimeData());
    if (m_ended || m_import->IsRunning() || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            if (m_ended)
                return;
            if (m_dropHandler)
                m_dropHandler(paths);
            else
                m_import->Run(paths);
        },
        Qt::QueuedConnection);
}
