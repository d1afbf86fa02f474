#pragma once

#include "alerts/popupsignals.h"

#include "store/timevalue.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

class Notifications;
class PopupBoard;

// The desktop notifications that mirror the popups (the 桌面通知 setting). While it is on,
// every popup that opens or comes back from a snooze is shown as a notification of the
// session's notification server: the reminder's title as its summary, its text and its time
// (PopupTimeText; while a warned reminder's begin is ahead, the popup's countdown after it,
// "2026年12月25日 10:00 至 11:00，10分钟后开始", brought up to date in place as it changes) as
// its body, and the actions 稍后提醒 (the snooze the popup has chosen) and
// 不再提醒. Choosing either asks for the popup's answer (AnswerRequested), which the popup
// then gives exactly as its 确定 does. The popup's own answer, or its closing, withdraws the
// notification; a change of the popup's record shows the new texts in place. A notification
// the server closes by itself (it expired, the user dismissed it) leaves the popup as it is and
// is not shown again until the popup comes back from a snooze.
//
// Off (the default), it touches no bus. Turned on, it follows the session's server as
// Notifications does: without one nothing is shown and nothing waits; one that starts later
// shows the notifications of the popups still open. Turned off, it withdraws what it shows.
class PopupMirror : public QObject
{
    Q_OBJECT

public:
    explicit PopupMirror(QObject *parent = nullptr);
    ~PopupMirror() override;

    // Popups that open (or come back) from now on are mirrored, or none are.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_notifications != nullptr; }

    // The wall clock of the countdowns: CurrentTime unless replaced.
    void SetClock(std::function<TimeValue()> clock) { m_clock = std::move(clock); }

    // What the board tells (ConnectPopupMirror).
    void PopupOpened(const PopupSummary &popup);
    void PopupChanged(const PopupSummary &popup);
    void PopupAnswered(const QString &key);

    // The action ids of the notifications.
    static inline const QString kSnoozeAction = QStringLiteral("snooze");
    static inline const QString kStopAction = QStringLiteral("stop");

signals:
    // The user chose answer on the notification of key.
    void AnswerRequested(const QString &key, PopupAnswer answer);

private:
    void Show(const PopupSummary &popup);
    // Shows again, in place, the notifications whose countdown changed.
    void Count();

    std::unique_ptr<Notifications> m_notifications; // while on
    QSet<QString> m_shown; // the keys whose notifications are up (as far as the server said)
    // The notifications up whose begin is ahead, and the countdown each shows.
    QHash<QString, std::pair<PopupSummary, QString>> m_counting;
    QTimer m_countTimer; // while m_counting holds one
    std::function<TimeValue()> m_clock;
};

// Connects the mirror to the board: its popups' openings, changes and answers go to the mirror,
// and the answers chosen on a notification go to the board's popup of that key, from the event
// loop (a stop's error box must not run inside the bus's signal). An answer for a popup that has
// gone, or is snoozed, withdraws its notification. The board must outlive the mirror.
void ConnectPopupMirror(PopupBoard &board, PopupMirror &mirror);
