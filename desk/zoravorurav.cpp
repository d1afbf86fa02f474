#include "desk/zoravorurav.h"

#include "alerts/popupboard.h"
#include "alerts/trayblink.h"
#include "calendar/calendarinput.h"
#include "calendar/calendarlayout.h"
#include "desk/caboutdlg.h"
#include "desk/deskcommands.h"
#include "desk/deskplacement.h"
#include "editor/caddreminderdlg.h"
#include "platform/autostart.h"
#include "platform/database.h"
#include "platform/messages.h"
#include "res/resources.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QTimerEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

QImage LoadPicture(int id)
{
    QImage image(PicturePath(id));
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon LoadIcon(int id)
{
    QIcon icon;
    for (const QString &path : IconPaths(id))
        icon.addFile(path);
    return icon;
}

// The settings file's sections and keys, spelled as the file has always had them.
const QString kSizeSection = QStringLiteral("SizeInfo");
const QString kSkinSection = QStringLiteral("BackGrond");
const QString kSkinKey = QStringLiteral("Select");

// The unreadable rows a message names; the rest are counted.
constexpr qsizetype kUnreadableNamed = 20;

} // namespace

ZoravoruRav::ZoravoruRav(Database &db, const QString &appDir, DeskEnvironment env)
    : m_db(db), m_env(std::move(env)), m_strAppDir(appDir),
      m_settings(QDir(appDir).filePath(kSettingsFile)), m_plans(db)
{
    if (m_env.programPath.isEmpty())
        m_env.programPath = QCoreApplication::applicationFilePath();
    setWindowTitle(QStringLiteral("quandel"));
    setAcceptDrops(true);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_handCursor = QCursor(QPixmap(CursorPath(IDC_HAND)), kHandHotSpotX, kHandHotSpotY);
    m_trayIcons[0] = LoadIcon(IDR_MAINFRAME);
    m_trayIcons[1] = LoadIcon(IDI_BLINK);

    m_popups = std::make_unique<PopupBoard>(
        m_plans, [this] { return m_view.fullView; }, m_env.screen);
    m_popups->SetClock(m_env.clock);
    connect(&m_plans, &PlanList::Changed, this, [this] { OnPlansChanged(); });

    // Window creation: the pictures are decoded once, the skin chosen, the full view measured.
    LoadSkin(m_settings.ReadInt(kSkinSection, kSkinKey, 0));
    for (int id : kCalendarPictures)
        m_pictures.png[id] = LoadPicture(id);
    const ScreenAreas areas = m_env.screen();
    const QSize full = FullViewSize(areas.workArea, TaskbarRect(areas));
    m_view.fullWidth = full.width();
    m_view.fullHeight = full.height();

    m_moveSettle.setSingleShot(true);
    m_moveSettle.setInterval(m_env.moveSettleMs);
    connect(&m_moveSettle, &QTimer::timeout, this, [this] { OnMoveSettled(); });

    // An empty menu would not open at all, so it is filled now and afresh before each display.
    FillTrayMenu(m_trayMenu);
    connect(&m_trayMenu, &QMenu::aboutToShow, this, [this] { FillTrayMenu(m_trayMenu); });
    connect(&m_trayMenu, &QMenu::triggered, this,
            [this](QAction *action) { OnCommand(CommandOf(action)); });
}

ZoravoruRav::~ZoravoruRav()
{
    m_timer1.stop();
    m_pictures = {};
    m_popups->CloseAll();
    m_tray.Remove();
}

void ZoravoruRav::Initialise()
{
    setWindowIcon(m_trayIcons[0]);
    EnsureAutoStart();

    DeskPlacement stored{m_settings.ReadInt(kSizeSection, QStringLiteral("Left"), 0),
                         m_settings.ReadInt(kSizeSection, QStringLiteral("Top"), 0),
                         m_settings.ReadInt(kSizeSection, QStringLiteral("Width"), 0),
                         m_settings.ReadInt(kSizeSection, QStringLiteral("Height"), 0)};
    const QRect work = m_env.screen().workArea;
    const DeskPlacement placed = CorrectPlacement(stored, work.width(), work.height());
    m_view.windowLeft = placed.left;
    m_view.windowTop = placed.top;
    m_view.windowWidth = placed.width;
    m_view.windowHeight = placed.height;

    const CalendarDate today = Today();
    m_view.year = today.year;
    m_view.month = today.month;
    m_view.day = today.day;

    // A failing store is reported; the calendar still comes up, empty.
    Messages::RunCommand([this] { m_plans.Reload(); }, this);
    m_popups->CreateDuePopups(m_env.clock());
    LayoutNormalView();
    RedrawCalendar();
    show();
    m_drawn = true;
    // Precise, so that every second of the clock meets a tick: a reminder may be due for just
    // one second.
    m_timer1.start(kTickMs, Qt::PreciseTimer, this);

    if (m_env.trayIcon) {
        m_tray.SetMenu(&m_trayMenu);
        m_tray.Add(m_trayIcons[0]);
        m_trayIconId = IDR_MAINFRAME;
    }
}

