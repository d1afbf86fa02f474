#include "editor/repeatpanel.h"

#include "editor/templatepickers.h"
#include "platform/dialogtemplate.h"
#include "repeat/repeatwords.h"
#include "store/calendardate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace {

constexpr RepeatKind kChoices[] = {
    RepeatKind::Once,    RepeatKind::Daily,  RepeatKind::Workdays,     RepeatKind::Weekly,
    RepeatKind::Monthly, RepeatKind::Yearly, RepeatKind::LunarMonthly, RepeatKind::LunarYearly,
};

// The weekday boxes, Monday first as the words list them.
constexpr int kWeekdayOrder[7] = {1, 2, 3, 4, 5, 6, 0};
const char16_t *const kWeekdayLetters[7] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};

constexpr int kDefaultCount = 10;

QDate DateOf(const LocalDateTime &l)
{
    return QDate(l.year, l.month, l.day);
}

int WeekdayOf(const LocalDateTime &l)
{
    return DayOfWeek(l.year, l.month, l.day); // 0 = Sunday
}

} // namespace

RepeatPanel::RepeatPanel(QDialog &dialog, const DialogTemplate &layout, int top,
                         std::function<std::shared_ptr<const WorkdayCalendar>()> workdays)
    : QObject(&dialog), m_workdaysSource(std::move(workdays))
{
    const int row1 = top;
    const int row2 = top + 18;
    const auto label = [&](const QString &text, DialogRect rect) {
        return layout.AddStatic(text, rect, Qt::AlignLeft | Qt::AlignVCenter);
    };

    label(QStringLiteral("重复方式："), {10, row1 + 2, 41, 10});
    m_kind = layout.Place(new QComboBox(&dialog), IDC_REPEAT, {55, row1, 72, 14});
    for (RepeatKind kind : kChoices)
        m_kind->addItem(RepeatKindName(kind), int(kind));
    m_every = label(QStringLiteral("每"), {131, row1 + 2, 10, 10});
    m_interval = layout.Place(new QSpinBox(&dialog), IDC_REPEAT_INTERVAL, {142, row1, 38, 14});
    // From 0, so that a 0 typed in is kept and refused by the save in words, rather than
    // quietly put back by the spin box.
    m_interval->setRange(0, kMaxRepeatInterval);
    m_unit = layout.AddStatic({}, {183, row1 + 2, 34, 10}, Qt::AlignLeft | Qt::AlignVCenter);
    m_unit->setObjectName(QString::number(IDC_REPEAT_UNIT));
    for (int i = 0; i < 7; ++i) {
        const int weekday = kWeekdayOrder[i];
        m_weekday[weekday] =
            layout.Place(new QCheckBox(QString::fromUtf16(kWeekdayLetters[weekday]), &dialog),
                         IDC_WEEKDAY + weekday, {218 + 20 * i, row1 + 1, 20, 12});
        // Each day's name close to its own box, well apart from the next one's.
        m_weekday[weekday]->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
        const QString name = QStringLiteral("周") + QString::fromUtf16(kWeekdayLetters[weekday]);
        m_weekday[weekday]->setToolTip(name);
        m_weekday[weekday]->setAccessibleName(name);
    }

    label(QStringLiteral("结束重复："), {10, row2 + 2, 41, 10});
    m_endKind = layout.Place(new QComboBox(&dialog), IDC_REPEAT_END, {55, row2, 72, 14});
    m_endKind->addItem(QStringLiteral("永不"), int(RepeatEnd::Never));
    m_endKind->addItem(QStringLiteral("到某日"), int(RepeatEnd::OnDate));
    m_endKind->addItem(QStringLiteral("按次数"), int(RepeatEnd::AfterCount));
    m_until = layout.Place(new QDateEdit(&dialog), IDC_REPEAT_UNTIL, {131, row2, 100, 14});
    SetUpLongDatePicker(m_until);
    MakeOneTabStop(m_until);
    m_countBefore = label(QStringLiteral("共"), {131, row2 + 2, 10, 10});
    m_count = layout.Place(new QSpinBox(&dialog), IDC_REPEAT_COUNT, {142, row2, 60, 14});
    m_count->setRange(0, int(kMaxRepeatCount));
    m_count->setValue(kDefaultCount);
    m_countAfter = label(QStringLiteral("次"), {205, row2 + 2, 12, 10});

    m_words = layout.AddStatic({}, {55, top + 36, 307, 20}, Qt::AlignLeft | Qt::AlignTop);
    m_words->setObjectName(QString::number(IDC_REPEAT_WORDS));
    m_words->setWordWrap(true);
    m_wordsHeight = m_words->height();
    m_note = layout.AddStatic({}, {55, top + 56, 307, 20}, Qt::AlignLeft | Qt::AlignTop);
    m_note->setObjectName(QString::number(IDC_REPEAT_NOTE));
    m_note->setWordWrap(true);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &RepeatPanel::OnKindChosen);
    connect(m_endKind, &QComboBox::currentIndexChanged, this, &RepeatPanel::OnEndChosen);
    connect(m_interval, &QSpinBox::valueChanged, this, &RepeatPanel::UserEdit);
    connect(m_count, &QSpinBox::valueChanged, this, &RepeatPanel::UserEdit);
    connect(m_until, &QDateEdit::dateChanged, this, &RepeatPanel::OnUntilChanged);
    for (QCheckBox *box : m_weekday)
        connect(box, &QCheckBox::clicked, this, &RepeatPanel::OnWeekdayClicked);

    Arrange();
}

