#include "alerts/cshowinfodlg.h"

#include "alerts/cmycombobox.h"
#include "alerts/countdowntext.h"
#include "alerts/occurrencewords.h"
#include "alerts/popuphost.h"
#include "alerts/popuplook.h"
#include "platform/dialogtemplate.h"
#include "platform/messages.h"
#include "platform/x11window.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

namespace {

// The template is laid out in "MS Shell Dlg" 8, which a Chinese system draws with 12-pixel
// characters; the interface font at PopupLook::kPointSize gives the same size here.
constexpr int kTemplateWidth = 157; // dialog units
constexpr int kTemplateHeight = 85;


constexpr int kSnoozeCheckMillis = 1000;

const QString kCaption = QStringLiteral("提醒消息");

bool IsSwallowedKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

const QString CShowInfodlg::kStopOccurrenceTip = QStringLiteral(
    "只停止本次提醒；要停止以后的提醒，请在修改提醒中设置重复的结束，或删除该提醒");

CShowInfodlg::CShowInfodlg(const PlanItem &plan, PopupHost &host, QWidget *parent)
    : CShowInfodlg(DueReminder{plan, std::nullopt}, host, parent)
{
}

CShowInfodlg::CShowInfodlg(const DueReminder &due, PopupHost &host, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint),
      m_plan(due.plan), m_occurrence(due.occurrence), m_host(host)
{
    const DialogTemplate layout(*this, IDD, PopupLook::kPointSize, kTemplateWidth, kTemplateHeight,
                                kCaption);
    // Mapped with no claim on the keyboard, as under a window manager that refuses focus
    // stealing: a key the user meant for another program must not answer a reminder.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizeGripEnabled(false);

    // The statics on the window's colour, the push buttons on the face.
    QPalette dialog = PopupLook::Prepare(*this);
    dialog.setColor(QPalette::Base, QColor::fromRgb(PopupLook::kWindowColour));
    dialog.setColor(QPalette::Button, QColor::fromRgb(PopupLook::kFaceColour));
    PopupLook::ApplyPalette(*this, dialog);

    BuildControls(layout);
    move(-width(), -height());

    m_minutes->setCurrentIndex(kPreselectedEntry);
    m_snooze->setChecked(true);
    ShowTexts();
    setFocus();

    m_snoozeTimer.setInterval(kSnoozeCheckMillis);
    connect(&m_snoozeTimer, &QTimer::timeout, this, [this] { CheckSnooze(m_host.Clocks()); });

    // Enter and Escape reach the focused control before the dialog; they are stopped there.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    PreparePopupWindow(this);
    // A window manager frames the window only once it is mapped, without moving it: the column
    // is laid out again with the real frame.
    WatchFrameMargins(this, [this] {
        if (m_host.Holds(*this))
            m_host.FrameChanged(*this);
    });
}

CShowInfodlg::~CShowInfodlg() = default;

void CShowInfodlg::BuildControls(const DialogTemplate &layout)
{
    auto *titleFrame = layout.Place(new QFrame(this), 0, {4, 1, 149, 19});
    titleFrame->setFrameStyle(QFrame::Box | QFrame::Plain);

    m_title = layout.Place(new QLineEdit(this), IDC_TITLE, {7, 3, 144, 13});
    m_title->setReadOnly(true);
    m_title->setFrame(false);

    auto *textFrame = layout.Place(new QFrame(this), 0, {4, 21, 149, 30});
    textFrame->setFrameStyle(QFrame::Box | QFrame::Plain);

    m_text = layout.Place(new QPlainTextEdit(this), IDC_REMINDER_TEXT, {6, 23, 145, 26});
    m_text->setReadOnly(true);
    m_text->setFrameStyle(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->document()->setDocumentMargin(1);

    // A radio button's indicator is wider here than the template reckoned with; the button
    // grows to the right, into the free space before the minutes box, rather than clip its text.
    const auto fitWidth = [](QWidget *widget) {
        widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
    };

    m_snooze = layout.Place(new QRadioButton(QStringLiteral("过"), this), IDC_SNOOZE, {2, 53, 20, 10});
    fitWidth(m_snooze);

    m_minutes = new cMyComboBox(this);
    for (const int minutes : kSnoozeMinutes)
        m_minutes->addItem(QString::number(minutes));
    // The template's height includes the dropped-down list; the closed box is as high as its
    // text needs.
    layout.Place(m_minutes, IDC_MINUTES, {28, 51, 27, 26});
    m_minutes->resize(m_minutes->width(), m_minutes->sizeHint().height());
    connect(m_minutes->lineEdit(), &QLineEdit::textEdited, this,
            [this] { m_minutesTyped = true; });
    connect(m_minutes, &QComboBox::activated, this, [this] { m_minutesTyped = false; });

    layout.AddStatic(QStringLiteral("分钟再提醒我"), {62, 53, 49, 13}, Qt::AlignHCenter | Qt::AlignTop);

    m_stop = layout.Place(new QRadioButton(QStringLiteral("不再提醒"), this), IDC_STOP, {4, 69, 53, 13});
    fitWidth(m_stop);

    m_confirm = new QPushButton(QStringLiteral("确定"), this);
    m_confirm->setAutoDefault(false);
    m_confirm->setStyleSheet(PopupLook::FlatButtonStyle());
    m_confirm->setCursor(Qt::ArrowCursor);
    layout.Place(m_confirm, IDC_CONFIRM, {117, 68, 37, 17});
    connect(m_confirm, &QPushButton::clicked, this, &CShowInfodlg::OnConfirm);

    if (m_occurrence) {
        // In the free space between 不再提醒 and 确定; hovered for its tooltip.
        m_when = layout.Place(new QLabel(this), IDC_OCCURRENCE, {58, 69, 56, 13});
        m_when->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_stop->setToolTip(kStopOccurrenceTip);
        // The popup is never activated by its showing (above): without this its tooltips would
        // show only after a click into it.
        setAttribute(Qt::WA_AlwaysShowToolTips);
    }

    // Between 不再提醒 as it grew and 确定, for the longer texts ("1天23小时59分钟后开始").
    m_startsIn = layout.Place(new QLabel(this), IDC_STARTS_IN, {58, 69, 56, 13});
    m_startsIn->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int left = m_stop->geometry().right() + 2;
    m_startsIn->setGeometry(left, m_startsIn->y(), m_confirm->x() - 2 - left, m_startsIn->height());
    m_startsIn->hide();
    m_countdownTimer.setInterval(kSnoozeCheckMillis);
    connect(&m_countdownTimer, &QTimer::timeout, this, &CShowInfodlg::ShowCountdown);

    layout.AddHiddenOk({134, 50, 10, 14});
    layout.AddHiddenCancel({135, 53, 11, 14});
}

void CShowInfodlg::ShowTexts()
{
    setWindowTitle(kCaption);
    m_title->setText(m_plan.Title);
    m_title->setCursorPosition(0); // show a long title from its start
    m_text->setPlainText(m_plan.ReminderText);
    if (m_when && m_occurrence) {
        m_when->setText(OccurrenceWhen(*m_occurrence));
        m_when->setToolTip(OccurrenceSpan(*m_occurrence));
    }
    ShowCountdown();
}

void CShowInfodlg::ShowCountdown()
{
    const QString text = StartsInText(Due().Begin(), m_host.Now());
    // The longest texts (days, hours and minutes) are drawn smaller rather than cut off.
    QFont font = this->font();
    const int room = m_startsIn->contentsRect().width();
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    m_startsIn->setFont(font);
    m_startsIn->setText(text);
    m_startsIn->setVisible(!text.isEmpty());
    if (m_occurrence)
        m_startsIn->setToolTip(OccurrenceSpan(*m_occurrence));
    if (m_when)
        m_when->setVisible(text.isEmpty());
    if (text.isEmpty())
        m_countdownTimer.stop();
    else if (!m_countdownTimer.isActive())
        m_countdownTimer.start();
}

void CShowInfodlg::SetDue(const DueReminder &due)
{
    Q_ASSERT(SameKey(due, Due()));
    m_plan = due.plan;
    m_occurrence = due.occurrence;
}

int CShowInfodlg::SnoozeMinutesChosen() const
{
    const int index = m_minutes->currentIndex();
    if (m_minutesTyped || index < 0 || index >= int(kSnoozeMinutes.size()))
        return kSnoozeMinutes[kPreselectedEntry];
    return kSnoozeMinutes[index];
}

void CShowInfodlg::OnConfirm()
{
    if (m_snooze->isChecked())
        Snooze(SnoozeMinutesChosen());
    else if (m_stop->isChecked())
        StopReminding();
}

void CShowInfodlg::Snooze(int minutes)
{
    if (!m_host.Holds(*this))
        return;
    m_bShow = 0;
    m_snoozeSpan.Start(m_host.Clocks(), qint64(minutes) * 60000);
    m_snoozeTimer.start();
    hide();
    m_host.SnoozeChanged(*this);
}

std::optional<TimeValue> CShowInfodlg::SnoozeDeadline() const
{
    return m_snoozeSpan.IsRunning() ? m_snoozeSpan.WallDeadline(m_host.Clocks()) : std::nullopt;
}

bool CShowInfodlg::CheckSnooze(TimeValue now)
{
    const auto reading = m_snoozeSpan.ReadingAtWall(now);
    return reading && CheckSnooze(*reading);
}

bool CShowInfodlg::CheckSnooze(const ClockReading &now)
{
    if (!m_snoozeSpan.HasEnded(now))
        return false;
    m_snoozeTimer.stop();
    m_snoozeSpan.Stop();
    m_bShow = 1;
    m_host.SnoozeChanged(*this);
    return true;
}

void CShowInfodlg::StopReminding()
{
    if (!m_host.Holds(*this))
        return;
    const DueReminder due = Due();
    PopupHost &host = m_host;
    // Nothing of this popup is touched after the command: the error box runs its own event
    // loop, in which the due check may close the popup.
    Messages::RunCommand([&] { host.StopRequested(due); });
}

std::optional<QMargins> CShowInfodlg::KnownFrameMargins() const
{
    if (const auto announced = AnnouncedFrameMargins(this))
        return announced;
    // Elsewhere Qt knows the frame once the window is shown.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.isNull())
        return std::nullopt;
    return margins;
}

void CShowInfodlg::PlaceAgain()
{
    // Queued: the board moves windows, which must not happen inside this window's own event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_host.Holds(*this))
                m_host.Minimised(*this);
        },
        Qt::QueuedConnection);
}

void CShowInfodlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The frame is known only now: its lower right corner goes on the screen origin.
    const QSize frame = frameGeometry().size();
    move(-frame.width(), -frame.height());
}

void CShowInfodlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A window manager that ignored the request not to offer it minimised the popup: it goes back
    // into its place in the column.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        PlaceAgain();
}

void CShowInfodlg::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void CShowInfodlg::keyPressEvent(QKeyEvent *event)
{
    if (IsSwallowedKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CShowInfodlg::eventFilter(QObject *watched, QEvent *event)
{
    // The combo box's drop-down list is a window of its own and keeps Enter and Escape.
    if (IsSwallowedKey(event) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        event->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
