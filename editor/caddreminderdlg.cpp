#include "editor/caddreminderdlg.h"

#include "editor/pickerformats.h"
#include "editor/queryrowsink.h"
#include "editor/reminderentry.h"
#include "editor/repeatentry.h"
#include "editor/repeatpanel.h"
#include "editor/templatepickers.h"
#include "editor/warningpanel.h"
#include "platform/dialogtemplate.h"
#include "platform/messages.h"
#include "platform/x11window.h"
#include "repeat/planrepeat.h"
#include "repeat/ruletext.h"
#include "store/reminderstore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>

#include <algorithm>

namespace {

// Template 141 was laid out for "MS Shell Dlg" 8. Chinese glyphs need 9 points to stay
// legible, and the dialog units follow the font, so the whole dialog scales with it.
constexpr int kFontPoints = 9;
constexpr int kWidthUnits = 372;
constexpr int kTemplateHeightUnits = 174;
// The repeat's rows start below the content edit and the save button (which end at 162), in
// the template's bottom margin, and the dialog grows downward by them.
constexpr int kRepeatTop = 170;
// The advance warning's row below the repeat's.
constexpr int kWarningTop = kRepeatTop + RepeatPanel::kHeightUnits;
constexpr int kHeightUnits = kWarningTop + WarningPanel::kHeightUnits;
static_assert(kHeightUnits > kTemplateHeightUnits);

struct StaticText
{
    const char16_t *text;
    DialogRect rect;
    Qt::Alignment vertical; // where the text sits in its box to line up with its row
};

// Positions in dialog units, as in the template. The font is taller than the template's, so
// the labels and the title hint are centred on their rows; the content hint keeps to the top
// beside the first line of the content.
constexpr StaticText kStatics[] = {
    {u"提醒标题：", {10, 12, 41, 10}, Qt::AlignVCenter},
    {u"（20字内）", {240, 11, 59, 15}, Qt::AlignVCenter},
    {u"开始时间：", {10, 32, 41, 10}, Qt::AlignVCenter},
    {u"结束时间：", {10, 51, 41, 10}, Qt::AlignVCenter},
    {u"提醒内容：", {10, 70, 41, 10}, Qt::AlignVCenter},
    {u"（200字内）", {304, 74, 57, 18}, Qt::AlignTop},
};

const QString kAddCaption = QStringLiteral("增加提醒");
const QString kModifyCaption = QStringLiteral("修改提醒");

LocalDateTime Compose(const QDateEdit *date, const QTimeEdit *time)
{
    const QDate d = date->date();
    const QTime t = time->time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

QDate ToDate(const LocalDateTime &local)
{
    return QDate(local.year, local.month, local.day);
}

QTime ToTime(const LocalDateTime &local)
{
    return QTime(local.hour, local.minute, local.second);
}

// The content edit's text with each line break as one '\n'. The document's raw text is read,
// since its plain text also turns no-break spaces into spaces.
QString ShownContent(const QPlainTextEdit *edit)
{
    QString text = edit->document()->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return text;
}

} // namespace

CAddReminderdlg::CAddReminderdlg(ReminderStore &store, bool modify, QWidget *parent)
    : QDialog(parent), m_store(store), m_modify(modify)
{
    // Modal to the desk window only: the reminder popups stay answerable meanwhile.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    PrepareDialogWindow(this); // no minimise or maximise from the window manager either
    CreateControls(
        DialogTemplate(*this, IDD_ADD_REMINDER, kFontPoints, kWidthUnits, kHeightUnits, kAddCaption));
    ConnectControls();
}

CAddReminderdlg::CAddReminderdlg(ReminderStore &store, CalendarDate selected, QWidget *parent)
    : CAddReminderdlg(store, false, parent)
{
    OpenAdd(selected);
}

CAddReminderdlg::CAddReminderdlg(ReminderStore &store, const PlanItem &plan, QueryRowSink *query,
                                 QWidget *parent)
    : CAddReminderdlg(store, true, parent)
{
    m_plan = plan;
    m_query = query;
    OpenModify();
}

CAddReminderdlg::~CAddReminderdlg() = default;

void CAddReminderdlg::CreateControls(const DialogTemplate &layout)
{
    for (const StaticText &text : kStatics)
        // Static texts let clicks through, as the hint over the edge of 不再提醒 must.
        layout.AddStatic(QString::fromUtf16(text.text), text.rect, Qt::AlignLeft | text.vertical);

    m_title = layout.Place(new QLineEdit(this), IDC_TITLE, {55, 9, 180, 16});
    m_title->setMaxLength(kTitleLimit);

    m_noRemind =
        layout.Place(new QCheckBox(QStringLiteral("不再提醒"), this), IDC_NO_REMIND, {289, 11, 43, 10});

    const QString timeFormat =
        TimeFormatWithoutZone(QLocale().timeFormat(QLocale::LongFormat));
    auto makeDate = [&](int id, DialogRect rect) {
        auto *picker = layout.Place(new QDateEdit(this), id, rect);
        SetUpLongDatePicker(picker);
        MakeOneTabStop(picker);
        return picker;
    };
    auto makeTime = [&](int id, DialogRect rect) {
        auto *picker = layout.Place(new QTimeEdit(this), id, rect);
        picker->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        picker->setWrapping(true);
        picker->setDisplayFormat(timeFormat);
        MakeOneTabStop(picker);
        return picker;
    };
    m_beginDate = makeDate(IDC_BEGIN_DATE, {55, 31, 72, 13});
    m_beginTime = makeTime(IDC_BEGIN_TIME, {130, 31, 68, 13});
    m_endDate = makeDate(IDC_END_DATE, {55, 49, 72, 13});
    m_endTime = makeTime(IDC_END_TIME, {129, 49, 68, 13});

    m_wholeDay =
        layout.Place(new QCheckBox(QStringLiteral("全天"), this), IDC_WHOLE_DAY, {209, 31, 39, 14});

    m_content = layout.Place(new QPlainTextEdit(this), IDC_CONTENT, {55, 71, 242, 91});
    m_content->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setTabChangesFocus(true);

    m_save = layout.Place(new QPushButton(QStringLiteral("增加"), this), IDC_SAVE, {314, 147, 32, 15});

    // Enter lands on the hidden default button, which does nothing.
    layout.AddHiddenOk({334, 7, 10, 14});
    QPushButton *cancel = layout.AddHiddenCancel({346, 7, 15, 14});
    connect(cancel, &QPushButton::clicked, this, &CAddReminderdlg::reject);

    m_title->installEventFilter(this);
    m_content->installEventFilter(this);

    // 每个工作日 as the store's list follows it: the program's holiday table.
    m_repeat = new RepeatPanel(*this, layout, kRepeatTop,
                               [&store = m_store] { return store.Workdays(); });

    m_warning = new WarningPanel(*this, layout, kWarningTop);

    QList<QWidget *> order{m_title,   m_beginDate, m_beginTime, m_endDate, m_endTime,
                           m_content, m_noRemind,  m_save,      m_wholeDay};
    order.append(m_repeat->TabOrder());
    order.append(m_warning->TabOrder());
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_title->setFocus(Qt::OtherFocusReason);
}

void CAddReminderdlg::ConnectControls()
{
    connect(m_title, &QLineEdit::textChanged, this, &CAddReminderdlg::OnTitleChanged);
    connect(m_content, &QPlainTextEdit::textChanged, this, &CAddReminderdlg::OnContentChanged);
    auto pickerChanged = [this] {
        if (!m_filling)
            MarkChanged();
    };
    connect(m_beginDate, &QDateEdit::dateChanged, this, pickerChanged);
    connect(m_endDate, &QDateEdit::dateChanged, this, pickerChanged);
    connect(m_beginTime, &QTimeEdit::timeChanged, this, pickerChanged);
    connect(m_endTime, &QTimeEdit::timeChanged, this, pickerChanged);
    for (QDateTimeEdit *picker : {static_cast<QDateTimeEdit *>(m_beginDate),
                                  static_cast<QDateTimeEdit *>(m_beginTime),
                                  static_cast<QDateTimeEdit *>(m_endDate),
                                  static_cast<QDateTimeEdit *>(m_endTime)})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                &CAddReminderdlg::ReminderTimesChanged);
    connect(m_repeat, &RepeatPanel::Edited, this, &CAddReminderdlg::MarkChanged);
    connect(m_warning, &WarningPanel::Edited, this, &CAddReminderdlg::MarkChanged);
    connect(m_noRemind, &QCheckBox::clicked, this, &CAddReminderdlg::MarkChanged);
    connect(m_wholeDay, &QCheckBox::clicked, this, &CAddReminderdlg::OnWholeDay);
    connect(m_save, &QPushButton::clicked, this, &CAddReminderdlg::OnSave);
}

