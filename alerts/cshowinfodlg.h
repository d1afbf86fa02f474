#pragma once

#include "store/planitem.h"
#include "store/timevalue.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <optional>

class PopupBoard;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class cMyComboBox;

// The always-on-top popup of one due reminder: its title and text, and the two answers "过"
// n "分钟再提醒我" (snooze) and "不再提醒" (stop), carried out by 确定.
//
// Its controls carry their template ids as object names ("1019"). It is created visible but out
// of sight, its lower right corner on the screen origin, and stays there until the board places
// it. It cannot be dismissed: the close box is gone, a close request is ignored, and Enter and
// Escape do nothing. The board owns it; it never destroys itself.
class CShowInfodlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 148;
    static constexpr int IDOK = 1;
    static constexpr int IDCANCEL = 2;
    static constexpr int IDC_REMINDER_TEXT = 1000;
    static constexpr int IDC_TITLE = 1001;
    static constexpr int IDC_MINUTES = 1005;
    static constexpr int IDC_CONFIRM = 1009;
    static constexpr int IDC_SNOOZE = 1019;
    static constexpr int IDC_STOP = 1020;

    // The snooze choices in list order, and the one preselected (and used for typed text).
    static constexpr std::array<int, 5> kSnoozeMinutes = {1, 5, 10, 20, 30};
    static constexpr int kPreselectedEntry = 1;

    // Copies plan and builds the window, m_bShow 1. The board creates popups without a parent,
    // so that no dialog modal to the desk window blocks them.
    CShowInfodlg(const PlanItem &plan, PopupBoard &board, QWidget *parent = nullptr);
    ~CShowInfodlg() override;

    // The caption, the title and the text of m_plan into the window (done on every placement,
    // so that a record the check replaced is shown).
    void ShowTexts();

    // 确定: snoozes when "过" is set, stops reminding when "不再提醒" is set.
    void OnConfirm();

    // The minutes of the chosen entry; the preselected 5 when the user typed into the edit field
    // since last choosing an entry.
    int SnoozeMinutesChosen() const;

    // The wall-clock second at which a running snooze ends; nothing when not snoozed.
    std::optional<TimeValue> SnoozeDeadline() const { return m_snoozeDeadline; }
    // Ends a running snooze when now has reached its deadline, or when the popup has been awake
    // for the whole snooze (a clock set back does not lengthen it): m_bShow 1, placed again.
    // Returns true when it ended the snooze. The popup's own one-second timer calls it with the
    // board's clock, so a machine that slept through the deadline shows the popup at once.
    bool CheckSnooze(TimeValue now);

    // The window size, frame included, that the last placement used. A window manager adds
    // its frame only after the window is mapped; when the frame then differs, the popups are
    // placed again once the event loop is back.
    void NotePlacedSize(QSize frameSize) { m_placedSize = frameSize; }
    // Put out of sight while the desk window shows its full view: it counts as showing.
    void SetParked(bool parked) { m_parked = parked; }
    bool IsParked() const { return m_parked; }
    // The window manager framed the window after it was placed, so its outer size changed.
    bool FrameChangedSincePlaced() const
    {
        return m_placedSize.isValid() && frameGeometry().size() != m_placedSize;
    }

    int m_bShow = 1;  // 1 to be shown; 0 while snoozed
    PlanItem m_plan;  // the popup's copy of its reminder, kept up to date by the check

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void Snooze();
    void StopReminding();
    void PlaceAgainWhenFrameChanged();

    PopupBoard &m_board;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_text = nullptr;
    cMyComboBox *m_minutes = nullptr;
    QRadioButton *m_snooze = nullptr;
    QRadioButton *m_stop = nullptr;
    QPushButton *m_confirm = nullptr;
    bool m_minutesTyped = false;
    QSize m_placedSize;
    bool m_parked = false;
    bool m_shownOnce = false;

    std::optional<TimeValue> m_snoozeDeadline;
    qint64 m_snoozeMillis = 0;
    QElapsedTimer m_snoozeAwake; // monotonic: stands still while the machine sleeps
    QTimer m_snoozeTimer;
};
