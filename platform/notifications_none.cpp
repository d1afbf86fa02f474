#include "platform/notifications.h"

// Built without Qt D-Bus: there is never a notification server, and the popups alone alert.
class Notifications::Bus
{
};

Notifications::Notifications(QObject *parent) : QObject(parent) {}
Notifications::~Notifications() = default;

bool Notifications::IsAvailable() const
{
    return false;
}

void Notifications::Show(const QString &, const QString &, const QString &,
                         const QList<NotificationAction> &)
{
}

void Notifications::Withdraw(const QString &) {}