void ZoravoruRav::OnPlansChanged()
{
    ReportUnreadable(m_plans.Unreadable());
    // Before the first composition the layout is not made yet; after the end nothing shows.
    if (m_drawn && !m_ended)
        RedrawCalendar();
}

void ZoravoruRav::ReportUnreadable(const std::vector<UnreadablePlan> &rows)
{
    for (const UnreadablePlan &row : rows) {
        // A row changed to another unreadable text is told again; one left as it was is not.
        if (!m_reportedUnreadable.contains(row.description)) {
            m_reportedUnreadable.insert(row.description);
            m_unreadableToTell.append(row.description);
        }
    }
    if (m_unreadableToTell.isEmpty() || m_unreadableMessageDue)
        return;
    m_unreadableMessageDue = true;
    QTimer::singleShot(0, this, [this] { ShowUnreadable(); });
}

void ZoravoruRav::ShowUnreadable()
{
    // Rows found while the message is open follow in a message of their own, not a second box
    // at the same time.
    while (!m_unreadableToTell.isEmpty()) {
        const QStringList rows = std::exchange(m_unreadableToTell, {});
        const QStringList named = rows.first(std::min(rows.size(), kUnreadableNamed));
        const QString store = QDir::toNativeSeparators(QFileInfo(m_db.Path()).absoluteFilePath());
        QString text = QStringLiteral("提醒数据库文件 %1 里有 %2 条记录的日期时间无法读取，"
                                      "没有载入：它们不显示在日历上，也不会提醒。\n\n%3")
                           .arg(store, QString::number(rows.size()), named.join(u'\n'));
        if (rows.size() > kUnreadableNamed)
            text += QStringLiteral("\n……另有 %1 条未列出。").arg(rows.size() - kUnreadableNamed);
        Messages::ShowMessage(text, this);
    }
    m_unreadableMessageDue = false;
}

