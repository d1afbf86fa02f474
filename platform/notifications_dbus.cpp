#include "platform/notifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <limits>

namespace {

QString Service()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

QString Path()
{
    return QStringLiteral("/org/freedesktop/Notifications");
}

QString Interface()
{
    return QStringLiteral("org.freedesktop.Notifications");
}

// libdbus's DBUS_TIMEOUT_INFINITE: a server that answers late still answers, and the
// notification it then shows is known (and closed when it was withdrawn meanwhile).
constexpr int kNoTimeout = std::numeric_limits<int>::max();

// The protocol's urgency levels: 0 low, 1 normal, 2 critical.
constexpr uchar kCritical = 2;

NotificationCloseReason ReasonOf(uint reason)
{
    switch (reason) {
    case 1:
        return NotificationCloseReason::Expired;
    case 2:
        return NotificationCloseReason::Dismissed;
    case 3:
        return NotificationCloseReason::Closed;
    default:
        return NotificationCloseReason::Undefined;
    }
}

} // namespace

// The bus side. Each key's entry holds what the caller last asked to show and the server's id
// for it; at most one Notify call per key is on its way at a time, and what the caller asks
// meanwhile is sent once its answer is in, with the id to replace.
class Notifications::Bus : public QObject
{
    Q_OBJECT

public:
    explicit Bus(Notifications *notifications);
    ~Bus() override;

    bool IsAvailable() const { return !m_owner.isEmpty(); }
    void Show(const QString &key, const QString &title, const QString &body,
              const QList<NotificationAction> &actions);
    void Withdraw(const QString &key);

private slots:
    void OnActionInvoked(uint id, const QString &action, const QDBusMessage &message);
    void OnNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    struct Content
    {
        QString title;
        QString body;
        QList<NotificationAction> actions;
    };
    struct Entry
    {
        Content content;
        uint id = 0;           // the running server's id for it; 0 while it has none
        bool inFlight = false; // a Notify call waits for its answer
        bool stale = false;    // the content changed since that call was made
        quint64 call = 0;      // which call that is
    };

    void OwnerChanged(const QString &owner);
    void AskCapabilities();
    void Send(const QString &key, Entry &entry);
    void SendAnswered(QDBusPendingCallWatcher *watcher, quint64 epoch, const QString &key,
                      quint64 call);
    void CloseOnServer(uint id);
    // The key shown with the server's id, or a null string.
    QString KeyOf(uint id) const;
    bool FromServer(const QDBusMessage &message) const;

    Notifications *m_notifications;
    QDBusConnection m_connection;
    QDBusServiceWatcher m_watcher;
    QString m_owner;            // the unique name of the server that runs; empty while none
    bool m_ownerKnown = false;  // the watcher has told of an owner, which outdates the first ask
    quint64 m_epoch = 0;        // counts the servers, so that a former one's answers are left
    bool m_ready = false;       // the running server's capabilities are in
    bool m_bodyMarkup = false;  // it reads markup in the body
    quint64 m_calls = 0;
    QHash<QString, Entry> m_entries;
    // The running server's Notify calls whose answers are not handled yet.
    QList<QDBusPendingCallWatcher *> m_notifyCalls;
};

Notifications::Bus::Bus(Notifications *notifications)
    : m_notifications(notifications), m_connection(QDBusConnection::sessionBus())
{
    if (!m_connection.isConnected())
        return;
    m_watcher.setConnection(m_connection);
    m_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_watcher.addWatchedService(Service());
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) {
                m_ownerKnown = true;
                OwnerChanged(owner);
            });
    // Subscribed through the server's well-known name, and the sender checked again in the slot.
    m_connection.connect(Service(), Path(), Interface(), QStringLiteral("ActionInvoked"), this,
                         SLOT(OnActionInvoked(uint, QString, QDBusMessage)));
    m_connection.connect(Service(), Path(), Interface(), QStringLiteral("NotificationClosed"),
                         this, SLOT(OnNotificationClosed(uint, uint, QDBusMessage)));

    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << Service();
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QString> reply = *watcher;
        // A NameHasOwner error: no server runs.
        if (!m_ownerKnown)
            OwnerChanged(reply.isError() ? QString() : reply.value());
    });
}

Notifications::Bus::~Bus()
{
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.id != 0)
            CloseOnServer(entry.id);
    // Answers that came in but were not yet handled (they are handled in the event loop): their
    // notifications are closed too. Those still on their way are left to the server.
    for (QDBusPendingCallWatcher *watcher : std::as_const(m_notifyCalls)) {
        const QDBusPendingReply<uint> reply = *watcher;
        if (watcher->isFinished() && !reply.isError())
            CloseOnServer(reply.value());
    }
}

void Notifications::Bus::OwnerChanged(const QString &owner)
{
    if (owner == m_owner)
        return;
    const bool wasAvailable = IsAvailable();
    m_owner = owner;
    ++m_epoch;
    m_ready = false;
    m_bodyMarkup = false;
    // The former server's notifications went with it; the next one shows them anew.
    m_notifyCalls.clear();
    for (Entry &entry : m_entries) {
        entry.id = 0;
        entry.inFlight = false;
        entry.stale = false;
    }
    if (IsAvailable())
        AskCapabilities();
    if (IsAvailable() != wasAvailable)
        emit m_notifications->AvailabilityChanged(IsAvailable());
}

