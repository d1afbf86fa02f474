#pragma once

#include "editor/repeatentry.h"
#include "repeat/repeatrule.h"
#include "repeat/workdaycalendar.h"
#include "store/timevalue.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class DialogTemplate;
class QCheckBox;
class QComboBox;
class QDate;
class QDateEdit;
class QDialog;
class QLabel;
class QSpinBox;
class QWidget;

// The editor's 重复 controls, placed on the add and modify dialog below the controls of its
// template: the choice of the rule's kind, its interval (每 N 天/周/月/年), the weekdays of a
// weekly rule, the end (永不, 到某日 with a date picker, 共 N 次), the rule in words
// (DescribeRepeat) and a note under them. Each control is named by its id as the template's
// controls are.
//
// Controls that do not apply to the kind chosen are hidden (the interval for 不重复 and an
// imported rule, the weekdays for all but 每周) or disabled (the end for 不重复 and an imported
// rule); Tab skips both. The weekdays of 每周 start with the begin date's weekday ticked and
// follow the begin date until the user ticks or clears one himself.
//
// An imported rule (RepeatKind::General) is offered as "导入的规则" only when the reminder came
// with one, and is given back exactly as it came while it stays chosen.
class RepeatPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr int IDC_REPEAT = 1020;
    static constexpr int IDC_REPEAT_INTERVAL = 1021;
    static constexpr int IDC_REPEAT_END = 1022;
    static constexpr int IDC_REPEAT_UNTIL = 1023;
    static constexpr int IDC_REPEAT_COUNT = 1024;
    static constexpr int IDC_REPEAT_WORDS = 1025;
    static constexpr int IDC_REPEAT_NOTE = 1026;
    static constexpr int IDC_REPEAT_UNIT = 1027;
    // The weekday check boxes: IDC_WEEKDAY + weekday, 0 = Sunday .. 6 = Saturday.
    static constexpr int IDC_WEEKDAY = 1030;

    // The rows the panel takes, from top (dialog units) down: the dialog is this much taller.
    static constexpr int kHeightUnits = 84;

    // Places the controls on dialog from top down. workdays gives the workday calendar of the
    // holiday table (null: Monday to Friday); it is asked once, when the note first needs it
    // (a 每个工作日 rule).
    RepeatPanel(QDialog &dialog, const DialogTemplate &layout, int top,
                std::function<std::shared_ptr<const WorkdayCalendar>()> workdays);

    // The controls in Tab order.
    QList<QWidget *> TabOrder() const;
    void SetDateRange(const QDate &earliest, const QDate &latest);

    // Shows rule, as the dialog opens: not an edit of the user's. unreadable: the reminder has
    // a rule the list could not use (unreadable, or refused for its first occurrence), which
    // the note tells while the user leaves the repeat as it is.
    void Show(const RepeatRule &rule, bool unreadable = false);
    // The reminder's begin and end as its pickers now hold them: the default weekday, the
    // words and the note follow them.
    void SetReminder(const LocalDateTime &begin, const LocalDateTime &end);

    // The rule the controls give. 不重复 gives RepeatRule{}; 每周 on the ticks the begin date
    // gave, weekdays 0 (the rule follows its first occurrence's weekday, as the ticks did).
    RepeatRule Rule() const;
    // The save's check of the repeat for a reminder from begin to end: the weekdays of 每周
    // (NoWeekdayTicked when the user cleared them all), then CheckRepeat of Rule().
    RepeatCheck Check(TimeValue begin, TimeValue end) const;
    // Whether the user changed a control since Show.
    bool IsEdited() const { return m_edited; }
    // Moves the keyboard focus to the control a refusal is about.
    void Focus(RepeatFault fault);

signals:
    // The user changed a control.
    void Edited();

private:
    RepeatKind Kind() const;
    quint8 TickedWeekdays() const;
    RepeatEnd End() const;
    void OnKindChosen();
    void OnEndChosen();
    void OnWeekdayClicked();
    void OnUntilChanged();
    void UserEdit();
    void TickDefaultWeekday();
    void ShowEnd(const RepeatRule &rule);
    void Arrange();
    void Describe();

    std::function<std::shared_ptr<const WorkdayCalendar>()> m_workdaysSource;
    std::shared_ptr<const WorkdayCalendar> m_workdays;
    bool m_workdaysRead = false;

    RepeatRule m_shown;         // the rule the panel was opened on
    bool m_unreadable = false;  // ... had an unreadable rule
    bool m_filling = false;     // controls set by the panel, not by the user
    bool m_edited = false;
    bool m_weekdaysSet = false; // the user (or the rule shown) chose the weekdays
    bool m_untilSet = false;    // the until picker holds a date of the user's or the rule's
    bool m_untilEdited = false; // ... which the user changed
    bool m_haveReminder = false; // SetReminder was called
    LocalDateTime m_begin;
    LocalDateTime m_end;

    QComboBox *m_kind = nullptr;
    QLabel *m_every = nullptr;
    QSpinBox *m_interval = nullptr;
    QLabel *m_unit = nullptr;
    QCheckBox *m_weekday[7] = {};
    QComboBox *m_endKind = nullptr;
    QDateEdit *m_until = nullptr;
    QLabel *m_countBefore = nullptr;
    QSpinBox *m_count = nullptr;
    QLabel *m_countAfter = nullptr;
    QLabel *m_words = nullptr;
    int m_wordsHeight = 0; // the most the words may take, in pixels: two lines
    QLabel *m_note = nullptr;
};