QList<QWidget *> RepeatPanel::TabOrder() const
{
    QList<QWidget *> order{m_kind, m_interval};
    for (int weekday : kWeekdayOrder)
        order.append(m_weekday[weekday]);
    order << m_endKind << m_until << m_count;
    return order;
}

void RepeatPanel::SetDateRange(const QDate &earliest, const QDate &latest)
{
    m_filling = true;
    m_until->setDateRange(earliest, latest);
    m_filling = false;
}

void RepeatPanel::Show(const RepeatRule &rule, bool unreadable)
{
    m_filling = true;
    m_shown = rule;
    m_unreadable = unreadable;
    const int general = m_kind->findData(int(RepeatKind::General));
    if (rule.kind == RepeatKind::General && general < 0)
        m_kind->addItem(RepeatKindName(RepeatKind::General), int(RepeatKind::General));
    else if (rule.kind != RepeatKind::General && general >= 0)
        m_kind->removeItem(general);
    m_kind->setCurrentIndex(m_kind->findData(int(rule.kind)));
    m_interval->setValue(rule.Repeats() ? rule.interval : 1);
    m_weekdaysSet = rule.kind == RepeatKind::Weekly && (rule.weekdays & 0x7f) != 0;
    if (m_weekdaysSet)
        for (int weekday = 0; weekday < 7; ++weekday)
            m_weekday[weekday]->setChecked(rule.weekdays & WeekdayBit(weekday));
    else
        TickDefaultWeekday();
    ShowEnd(rule);
    m_untilEdited = false;
    m_edited = false;
    m_filling = false;
    Arrange();
}

void RepeatPanel::ShowEnd(const RepeatRule &rule)
{
    m_endKind->setCurrentIndex(m_endKind->findData(int(rule.end)));
    m_untilSet = rule.end == RepeatEnd::OnDate;
    if (m_untilSet)
        m_until->setDate(DateOf(rule.until));
    m_count->setValue(rule.end == RepeatEnd::AfterCount ? int(qBound<qint64>(1, rule.count, kMaxRepeatCount))
                                                        : kDefaultCount);
}

void RepeatPanel::SetReminder(const LocalDateTime &begin, const LocalDateTime &end)
{
    m_begin = begin;
    m_end = end;
    m_haveReminder = true;
    if (!m_weekdaysSet) {
        m_filling = true;
        TickDefaultWeekday();
        m_filling = false;
    }
    Describe();
}

void RepeatPanel::TickDefaultWeekday()
{
    const int weekday = m_haveReminder ? WeekdayOf(m_begin) : -1;
    for (int i = 0; i < 7; ++i)
        m_weekday[i]->setChecked(i == weekday);
}

RepeatKind RepeatPanel::Kind() const
{
    return RepeatKind(m_kind->currentData().toInt());
}

RepeatEnd RepeatPanel::End() const
{
    return RepeatEnd(m_endKind->currentData().toInt());
}

RepeatRule RepeatPanel::Rule() const
{
    const RepeatKind kind = Kind();
    if (kind == RepeatKind::General)
        return m_shown; // kept as it came
    RepeatRule rule;
    if (kind == RepeatKind::Once)
        return rule;
    rule.kind = kind;
    if (kind == m_shown.kind)
        rule.weekStart = m_shown.weekStart;
    rule.interval = m_interval->value();
    if (kind == RepeatKind::Weekly && m_weekdaysSet)
        rule.weekdays = TickedWeekdays();
    switch (End()) {
    case RepeatEnd::Never:
        break;
    case RepeatEnd::OnDate:
        if (!m_untilEdited && m_shown.Repeats() && m_shown.end == RepeatEnd::OnDate) {
            // An end of another program's (midnight, say) stays until the user picks a day.
            rule.end = RepeatEnd::OnDate;
            rule.until = m_shown.until;
        } else {
            const QDate day = m_until->date();
            rule.EndOnDay(day.year(), day.month(), day.day());
        }
        break;
    case RepeatEnd::AfterCount:
        rule.EndAfter(m_count->value());
        break;
    }
    return rule;
}

