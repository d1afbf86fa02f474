#pragma once

#include "alerts/duerule.h"
#include "alerts/snoozespan.h"
#include "store/planitem.h"
#include "store/timevalue.h"

#include <QDialog>
#include <QMargins>
#include <QTimer>

#include <array>
#include <optional>

class DialogTemplate;
class PopupHost;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class cMyComboBox;

// The always-on-top popup of one due reminder: its title and text, and the two answers "过"
// n "分钟再提醒我" (snooze) and "不再提醒" (stop), carried out by 确定.
//
// The popup of an occurrence of a repeating reminder shows besides, between 不再提醒 and 确定,
// the occurrence's day and time (OccurrenceWhen; its whole span in the tooltip), and tells in
// the tooltip of 不再提醒 that the answer stops this occurrence only. A snooze holds for the
// occurrence of its popup: the next occurrence has a popup of its own.
//
// A popup that opens before its begin (the reminder's advance warning came) says in the same
// place how long until the begin (IDC_STARTS_IN), counting down each second, and shows as any
// other once the begin has come.
//
// It is built from dialog template 148 (DialogTemplate); its controls carry their template ids
// as object names ("1019"). It is created visible but out of sight, its lower right corner on the
// screen origin, and stays there until the board places it. It cannot be dismissed or put away: the window manager is asked to offer no close,
// minimise or maximise, a close request is ignored, a minimised popup is restored by the board,
// and Enter and Escape do nothing. It is shown without being activated, so it never takes the
// keyboard from the window the user types in; a click into it does. The board owns it; it never
// destroys itself. Its answers go to the board as a PopupHost: a snooze it keeps itself and
// reports, a stop the board writes.
class CShowInfodlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 148;
    static constexpr int IDC_REMINDER_TEXT = 1000;
    static constexpr int IDC_TITLE = 1001;
    static constexpr int IDC_MINUTES = 1005;
    static constexpr int IDC_CONFIRM = 1009;
    static constexpr int IDC_SNOOZE = 1019;
    static constexpr int IDC_STOP = 1020;
    // The occurrence's day and time: only on the popup of a repeating reminder's occurrence.
    static constexpr int IDC_OCCURRENCE = 1021;
    // How long until the begin (StartsInText), in the same place: shown only while the begin
    // of a warned reminder (or occurrence) is ahead, counting down each second; an
    // occurrence's day and time come back once it has begun.
    static constexpr int IDC_STARTS_IN = 1022;

    // The tooltip of 不再提醒 on an occurrence's popup.
    static const QString kStopOccurrenceTip;

    // The snooze choices in list order, and the one preselected (and used for typed text).
    static constexpr std::array<int, 5> kSnoozeMinutes = {1, 5, 10, 20, 30};
    static constexpr int kPreselectedEntry = 1;

    // Copies the reminder (and the occurrence, for a repeating one) and builds the window,
    // m_bShow 1. The board creates popups without a parent, so that no dialog modal to the desk
    // window blocks them.
    CShowInfodlg(const DueReminder &due, PopupHost &host, QWidget *parent = nullptr);
    // The popup of a one-off reminder.
    CShowInfodlg(const PlanItem &plan, PopupHost &host, QWidget *parent = nullptr);
    ~CShowInfodlg() override;

    // The popup's copy of its reminder.
    const PlanItem &Plan() const { return m_plan; }
    // The occurrence it shows; nothing for a one-off.
    const std::optional<Occurrence> &DueOccurrence() const { return m_occurrence; }
    // The reminder and occurrence it stands for, its key among them (SameKey).
    DueReminder Due() const { return {m_plan, m_occurrence}; }
    // Brings the copy up to date with the reminder as the check found it changed in the store
    // (the same key: a one-off stays one, an occurrence keeps its day); the window shows it
    // from the next placement on (ShowTexts).
    void SetDue(const DueReminder &due);

    // The caption, the title and the text of the copy into the window, and the occurrence's
    // time (done on every placement, so that a record the check replaced is shown).
    void ShowTexts();

    // 确定: snoozes when "过" is set, stops reminding when "不再提醒" is set.
    void OnConfirm();
    // What 确定 does with "过" set (by the minutes chosen) or with "不再提醒" set, whichever
    // button is set now: the answers given elsewhere (a desktop notification).
    void AnswerSnooze() { Snooze(SnoozeMinutesChosen()); }
    // A snooze of minutes (1 to 30), whichever entry the popup has chosen: the summary's answers.
    void AnswerSnooze(int minutes) { Snooze(minutes); }
    void AnswerStop() { StopReminding(); }

    // The minutes of the chosen entry; the preselected 5 when the user typed into the edit field
    // since last choosing an entry.
    int SnoozeMinutesChosen() const;

    // The wall-clock second at which a running snooze ends, as the host's wall clock reads
    // now; nothing when not snoozed.
    std::optional<TimeValue> SnoozeDeadline() const;
    // Ends a running snooze when its length has passed by the clocks' reading now (SnoozeSpan:
    // a suspend counts, a clock set back or forward or a new zone does not): m_bShow 1, placed
    // again. Returns true when it ended the snooze. The popup's own one-second timer calls it
    // with the host's clocks, so a machine that slept through the deadline shows the popup at
    // the first second after waking, once.
    bool CheckSnooze(const ClockReading &now);
    // The same at the wall second now of a machine whose clock was not set since the snooze
    // began (SnoozeSpan::ReadingAtWall).
    bool CheckSnooze(TimeValue now);

    // The window manager's frame around the popup (its title bar included), as far as it is
    // known: nothing before the window manager has framed or announced it, and nothing where no
    // window manager runs; zero where one announces that it draws no frame.
    std::optional<QMargins> KnownFrameMargins() const;
    // The frame that the last placement in the column reckoned with; nothing while the popup is
    // hidden or parked. When the known frame then differs, the column is laid out again.
    void NotePlacedMargins(std::optional<QMargins> margins) { m_placedMargins = margins; }
    std::optional<QMargins> PlacedMargins() const { return m_placedMargins; }
    // Put out of sight while the desk window shows its full view: it counts as showing.
    void SetParked(bool parked) { m_parked = parked; }
    bool IsParked() const { return m_parked; }

    int m_bShow = 1; // 1 to be shown; 0 while snoozed

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls(const DialogTemplate &layout);
    void Snooze(int minutes);
    void StopReminding();
    void PlaceAgain();
    void ShowCountdown();

    PlanItem m_plan;
    std::optional<Occurrence> m_occurrence;
    PopupHost &m_host;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_text = nullptr;
    cMyComboBox *m_minutes = nullptr;
    QRadioButton *m_snooze = nullptr;
    QRadioButton *m_stop = nullptr;
    QLabel *m_when = nullptr; // the occurrence's time; null on a one-off's popup
    QLabel *m_startsIn = nullptr;
    QTimer m_countdownTimer; // while the begin is ahead
    QPushButton *m_confirm = nullptr;
    bool m_minutesTyped = false;
    std::optional<QMargins> m_placedMargins;
    bool m_parked = false;
    bool m_shownOnce = false;

    SnoozeSpan m_snoozeSpan;
    QTimer m_snoozeTimer;
};