void CAddReminderdlg::OpenAdd(CalendarDate selected)
{
    m_filling = true;
    SetTitle({});
    SetContent({});
    SetPickerRange(ToDate(EarliestEntryDay()));
    const QDate day = ToDate(EntryDayFor(selected.year, selected.month, selected.day));
    m_beginDate->setDate(day);
    m_endDate->setDate(day);
    SetDayTimes(false);
    m_wholeDay->setChecked(false);
    m_noRemind->setChecked(false);
    m_save->setText(QStringLiteral("增加"));
    setWindowTitle(kAddCaption);
    m_save->setEnabled(true);
    m_repeat->Show(RepeatRule{});
    m_warning->Show(0);
    ReminderTimesChanged();
    m_filling = false;
}

void CAddReminderdlg::OpenModify()
{
    m_filling = true;
    const LocalDateTime begin = TimeToLocal(m_plan.BeginDate);
    const LocalDateTime end = TimeToLocal(m_plan.EndDate);
    // A stored reminder from before the range keeps its dates on screen; saving it then asks
    // for dates inside the range instead of moving it silently.
    SetPickerRange(std::min({ToDate(EarliestEntryDay()), ToDate(begin), ToDate(end)}));
    m_beginDate->setDate(ToDate(begin));
    m_beginTime->setTime(ToTime(begin));
    m_endDate->setDate(ToDate(end));
    m_endTime->setTime(ToTime(end));
    m_noRemind->setChecked(m_plan.IsValid == 0);
    const bool wholeDay = m_plan.IsWholeDay != 0;
    m_wholeDay->setChecked(wholeDay);
    m_beginTime->setVisible(!wholeDay);
    m_endTime->setVisible(!wholeDay);
    SetTitle(m_plan.Title);
    SetContent(m_plan.ReminderText);
    m_save->setText(QStringLiteral("修改"));
    setWindowTitle(kModifyCaption);
    m_save->setEnabled(false);
    ShowRepeatOfPlan();
    ReminderTimesChanged();
    m_filling = false;
}

