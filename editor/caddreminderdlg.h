#pragma once

#include "store/calendardate.h"
#include "store/planitem.h"

#include <QDialog>
#include <QString>

class DialogTemplate;
class RepeatPanel;
class WarningPanel;
class ReminderStore;
class QueryRowSink;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

// The modal dialog that adds reminders and modifies one, on dialog template 141 (built with
// DialogTemplate). Each control carries its template id as its objectName ("1000", "1017", ...).
//
// Add mode proposes the calendar's selected day, stays open after each successful add and
// empties title and content for the next one. Modify mode shows one reminder, enables its save
// button (修改) only after the user changed something, and closes after a successful change.
// Every successful save writes one row through the store, shows its success message and
// reloads the store's list. A statement the store refuses shows the engine's message; the dialog
// then keeps its values and nothing else happens.
//
// Line breaks in the content are stored as CR LF and count two of its 200 characters. A
// content the user left as it was shown is written back exactly as stored, whatever its line
// breaks.
//
// Below the template's controls, which keep their places, sizes and Tab order, the dialog has
// the reminder's repeat (RepeatPanel), after them in Tab order. Modify mode shows the rule of
// the reminder as the store's list holds it (found by the reminder's ID); the save writes the
// rule with the row, and 不重复 removes it. A rule the list could not read, or a reminder the
// list has not loaded, keeps the rule stored unless the user sets the repeat. The repeat is
// checked after the template's own checks.
//
// Below the repeat, the reminder's advance warning (提前提醒, WarningPanel), last in Tab order:
// modify mode shows the warning the store's list holds, the save writes it with the row (不提前
// removes it). Minutes typed for 自定义 are checked after the repeat.
//
// Escape and the close box ask before throwing away a change; Enter does nothing outside the
// content edit, where it starts a new line. Run it with exec().
class CAddReminderdlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD_ADD_REMINDER = 141;
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_BEGIN_DATE = 1001;
    static constexpr int IDC_BEGIN_TIME = 1002;
    static constexpr int IDC_END_DATE = 1003;
    static constexpr int IDC_END_TIME = 1004;
    static constexpr int IDC_CONTENT = 1006;
    static constexpr int IDC_WHOLE_DAY = 1007;
    static constexpr int IDC_NO_REMIND = 1014;
    static constexpr int IDC_SAVE = 1017;

    // Add mode on the selected day, begin 08:00:00 and end 17:00:00. A day outside the range
    // that reminders can hold (the calendar shows days back to December 1899) opens on the
    // nearest day inside it (EntryDayFor).
    CAddReminderdlg(ReminderStore &store, CalendarDate selected, QWidget *parent = nullptr);
    // Modify mode on a copy of plan. query, when given, is the list whose selected row the
    // reminder came from; it is rewritten after a successful change. It must outlive the dialog.
    CAddReminderdlg(ReminderStore &store, const PlanItem &plan, QueryRowSink *query,
                    QWidget *parent = nullptr);
    ~CAddReminderdlg() override;

    bool IsModifyMode() const { return m_modify; }
    // True once the user altered a control since the dialog opened or since the last add.
    bool IsChanged() const { return m_changed; }

public slots:
    // Escape, the close box and the cancel command: asks first when something changed.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CAddReminderdlg(ReminderStore &store, bool modify, QWidget *parent);
    void CreateControls(const DialogTemplate &layout);
    void ConnectControls();
    void OpenAdd(CalendarDate selected);
    void OpenModify();
    void SetPickerRange(const QDate &earliest);
    void ShowRepeatOfPlan();
    void ReminderTimesChanged();
    void SetDayTimes(bool wholeDay);
    void SetTitle(const QString &title);
    // Fills the content edit from a content as stored.
    void SetContent(const QString &content);
    QString ContentToStore() const;
    void MarkChanged();
    void OnTitleChanged();
    void OnContentChanged();
    void OnWholeDay();
    void OnSave();
    bool FilterTyping(QObject *edit, QEvent *event);

    ReminderStore &m_store;
    const bool m_modify;
    PlanItem m_plan;
    QueryRowSink *m_query = nullptr;
    bool m_changed = false;
    bool m_filling = false;  // controls are being filled by the dialog, not by the user
    bool m_trimming = false; // the content edit is being cut back to its limit
    // Modify mode: the list knew the reminder's rule (or that it has none). When it did not
    // (a rule it could not read, a row it has not loaded), the stored rule stays unless the
    // user sets the repeat.
    bool m_ruleKnown = true;
    QString m_contentText;   // the content as shown after the last accepted edit
    QString m_storedContent; // the content the edit was filled from, as stored
    QString m_filledContent; // ... and as the edit showed it then

    QLineEdit *m_title = nullptr;
    QDateEdit *m_beginDate = nullptr;
    QTimeEdit *m_beginTime = nullptr;
    QDateEdit *m_endDate = nullptr;
    QTimeEdit *m_endTime = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QCheckBox *m_wholeDay = nullptr;
    QCheckBox *m_noRemind = nullptr;
    QPushButton *m_save = nullptr;
    RepeatPanel *m_repeat = nullptr;
    WarningPanel *m_warning = nullptr;
    // Modify mode: the list knew the reminder's warning (or that it has none). When it did not,
    // the stored warning stays unless the user sets one.
    bool m_warningKnown = true;
};
