#include "platform/trayicon.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject *parent) : QObject(parent) {}

TrayIcon::~TrayIcon()
{
    Remove();
}

bool TrayIcon::Add(const QIcon &icon)
{
    if (m_icon)
        return QSystemTrayIcon::isSystemTrayAvailable();
    // Made even when no tray host runs yet: started with the session, the program may come
    // before the panel, and Qt docks the icon once a tray appears.
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(QString());
    if (m_menu)
        m_icon->setContextMenu(m_menu);
    m_icon->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetIcon(const QIcon &icon)
{
    if (m_icon)
        m_icon->setIcon(icon);
}

void TrayIcon::Remove()
{
    if (!m_icon)
        return;
    m_icon->hide();
    delete m_icon;
    m_icon = nullptr;
}

void TrayIcon::SetMenu(QMenu *menu)
{
    m_menu = menu;
    if (m_icon)
        m_icon->setContextMenu(menu);
}