void ZoravoruRav::RedrawCalendar()
{
    CompositionContext context;
    context.today = Today();
    context.cursor = mapFromGlobal(m_env.cursorPos());
    context.devicePixelRatio = devicePixelRatioF();
    m_shownReminders.Update(m_plans.Items(),
                            {m_plans.Version(), context.today, m_view.year, m_view.month});
    const QImage &image =
        m_composer.Compose(m_view, m_phases, m_shownReminders, m_pictures, context);
    const QRect target = CompositionTarget(m_view);
    if (!m_composer.LastWasUnchanged() || PushedImage().isNull() || pos() != target.topLeft()
        || size() != target.size())
        Push(image, target.topLeft());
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

void ZoravoruRav::LoadSkin(int select)
{
    m_skin = select;
    const auto pair = SkinPictures(select);
    m_pictures.skinA = pair ? LoadPicture(pair->first) : QImage();
    m_pictures.skinB = pair ? LoadPicture(pair->second) : QImage();
}

void ZoravoruRav::OnCommand(int command)
{
    Messages::RunCommand(
        [&] {
            if (const auto select = SkinSelectOfCommand(command)) {
                // The new skin shows with the next composition, at the latest on the next tick.
                LoadSkin(*select);
                m_settings.WriteString(kSkinSection, kSkinKey,
                                       QString::number(*select));
                return;
            }
            switch (command) {
            case ID_ADD_REMINDER:
                OpenAddDialog();
                break;
            case ID_QUERY:
                break; // the query dialog is not part of the program yet
            case ID_AUTOSTART:
                ToggleAutoStart();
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
    CAddReminderdlg dialog(m_plans, CalendarDate{m_view.year, m_view.month, m_view.day}, this);
    dialog.exec();
}

void ZoravoruRav::OpenModifyDialog(const PlanItem &plan)
{
    CAddReminderdlg dialog(m_plans, plan, nullptr, this);
    dialog.exec();
}

void ZoravoruRav::ShowAbout()
{
    CAboutDlg about(this);
    about.setWindowModality(Qt::WindowModal);
    about.exec();
}

void ZoravoruRav::EnsureAutoStart()
{
    const AutoStart autoStart(kAutoStartName, m_env.autoStartDir);
    // A value that reads (this path, another one, or "0" for off) is the user's choice.
    if (!autoStart.Read())
        autoStart.Write(m_env.programPath);
}

bool ZoravoruRav::IsAutoStartOn() const
{
    return AutoStart(kAutoStartName, m_env.autoStartDir).IsOn(m_env.programPath);
}

void ZoravoruRav::ToggleAutoStart()
{
    const AutoStart autoStart(kAutoStartName, m_env.autoStartDir);
    autoStart.Write(autoStart.IsOn(m_env.programPath) ? QStringLiteral("0") : m_env.programPath);
}

void ZoravoruRav::ShowDeskMenu(MenuVariant variant, QPoint screenPos)
{
    const bool autoStartOn = variant != MenuVariant::Day && IsAutoStartOn();
    std::unique_ptr<QMenu> menu = BuildDeskMenu(variant, autoStartOn, this);
    activateWindow();
    int command = 0;
    if (m_menuRunner) {
        command = m_menuRunner(*menu, screenPos);
    } else {
        command = CommandOf(menu->exec(screenPos));
    }
    menu.reset();
    if (command != 0)
        OnCommand(command);
}

void ZoravoruRav::Tick()
{
    const QPoint cursor = mapFromGlobal(m_env.cursorPos());
    if (InDragHandle(m_view, cursor))
        return;
    m_popups->CheckDuePlans(m_env.clock());
    RedrawCalendar();
    if (!InReminderLine(m_view, cursor))
        ++m_view.lineRotation;
    UpdateTrayBlink();
}

void ZoravoruRav::UpdateTrayBlink()
{
    const TrayBlink next = NextTrayBlink(m_popups->HasShownPopup(), m_blinkToggle);
    m_blinkToggle = next.toggle;
    if (m_trayIconId == 0)
        return;
    if (next.iconId != m_trayIconId) {
        m_trayIconId = next.iconId;
        m_tray.SetIcon(m_trayIcons[next.iconId == IDR_MAINFRAME ? 0 : 1]);
    }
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
    if (event->button() != Qt::LeftButton)
        return;
    // A new press shows that the button of an earlier move went up, whatever the window manager
    // reported of it.
    if (m_windowManagerMove)
        EndMove();

    const LeftDownResult result =
        HandleLeftDown(m_view, m_shownReminders, client, screen, Today());
    switch (result.action) {
    case LeftDownAction::None:
        break;
    case LeftDownAction::StartMove:
        StartMove(screen);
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
        // A copy: the editor's save reloads the list, and the lines with it.
        OpenModifyDialog(
            PlanItem(m_shownReminders.Today().at(std::size_t(result.reminderIndex))));
        break;
    }
}

void ZoravoruRav::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint client = event->position().toPoint();
    if (m_manualMove && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_moveOffset);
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
    if (event->button() != Qt::LeftButton)
        return;
    if (m_manualMove) {
        EndMove();
        return;
    }
    if (m_windowManagerMove) {
        // Depending on the window manager the release comes at once or when its move ends,
        // and the window's last move may still follow it. (A click whose release beat the
        // move's start can leave openbox following the pointer until the next click; that
        // move comes after the end and is not saved.)
        m_moveReleased = true;
        m_moveSettle.start();
        return;
    }
    if (HandleLeftUp(m_view)) {
        releaseMouse();
        SavePlacement(true);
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
    if (m_view.fullView || m_manualMove || !isVisible() || PushedImage().isNull()
        || pos() == CompositionTarget(m_view).topLeft())
        return;
    m_view.windowLeft = x();
    m_view.windowTop = y();
    if (m_windowManagerMove)
        m_moveSettle.start();
}

void ZoravoruRav::StartMove(QPoint screenPos)
{
    m_moveOffset = screenPos - pos();
    if (m_env.startSystemMove(windowHandle())) {
        m_windowManagerMove = true;
        m_moveReleased = false;
    } else {
        m_manualMove = true;
    }
}

void ZoravoruRav::OnMoveSettled()
{
    if (!m_windowManagerMove)
        return;
    if (m_moveReleased) {
        EndMove();
        return;
    }
    // The button is still held: the user paused. What the move reached so far is kept, and the
    // move goes on.
    SaveMovedPlace();
}

void ZoravoruRav::EndMove()
{
    m_moveSettle.stop();
    m_windowManagerMove = false;
    m_manualMove = false;
    SaveMovedPlace();
}

void ZoravoruRav::SaveMovedPlace()
{
    // The full view covers the screen at (0, 0); only the normal view's place is kept.
    if (m_view.fullView)
        return;
    m_view.windowLeft = x();
    m_view.windowTop = y();
    SavePlacement(false);
}

void ZoravoruRav::SavePlacement(bool withSize)
{
    // A failed write leaves the file as it was; the calendar goes on at its new place.
    m_settings.WriteInt(kSizeSection, QStringLiteral("Left"), m_view.windowLeft);
    m_settings.WriteInt(kSizeSection, QStringLiteral("Top"), m_view.windowTop);
    if (!withSize)
        return;
    m_settings.WriteInt(kSizeSection, QStringLiteral("Width"), m_view.windowWidth);
    m_settings.WriteInt(kSizeSection, QStringLiteral("Height"), m_view.windowHeight);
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
        setCursor(m_handCursor);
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
    m_moveSettle.stop();
    m_windowManagerMove = false;
    m_manualMove = false;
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

void ZoravoruRav::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ZoravoruRav::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    event->acceptProposedAction();
    if (m_dropHandler && !paths.isEmpty())
        m_dropHandler(paths);
}