void CAddReminderdlg::SetPickerRange(const QDate &earliest)
{
    const QDate latest = ToDate(LatestEntryDay());
    m_beginDate->setDateRange(earliest, latest);
    m_endDate->setDateRange(earliest, latest);
    m_repeat->SetDateRange(earliest, latest);
}

void CAddReminderdlg::ShowRepeatOfPlan()
{
    // The list the reminder was found in (the calendar's or the query's) is the store's; its
    // snapshot holds the rule the reminder was loaded with.
    const std::shared_ptr<const PlanSnapshot> snapshot = m_store.Plans().Snapshot();
    RepeatRule rule;
    int warning = 0;
    bool found = false;
    const std::vector<PlanItem> &items = snapshot->Items();
    for (std::size_t i = 0; i < items.size() && !found; ++i) {
        if (items[i].ID != m_plan.ID)
            continue;
        found = true;
        if (const RepeatingPlan *repeating = RepeatOf(snapshot->SeriesAt(i)))
            rule = repeating->Series().Rule();
        warning = snapshot->WarningAt(i);
    }
    m_warningKnown = found;
    m_warning->Show(warning);
    const QString id = QString::number(m_plan.ID);
    const auto &unreadable = snapshot->UnreadableRules();
    const bool ruleUnreadable = std::any_of(unreadable.begin(), unreadable.end(),
                                            [&](const UnreadablePlan &plan) { return plan.id == id; });
    m_ruleKnown = found && !ruleUnreadable;
    m_repeat->Show(rule, ruleUnreadable);
}

