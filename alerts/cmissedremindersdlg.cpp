#include "alerts/cmissedremindersdlg.h"

#include "alerts/popuplook.h"
#include "platform/x11window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The list shows this many rows before it scrolls, and this many Chinese characters of the
// reminders beside their times.
constexpr int kVisibleRows = 8;
constexpr int kReminderChars = 22;
// Room beside a column's text, for the cell's margins.
constexpr int kColumnPadding = 16;

enum Column { kTimeColumn, kReminderColumn };

// Title and text on one line, as the calendar's lines show them.
QString ReminderText(const PlanItem &plan)
{
    QString text = plan.Title.simplified();
    const QString content = plan.ReminderText.simplified();
    if (!content.isEmpty())
        text += QStringLiteral("--") + content;
    return text;
}

} // namespace

CMissedRemindersDlg::CMissedRemindersDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(kCaption);
    // Not the keyboard of the window the user types in: a key meant for it answers nothing here.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setSizeGripEnabled(false);
    // The list on the face, its alternate rows a shade darker.
    QPalette colours = PopupLook::Prepare(*this);
    colours.setColor(QPalette::Base, QColor::fromRgb(PopupLook::kFaceColour));
    colours.setColor(QPalette::AlternateBase, QColor::fromRgb(PopupLook::kFaceColour).darker(106));
    PopupLook::ApplyPalette(*this, colours);

    m_introduction = new QLabel(kIntroduction, this);
    m_introduction->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("提醒")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->setSectionResizeMode(kTimeColumn, QHeaderView::Fixed);
    m_list->header()->setSectionsMovable(false);

    m_acknowledge = new QPushButton(kAcknowledge, this);
    m_acknowledge->setObjectName(QString::number(IDC_ACKNOWLEDGE));
    m_acknowledge->setStyleSheet(PopupLook::FlatButtonStyle(3, 14));
    m_acknowledge->setCursor(Qt::ArrowCursor);
    m_acknowledge->setDefault(true);
    connect(m_acknowledge, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_acknowledge);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_introduction);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PrepareDialogWindow(this); // moving and closing only, as the other dialogs
}

void CMissedRemindersDlg::Tell(const MissedList &missed)
{
    if (missed.IsEmpty())
        return;
    AddMissed(m_listed, missed);
    ShowRows();
    show();
    raise();
}

void CMissedRemindersDlg::ShowRows()
{
    m_list->clear();
    for (const MissedReminder &missed : m_listed.listed) {
        auto *row = new QTreeWidgetItem(m_list);
        row->setText(kTimeColumn, MissedTimeText(missed.plan));
        row->setText(kReminderColumn, ReminderText(missed.plan));
        QString tip = missed.plan.Title;
        if (!missed.plan.ReminderText.isEmpty())
            tip += QStringLiteral("\n") + missed.plan.ReminderText;
        row->setToolTip(kReminderColumn, tip);
    }
    if (m_listed.more > 0) {
        auto *row = new QTreeWidgetItem(m_list);
        row->setText(kTimeColumn, MissedMoreText(m_listed.more));
        row->setFirstColumnSpanned(true);
        row->setFlags(Qt::ItemIsEnabled);
    }

    // The times whole, and a good part of each reminder: a longer one is cut off with "…" and
    // shown whole in its tool tip.
    const QFontMetrics metrics = m_list->fontMetrics();
    int timeWidth = metrics.horizontalAdvance(m_list->headerItem()->text(kTimeColumn));
    for (const MissedReminder &missed : m_listed.listed)
        timeWidth = std::max(timeWidth, metrics.horizontalAdvance(MissedTimeText(missed.plan)));
    m_list->header()->resizeSection(kTimeColumn, timeWidth + kColumnPadding);
    m_list->setFixedWidth(timeWidth + kColumnPadding
                          + metrics.horizontalAdvance(QString(kReminderChars, QChar(0x6C49)))
                          + kColumnPadding + m_list->verticalScrollBar()->sizeHint().width()
                          + 2 * m_list->frameWidth());

    const int rows = std::max(1, std::min(m_list->topLevelItemCount(), kVisibleRows));
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height());
    m_list->setFixedHeight(m_list->header()->sizeHint().height() + rows * rowHeight
                           + 2 * m_list->frameWidth());
}

void CMissedRemindersDlg::done(int result)
{
    // Answered: what it listed is told; the next absence starts a list of its own.
    m_listed = MissedList();
    m_list->clear();
    QDialog::done(result);
}
