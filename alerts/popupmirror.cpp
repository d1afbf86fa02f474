#include "alerts/popupmirror.h"

#include "alerts/countdowntext.h"
#include "alerts/popupboard.h"
#include "platform/notifications.h"

PopupMirror::PopupMirror(QObject *parent) : QObject(parent), m_clock(CurrentTime)
{
    m_countTimer.setInterval(1000);
    connect(&m_countTimer, &QTimer::timeout, this, &PopupMirror::Count);
}

PopupMirror::~PopupMirror() = default;

void PopupMirror::SetEnabled(bool enabled)
{
    if (enabled == IsEnabled())
        return;
    m_shown.clear();
    m_counting.clear();
    m_countTimer.stop();
    if (!enabled) {
        // Its notifications are closed as it goes.
        m_notifications.reset();
        return;
    }
    m_notifications = std::make_unique<Notifications>();
    connect(m_notifications.get(), &Notifications::Closed, this,
            [this](const QString &key) {
                m_shown.remove(key);
                m_counting.remove(key);
            });
    connect(m_notifications.get(), &Notifications::ActionInvoked, this,
            [this](const QString &key, const QString &action) {
                if (!m_shown.contains(key))
                    return;
                if (action == kSnoozeAction)
                    emit AnswerRequested(key, PopupAnswer::Snooze);
                else if (action == kStopAction)
                    emit AnswerRequested(key, PopupAnswer::Stop);
            });
}

void PopupMirror::Show(const PopupSummary &popup)
{
    const QString title = popup.title.isEmpty() ? QStringLiteral("提醒消息") : popup.title;
    const QString startsIn = StartsInText(popup.begin, m_clock());
    const QString time =
        startsIn.isEmpty() ? popup.time : popup.time + QStringLiteral("，") + startsIn;
    const QString body = popup.text.isEmpty() ? time : popup.text + QLatin1Char('\n') + time;
    m_notifications->Show(popup.key, title, body,
                          {{kSnoozeAction, QStringLiteral("稍后提醒")},
                           {kStopAction, QStringLiteral("不再提醒")}});
    m_shown.insert(popup.key);
    if (startsIn.isEmpty()) {
        m_counting.remove(popup.key);
    } else {
        m_counting.insert(popup.key, {popup, startsIn});
        if (!m_countTimer.isActive())
            m_countTimer.start();
    }
}

void PopupMirror::Count()
{
    const TimeValue now = m_clock();
    std::vector<PopupSummary> changed;
    for (auto it = m_counting.cbegin(); it != m_counting.cend(); ++it) {
        if (StartsInText(it->first.begin, now) != it->second)
            changed.push_back(it->first);
    }
    for (const PopupSummary &popup : changed)
        Show(popup);
    if (m_counting.isEmpty())
        m_countTimer.stop();
}

void PopupMirror::PopupOpened(const PopupSummary &popup)
{
    if (IsEnabled())
        Show(popup);
}

void PopupMirror::PopupChanged(const PopupSummary &popup)
{
    if (IsEnabled() && m_shown.contains(popup.key))
        Show(popup);
}

void PopupMirror::PopupAnswered(const QString &key)
{
    m_counting.remove(key);
    if (IsEnabled() && m_shown.remove(key))
        m_notifications->Withdraw(key);
}

void ConnectPopupMirror(PopupBoard &board, PopupMirror &mirror)
{
    const PopupSignals &events = board.Signals();
    QObject::connect(&events, &PopupSignals::Opened, &mirror, &PopupMirror::PopupOpened);
    QObject::connect(&events, &PopupSignals::SnoozeEnded, &mirror, &PopupMirror::PopupOpened);
    QObject::connect(&events, &PopupSignals::Changed, &mirror, &PopupMirror::PopupChanged);
    QObject::connect(&events, &PopupSignals::Answered, &mirror, &PopupMirror::PopupAnswered);
    QObject::connect(
        &mirror, &PopupMirror::AnswerRequested, &mirror,
        [&board, &mirror](const QString &key, PopupAnswer answer) {
            if (!board.AnswerPopup(key, answer))
                mirror.PopupAnswered(key);
        },
        Qt::QueuedConnection);
}