void CAddReminderdlg::ReminderTimesChanged()
{
    m_repeat->SetReminder(Compose(m_beginDate, m_beginTime), Compose(m_endDate, m_endTime));
}

void CAddReminderdlg::SetDayTimes(bool wholeDay)
{
    m_beginTime->setTime(wholeDay ? QTime(0, 0, 0) : QTime(8, 0, 0));
    m_endTime->setTime(wholeDay ? QTime(23, 59, 59) : QTime(17, 0, 0));
    m_beginTime->setVisible(!wholeDay);
    m_endTime->setVisible(!wholeDay);
}

void CAddReminderdlg::SetTitle(const QString &title)
{
    // A stored title may be longer than the limit: it is shown whole and the save refuses it.
    m_title->setMaxLength(std::max<int>(kTitleLimit, title.size()));
    m_title->setText(title);
}

void CAddReminderdlg::SetContent(const QString &content)
{
    m_storedContent = content;
    m_content->setPlainText(content);
    m_contentText = ShownContent(m_content);
    m_filledContent = m_contentText;
}

QString CAddReminderdlg::ContentToStore() const
{
    // The edit shows every kind of stored line break alike; a content left as it was shown
    // goes back exactly as it came.
    const QString shown = ShownContent(m_content);
    return shown == m_filledContent ? m_storedContent : StoredContent(shown);
}

void CAddReminderdlg::MarkChanged()
{
    m_changed = true;
    if (m_modify)
        m_save->setEnabled(true);
}

void CAddReminderdlg::OnTitleChanged()
{
    const int length = m_title->text().size();
    if (m_title->maxLength() > kTitleLimit && length < m_title->maxLength()) {
        // An over-long stored title may shrink but never grow back. Setting the limit resets
        // the cursor, so it is put back.
        const int cursor = m_title->cursorPosition();
        m_title->setMaxLength(std::max(kTitleLimit, length));
        m_title->setCursorPosition(cursor);
    }
    if (!m_filling)
        MarkChanged();
}

void CAddReminderdlg::OnContentChanged()
{
    if (m_filling || m_trimming)
        return;
    QString text = ShownContent(m_content);
    if (text == m_contentText)
        return; // a change of format only
    const LimitedEdit edit = LimitEdit(m_contentText, text, kContentLimit);
    if (edit.kept < edit.inserted) {
        QTextCursor cursor(m_content->document());
        cursor.setPosition(int(edit.start + edit.kept));
        cursor.setPosition(int(edit.start + edit.inserted), QTextCursor::KeepAnchor);
        m_trimming = true;
        // Joined with the edit it cuts, so that one undo takes back both.
        cursor.joinPreviousEditBlock();
        cursor.removeSelectedText();
        cursor.endEditBlock();
        m_trimming = false;
        text = ShownContent(m_content);
        if (text == m_contentText)
            return;
    }
    m_contentText = text;
    MarkChanged();
}

void CAddReminderdlg::OnWholeDay()
{
    MarkChanged();
    SetDayTimes(m_wholeDay->isChecked());
}

