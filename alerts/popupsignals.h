#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class CShowInfodlg;
struct DueReminder;

// What a popup shows of its reminder, as those that follow the popups pass it on.
struct PopupSummary
{
    QString key;   // the popup's key among the open popups (PopupKeyOf)
    QString title; // the reminder's title
    QString text;  // its text
    QString time;  // its begin and end, or those of its occurrence (PopupTimeText)
    qint64 begin = 0; // the begin (TimeValue) of the reminder or occurrence, for a countdown
};

// The answers a popup takes: "过" n "分钟再提醒我" by the minutes chosen in the popup, and
// "不再提醒".
enum class PopupAnswer { Snooze, Stop };

// What becomes of the board's popups, told as it happens on the user-interface thread, for
// what follows them (the alert sound, the desktop notifications). The board emits them; they
// are no commands.
class PopupSignals : public QObject
{
    Q_OBJECT

signals:
    // A popup was opened for a reminder that became due (at start-up, or by a tick's check).
    void Opened(const PopupSummary &popup);
    // A snoozed popup came back at the end of its snooze.
    void SnoozeEnded(const PopupSummary &popup);
    // Something came up for the user to see: popups opened, or came back from their snoozes,
    // in windows of their own or in the summary. Told once, shortly after, for all that come up
    // within a fraction of a second of each other (fifty due at once, fifty snoozes that end
    // together): one alert sound, not fifty.
    void CameUp();
    // The check brought an open popup's record up to date (its title, text or times changed);
    // the popup may be shown or snoozed.
    void Changed(const PopupSummary &popup);
    // The popup of key was answered or went: snoozed, stopped (once the store took the stop),
    // or closed (its reminder no longer due, or every popup closed). Told again when a stopped
    // popup then closes.
    void Answered(const QString &key);
};

// The key that tells a popup apart from the other open popups and stays the same for its whole
// life, as SameKey does: its reminder's ID in decimal ("42"), and for an occurrence of a
// repeating reminder the occurrence's day after it ("42@2026-12-25"). A popup's key is that of
// what it is due for.
QString PopupKeyOf(const DueReminder &due);
QString PopupKeyOf(const CShowInfodlg &popup);
PopupSummary SummaryOf(const CShowInfodlg &popup);

Q_DECLARE_METATYPE(PopupSummary)
