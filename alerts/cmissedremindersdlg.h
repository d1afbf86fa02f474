#pragma once

#include "alerts/missedreminders.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

// The window "错过的提醒": the reminders whose whole time passed while the program was not
// running or the computer slept, each with its time (MissedTimeText) and its title and text on
// one line, the earliest first, and "…另有N条" under them when more were missed than it lists.
// Answered by 知道了, which hides it and forgets the list; the close box and Escape answer the
// same. The reminders stay in the store as they are: the window only tells.
//
// One small always-on-top window with the popups' colours, shown without taking the keyboard
// from the window the user types in, and without a parent, so that no dialog modal to the desk
// window blocks it. Its list and button carry their ids as object names ("1101").
class CMissedRemindersDlg : public QDialog
{
public:
    static constexpr int IDC_LIST = 1101;
    static constexpr int IDC_ACKNOWLEDGE = 1102;

    static inline const QString kCaption = QStringLiteral("错过的提醒");
    static inline const QString kIntroduction =
        QStringLiteral("以下提醒的时间在程序未运行或电脑休眠时已经过去：");
    static inline const QString kAcknowledge = QStringLiteral("知道了");

    explicit CMissedRemindersDlg(QWidget *parent = nullptr);

    // Adds the reminders of an absence to those not yet answered (AddMissed) and shows the
    // window, raised; nothing for an empty list.
    void Tell(const MissedList &missed);
    // What the window lists now: empty once answered.
    const MissedList &Listed() const { return m_listed; }

protected:
    void done(int result) override;

private:
    void ShowRows();

    MissedList m_listed;
    QLabel *m_introduction = nullptr;
    QTreeWidget *m_list = nullptr;
    QPushButton *m_acknowledge = nullptr;
};