void CAddReminderdlg::OnSave()
{
    const QString title = m_title->text();
    const QString content = ContentToStore();
    const EntryCheck check = CheckEntry(title, content, Compose(m_beginDate, m_beginTime),
                                        Compose(m_endDate, m_endTime));
    switch (check.fault) {
    case EntryFault::None:
        break;
    case EntryFault::TitleTooLong:
        Messages::ShowExclamation(check.message, this);
        m_title->setFocus(Qt::OtherFocusReason);
        m_title->selectAll();
        return;
    case EntryFault::ContentTooLong:
        Messages::ShowExclamation(check.message, this);
        m_content->setFocus(Qt::OtherFocusReason);
        m_content->selectAll();
        return;
    case EntryFault::BeginOutOfRange:
        Messages::ShowMessage(check.message, this);
        m_beginDate->setFocus(Qt::OtherFocusReason);
        return;
    case EntryFault::EndOutOfRange:
        Messages::ShowMessage(check.message, this);
        m_endDate->setFocus(Qt::OtherFocusReason);
        return;
    case EntryFault::EmptyTitle:
    case EntryFault::EndBeforeBegin:
        Messages::ShowMessage(check.message, this);
        return;
    }
    const RepeatRule rule = m_repeat->Rule();
    const RepeatCheck repeatCheck = m_repeat->Check(check.begin, check.end);
    if (repeatCheck.fault != RepeatFault::None) {
        Messages::ShowMessage(repeatCheck.message, this);
        m_repeat->Focus(repeatCheck.fault);
        return;
    }

    const WarningCheck warningCheck = m_warning->Check();
    if (!warningCheck.message.isEmpty()) {
        Messages::ShowMessage(warningCheck.message, this);
        m_warning->FocusMinutes();
        return;
    }
    // A reminder the list has not loaded keeps its stored warning unless the user sets one.
    const std::optional<int> warning = m_modify && !m_warningKnown && !m_warning->IsEdited()
        ? std::nullopt
        : std::optional<int>(warningCheck.minutes);

    const bool wholeDay = m_wholeDay->isChecked();
    const bool stopped = m_noRemind->isChecked();
    const QString begin = FormatTime(check.begin);
    const QString end = FormatTime(check.end);
    const int isValid = stopped ? 0 : 1;
    const int isWholeDay = wholeDay ? 1 : 0;
    // The rule goes with the first occurrence's local begin, as the row keeps it.
    const std::optional<StoredRule> repeat = rule.Repeats()
        ? std::optional<StoredRule>(ToStored(rule, TimeToLocal(check.begin)))
        : std::nullopt;

    // The success is told before the list is reloaded. The row is written whatever the reload
    // says: a failed reload is reported and the dialog goes on as after any save, so that a
    // retry cannot store the reminder twice.
    bool written = false;
    Messages::RunCommand(
        [&] {
            m_store.RefreshPlans([&](PlanWriter &writer) {
                if (m_modify && !m_ruleKnown && !m_repeat->IsEdited()) {
                    // The rule stays as stored; the warning goes with the row all the same.
                    PlanWriter::Batch batch(writer);
                    writer.Update(m_plan.ID, title, content, begin, end, isValid, isWholeDay);
                    if (warning)
                        writer.SetWarning(m_plan.ID, *warning);
                    batch.Commit();
                } else if (m_modify) {
                    writer.Update(m_plan.ID, title, content, begin, end, isValid, isWholeDay,
                                  repeat, warning);
                } else {
                    writer.Insert(title, content, begin, end, isValid, isWholeDay, repeat,
                                  warning);
                }
                written = true;
                if (m_modify) {
                    if (m_query)
                        m_query->RewriteSelectedRow(QueryRowTexts(title, content, check.begin,
                                                                  check.end, wholeDay, stopped));
                    Messages::ShowMessage(QStringLiteral("修改事件提醒成功"), this);
                } else {
                    Messages::ShowMessage(QStringLiteral("添加事件提醒成功"), this);
                }
            });
        },
        this);
    if (!written)
        return;

    if (m_modify) {
        accept();
        return;
    }
    m_filling = true;
    SetTitle({});
    SetContent({});
    m_filling = false;
    m_changed = false;
}

void CAddReminderdlg::reject()
{
    if (m_changed
        && !Messages::Ask(m_modify ? QStringLiteral("确定要放弃修改?")
                                   : QStringLiteral("确定要放弃添加?"),
                          this))
        return;
    QDialog::reject();
}

bool CAddReminderdlg::FilterTyping(QObject *edit, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return HasRefusedTypedChar(static_cast<QKeyEvent *>(event)->text());
    if (event->type() != QEvent::InputMethod)
        return false;
    auto *input = static_cast<QInputMethodEvent *>(event);
    if (!HasRefusedTypedChar(input->commitString()))
        return false;
    QInputMethodEvent filtered(input->preeditString(), input->attributes());
    filtered.setCommitString(WithoutRefusedTypedChars(input->commitString()),
                             input->replacementStart(), input->replacementLength());
    QCoreApplication::sendEvent(edit, &filtered);
    return true;
}

bool CAddReminderdlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title || watched == m_content)
        return FilterTyping(watched, event) || QDialog::eventFilter(watched, event);
    return QDialog::eventFilter(watched, event);
}
