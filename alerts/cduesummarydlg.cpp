#include "alerts/cduesummarydlg.h"

#include "alerts/cmycombobox.h"
#include "alerts/popuplook.h"
#include "platform/x11window.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int kMargin = 6;

QPushButton *FlatButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setStyleSheet(PopupLook::FlatButtonStyle(2, 8));
    button->setCursor(Qt::ArrowCursor);
    return button;
}

bool IsSwallowedKey(const QKeyEvent *event)
{
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

CDueSummarydlg::CDueSummarydlg(Handlers handlers, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint),
      m_handlers(std::move(handlers))
{
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizeGripEnabled(false);
    // The rows and their buttons on the face.
    QPalette colours = PopupLook::Prepare(*this);
    colours.setColor(QPalette::Base, QColor::fromRgb(PopupLook::kFaceColour));
    colours.setColor(QPalette::Button, QColor::fromRgb(PopupLook::kFaceColour));
    PopupLook::ApplyPalette(*this, colours);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("count"));
    layout->addWidget(m_count);

    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(2);
    m_listLayout->addStretch(1);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    auto *minutesLine = new QHBoxLayout;
    minutesLine->addWidget(new QLabel(QStringLiteral("过"), this));
    m_minutes = new cMyComboBox(this);
    m_minutes->setObjectName(QStringLiteral("minutes"));
    m_minutes->setEditable(false);
    for (const int minutes : kSnoozeMinutes)
        m_minutes->addItem(QString::number(minutes));
    m_minutes->setCurrentIndex(kPreselectedEntry);
    minutesLine->addWidget(m_minutes);
    minutesLine->addWidget(new QLabel(QStringLiteral("分钟再提醒我"), this));
    minutesLine->addStretch(1);
    layout->addLayout(minutesLine);

    auto *allLine = new QHBoxLayout;
    allLine->addStretch(1);
    m_snoozeAll = FlatButton(kSnoozeAll, QStringLiteral("snoozeAll"), this);
    m_stopAll = FlatButton(kStopAll, QStringLiteral("stopAll"), this);
    allLine->addWidget(m_snoozeAll);
    allLine->addWidget(m_stopAll);
    layout->addLayout(allLine);
    connect(m_snoozeAll, &QPushButton::clicked, this,
            [this] { m_handlers.snoozeAll(SnoozeMinutesChosen()); });
    connect(m_stopAll, &QPushButton::clicked, this, [this] { m_handlers.stopAll(); });

    {
        const std::unique_ptr<QWidget> sample(
            MakeRow({{QString(), QStringLiteral("标题"), QString(), QStringLiteral("时间")}, false}));
        m_rowHeight = sample->sizeHint().height();
    }
    resize(kWidth, PreferredHeight(1));
    move(-width(), -height());
    PreparePopupWindow(this);
    WatchFrameMargins(this, [this] { PlaceAgain(); });
}

void CDueSummarydlg::PlaceAgain()
{
    if (!m_handlers.placeAgain)
        return;
    // Queued: the board moves the window, which must not happen inside its own event.
    QMetaObject::invokeMethod(
        this, [this] { m_handlers.placeAgain(); }, Qt::QueuedConnection);
}

void CDueSummarydlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        PlaceAgain();
}

CDueSummarydlg::~CDueSummarydlg() = default;

int CDueSummarydlg::SnoozeMinutesChosen() const
{
    const int index = m_minutes->currentIndex();
    if (index < 0 || index >= int(kSnoozeMinutes.size()))
        return kSnoozeMinutes[kPreselectedEntry];
    return kSnoozeMinutes[index];
}

QWidget *CDueSummarydlg::MakeRow(const Row &row)
{
    auto *frame = new QFrame(m_list);
    frame->setObjectName(row.popup.key);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAutoFillBackground(true);
    frame->setBackgroundRole(QPalette::Base);
    QString tip = row.popup.title;
    if (!row.popup.text.isEmpty())
        tip += QLatin1Char('\n') + row.popup.text;
    tip += QLatin1Char('\n') + row.popup.time;
    frame->setToolTip(tip);

    auto *grid = new QGridLayout(frame);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);

    auto *title = new QLabel(frame);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // One line: a long title ends in an ellipsis, the whole of it is in the row's tooltip.
    const int titleWidth = kWidth - 2 * kMargin - 170;
    title->setText(QFontMetrics(bold).elidedText(
        row.popup.title.isEmpty() ? QStringLiteral("（无标题）") : row.popup.title,
        Qt::ElideRight, titleWidth));
    auto *time = new QLabel(row.popup.time, frame);
    time->setObjectName(QStringLiteral("time"));
    grid->addWidget(title, 0, 0);
    grid->addWidget(time, 1, 0, 1, 3);
    grid->setColumnStretch(0, 1);

    auto *snooze = FlatButton(kSnooze, QStringLiteral("snooze"), frame);
    auto *stop = FlatButton(kStop, QStringLiteral("stop"), frame);
    if (row.occurrence)
        stop->setToolTip(CShowInfodlg::kStopOccurrenceTip);
    grid->addWidget(snooze, 0, 1);
    grid->addWidget(stop, 0, 2);
    const QString key = row.popup.key;
    connect(snooze, &QPushButton::clicked, this, [this, key] {
        m_handlers.answer(key, PopupAnswer::Snooze, SnoozeMinutesChosen());
    });
    connect(stop, &QPushButton::clicked, this,
            [this, key] { m_handlers.answer(key, PopupAnswer::Stop, SnoozeMinutesChosen()); });
    return frame;
}

void CDueSummarydlg::SetRows(const std::vector<Row> &rows)
{
    const bool same = rows.size() == m_rows.size()
        && std::equal(rows.begin(), rows.end(), m_rows.begin(), [](const Row &a, const Row &b) {
               return a.popup.key == b.popup.key && a.popup.title == b.popup.title
                   && a.popup.text == b.popup.text && a.popup.time == b.popup.time
                   && a.occurrence == b.occurrence;
           });
    if (same)
        return;
    m_rows = rows;
    // The old rows go later: one of their buttons may be the one whose click brought us here.
    while (m_listLayout->count() > 1) {
        QLayoutItem *item = m_listLayout->takeAt(0);
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setObjectName(QString());
            old->deleteLater();
        }
        delete item;
    }
    int at = 0;
    for (const Row &row : m_rows) {
        QWidget *made = MakeRow(row);
        m_listLayout->insertWidget(at++, made);
        // Not hidden, so that the layout reckons with it before the window shows.
        made->show();
    }
    m_count->setText(QStringLiteral("%1条提醒同时到期：").arg(m_rows.size()));
    // Also when its tooltip is asked for while another window has the keyboard.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

int CDueSummarydlg::PreferredHeight(int rows) const
{
    // Worked out from the parts' own hints: the layouts are not laid out before the window
    // shows.
    const int list = std::clamp(rows, 1, kVisibleRows) * (m_rowHeight + m_listLayout->spacing());
    const int rest = m_count->sizeHint().height() + m_minutes->sizeHint().height()
        + m_snoozeAll->sizeHint().height() + 3 * layout()->spacing() + 2 * kMargin;
    return rest + 2 * m_scroll->frameWidth() + list;
}

void CDueSummarydlg::closeEvent(QCloseEvent *event)
{
    event->ignore();
}

void CDueSummarydlg::keyPressEvent(QKeyEvent *event)
{
    if (IsSwallowedKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