quint8 RepeatPanel::TickedWeekdays() const
{
    quint8 weekdays = 0;
    for (int weekday = 0; weekday < 7; ++weekday)
        if (m_weekday[weekday]->isChecked())
            weekdays |= WeekdayBit(weekday);
    return weekdays;
}

RepeatCheck RepeatPanel::Check(TimeValue begin, TimeValue end) const
{
    if (Kind() == RepeatKind::Weekly && TickedWeekdays() == 0)
        return NoWeekdayTicked();
    return CheckRepeat(Rule(), begin, end);
}

void RepeatPanel::Focus(RepeatFault fault)
{
    QWidget *target = m_kind;
    switch (fault) {
    case RepeatFault::NoWeekday:
        target = m_weekday[kWeekdayOrder[0]];
        break;
    case RepeatFault::Interval:
        target = m_interval;
        break;
    case RepeatFault::Count:
        target = m_count;
        break;
    case RepeatFault::EndDate:
        target = m_until;
        break;
    case RepeatFault::None:
    case RepeatFault::Other:
        break;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void RepeatPanel::OnKindChosen()
{
    if (m_filling)
        return;
    if (Kind() == RepeatKind::General) {
        // Back to the imported rule: its own end with it.
        m_filling = true;
        ShowEnd(m_shown);
        m_untilEdited = false;
        m_filling = false;
    }
    Arrange();
    UserEdit();
}

void RepeatPanel::OnEndChosen()
{
    if (m_filling)
        return;
    if (End() == RepeatEnd::OnDate && !m_untilSet) {
        // A year after the begin, for the user to move.
        m_filling = true;
        m_until->setDate(DateOf(m_begin).addYears(1));
        m_filling = false;
        m_untilSet = true;
        m_untilEdited = true;
    }
    Arrange();
    UserEdit();
}

void RepeatPanel::OnWeekdayClicked()
{
    m_weekdaysSet = true;
    UserEdit();
}

void RepeatPanel::OnUntilChanged()
{
    if (m_filling)
        return;
    m_untilSet = true;
    m_untilEdited = true;
    UserEdit();
}

void RepeatPanel::UserEdit()
{
    if (m_filling)
        return;
    m_edited = true;
    Describe();
    emit Edited();
}

void RepeatPanel::Arrange()
{
    const RepeatKind kind = Kind();
    const bool own = kind != RepeatKind::Once && kind != RepeatKind::General;
    m_every->setVisible(own);
    m_interval->setVisible(own);
    m_unit->setVisible(own);
    m_unit->setText(IntervalUnit(kind));
    for (QCheckBox *box : m_weekday)
        box->setVisible(kind == RepeatKind::Weekly);

    const RepeatEnd end = End();
    m_endKind->setEnabled(own);
    m_until->setVisible(end == RepeatEnd::OnDate);
    m_until->setEnabled(own);
    for (QWidget *control : {static_cast<QWidget *>(m_countBefore), static_cast<QWidget *>(m_count),
                             static_cast<QWidget *>(m_countAfter)}) {
        control->setVisible(end == RepeatEnd::AfterCount);
        control->setEnabled(own);
    }
    Describe();
}

void RepeatPanel::Describe()
{
    if (!m_haveReminder)
        return;
    const RepeatRule rule = Rule();
    // With every day cleared the rule would fall back on the begin date's weekday, which the
    // save refuses: the words do not pretend otherwise.
    m_words->setText(rule.kind == RepeatKind::Weekly && TickedWeekdays() == 0
                         ? QStringLiteral("每周：尚未勾选星期几")
                         : DescribeRepeat(rule, m_begin));

    QString note;
    if (m_unreadable && !m_edited) {
        note = QStringLiteral("这条提醒保存的重复规则无法使用，现在只按第一次提醒。"
                              "不改动这里的重复设置，保存时原规则保持不变。");
    } else if (rule.kind == RepeatKind::Workdays) {
        const auto begin = LocalToTime(m_begin);
        const auto end = LocalToTime(m_end);
        if (begin && end) {
            if (!m_workdaysRead) {
                m_workdays = m_workdaysSource ? m_workdaysSource() : nullptr;
                m_workdaysRead = true;
            }
            note = WorkdaysNote(rule, *begin, *end, m_workdays);
        }
    }
    m_note->setText(note);
    // The words take the lines they need, and the note follows them at once.
    m_words->resize(m_words->width(),
                    std::min(m_words->heightForWidth(m_words->width()), m_wordsHeight));
    m_note->move(m_note->x(), m_words->y() + m_words->height());
}