void Notifications::Bus::AskCapabilities()
{
    // Asked of the server by its unique name, as everything after it: a server that takes the
    // name over meanwhile gets nothing meant for the one whose capabilities came in.
    QDBusMessage ask = QDBusMessage::createMethodCall(m_owner, Path(), Interface(),
                                                      QStringLiteral("GetCapabilities"));
    ask.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(ask, kNoTimeout), this);
    const quint64 epoch = m_epoch;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, epoch] {
        watcher->deleteLater();
        if (epoch != m_epoch)
            return;
        const QDBusPendingReply<QStringList> reply = *watcher;
        // A server that cannot tell is sent plain text.
        m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        m_ready = true;
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (!it->inFlight && it->id == 0)
                Send(it.key(), *it);
    });
}

void Notifications::Bus::Show(const QString &key, const QString &title, const QString &body,
                              const QList<NotificationAction> &actions)
{
    Entry &entry = m_entries[key];
    entry.content = {title, body, actions};
    if (!m_ready)
        return;
    if (entry.inFlight)
        entry.stale = true;
    else
        Send(key, entry);
}

void Notifications::Bus::Withdraw(const QString &key)
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return;
    // A call on its way is answered with an id that is then closed (SendAnswered).
    if (it->id != 0)
        CloseOnServer(it->id);
    m_entries.erase(it);
}

void Notifications::Bus::Send(const QString &key, Entry &entry)
{
    QStringList actions;
    for (const NotificationAction &action : std::as_const(entry.content.actions))
        actions << action.id << action.label;
    const QVariantMap hints = {
        {QStringLiteral("urgency"), QVariant::fromValue(kCritical)},
        {QStringLiteral("desktop-entry"), QStringLiteral(QUANDEL_APP_ID)},
        {QStringLiteral("resident"), true},
        {QStringLiteral("suppress-sound"), true},
    };
    QDBusMessage notify =
        QDBusMessage::createMethodCall(m_owner, Path(), Interface(), QStringLiteral("Notify"));
    notify.setAutoStartService(false);
    // The summary is plain text in the protocol; only the body may be read as markup.
    notify << QCoreApplication::applicationName() << entry.id << QStringLiteral(QUANDEL_APP_ID)
           << entry.content.title
           << (m_bodyMarkup ? entry.content.body.toHtmlEscaped() : entry.content.body) << actions
           << hints << 0; // never expires
    entry.inFlight = true;
    entry.stale = false;
    entry.call = ++m_calls;
    auto *watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(notify, kNoTimeout), this);
    m_notifyCalls.append(watcher);
    const quint64 epoch = m_epoch;
    const quint64 call = entry.call;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, epoch, key, call] { SendAnswered(watcher, epoch, key, call); });
}

void Notifications::Bus::SendAnswered(QDBusPendingCallWatcher *watcher, quint64 epoch,
                                      const QString &key, quint64 call)
{
    watcher->deleteLater();
    m_notifyCalls.removeOne(watcher);
    if (epoch != m_epoch)
        return;
    const QDBusPendingReply<uint> reply = *watcher;
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || !it->inFlight || it->call != call) {
        // Withdrawn while the call was on its way.
        if (!reply.isError())
            CloseOnServer(reply.value());
        return;
    }
    it->inFlight = false;
    // A refused notification is not sent again until its content changes.
    it->id = reply.isError() ? 0 : reply.value();
    if (it->stale)
        Send(key, *it);
}

void Notifications::Bus::CloseOnServer(uint id)
{
    if (m_owner.isEmpty())
        return;
    QDBusMessage close = QDBusMessage::createMethodCall(m_owner, Path(), Interface(),
                                                        QStringLiteral("CloseNotification"));
    close.setAutoStartService(false);
    close << id;
    m_connection.send(close);
}

QString Notifications::Bus::KeyOf(uint id) const
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it->id == id)
            return it.key();
    return {};
}

bool Notifications::Bus::FromServer(const QDBusMessage &message) const
{
    return !m_owner.isEmpty() && message.service() == m_owner;
}

void Notifications::Bus::OnActionInvoked(uint id, const QString &action,
                                         const QDBusMessage &message)
{
    if (id == 0 || !FromServer(message))
        return;
    const QString key = KeyOf(id);
    if (!key.isNull())
        emit m_notifications->ActionInvoked(key, action);
}

void Notifications::Bus::OnNotificationClosed(uint id, uint reason, const QDBusMessage &message)
{
    if (id == 0 || !FromServer(message))
        return;
    const QString key = KeyOf(id);
    if (key.isNull())
        return;
    const auto it = m_entries.find(key);
    if (it->inFlight) {
        // The server closed what the replacement on its way was to replace: that comes up anew.
        it->id = 0;
        return;
    }
    m_entries.erase(it);
    emit m_notifications->Closed(key, ReasonOf(reason));
}

Notifications::Notifications(QObject *parent)
    : QObject(parent), m_bus(std::make_unique<Bus>(this))
{
}

Notifications::~Notifications() = default;

bool Notifications::IsAvailable() const
{
    return m_bus->IsAvailable();
}

void Notifications::Show(const QString &key, const QString &title, const QString &body,
                         const QList<NotificationAction> &actions)
{
    m_bus->Show(key, title, body, actions);
}

void Notifications::Withdraw(const QString &key)
{
    m_bus->Withdraw(key);
}

#include "notifications_dbus.moc"
