#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// A choice offered on a notification: id comes back in ActionInvoked, label is what the button
// says ("稍后提醒").
struct NotificationAction
{
    QString id;
    QString label;
};

// Why the notification server closed a notification (the values of the notification protocol).
enum class NotificationCloseReason {
    Expired = 1,   // its time ran out
    Dismissed = 2, // the user closed it
    Closed = 3,    // a program asked to close it
    Undefined = 4, // the server gave no reason, or one of its own
};

// Desktop notifications of the session's notification server, each known by a key of the
// caller's (a popup's reminder id), on the session bus (org.freedesktop.Notifications); a
// program built without Qt D-Bus has no server.
//
// - IsAvailable tells whether a server runs now. It is false until the bus has answered the
//   object's first question, and AvailabilityChanged then tells of a server that runs; the
//   object follows servers that start, end or replace one another, and says so each time the
//   answer changes. A server that the bus could start on demand but that does not run counts as
//   none: a notification never starts one.
// - Show keeps what it is asked to show under the key and shows it on the server that runs, or
//   on the next one that starts, until the key is withdrawn or the server closes it. Showing a
//   key that is shown replaces the notification in place. The title is plain text; the body is
//   escaped for servers that read markup in it, so that "<b>" and "&" show as typed. The
//   notification is critical (servers keep it until it is answered, and let it through when the
//   user asked not to be disturbed, as the popup itself shows), never expires, plays no sound of
//   the server's own (the program plays its own), stays after an action is chosen where the
//   server can ("resident") until the caller withdraws it, and names the program's desktop entry.
// - Withdraw closes the key's notification and forgets the key; nothing is signalled for it
//   after that, the close that the server then reports included.
// - ActionInvoked and Closed come only for keys of this object, and only from the server that
//   showed the notification: a signal from any other program on the bus is ignored. After
//   Closed the key is forgotten (the user dismissed it, it expired, or a server that closes a
//   notification once an action is chosen did so and the caller had not withdrawn it). When a
//   server ends, its notifications are not reported closed: they are shown again on the next.
// - When the object goes, it closes the notifications it shows, whose actions would answer
//   nothing once the program has ended; one whose server has not answered yet is left to it.
// - Nothing blocks: every call on the bus is made without waiting, and a server that does not
//   answer delays only its own notifications; an answer that comes late is still used (a
//   notification withdrawn meanwhile is then closed).
// Without a session bus or a server nothing is shown and nothing is said.
class Notifications : public QObject
{
    Q_OBJECT

public:
    explicit Notifications(QObject *parent = nullptr);
    ~Notifications() override;

    bool IsAvailable() const;

    void Show(const QString &key, const QString &title, const QString &body,
              const QList<NotificationAction> &actions);
    void Withdraw(const QString &key);

signals:
    void AvailabilityChanged(bool available);
    void ActionInvoked(const QString &key, const QString &actionId);
    void Closed(const QString &key, NotificationCloseReason reason);

private:
    class Bus;
    std::unique_ptr<Bus> m_bus; // none where the program has no D-Bus
};
