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
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(QString());
    if (m_menu)
        m_icon->setContextMenu(m_menu);
    m_icon->show();
    return true;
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

bool TrayIcon::IsShown() const
{
    return m_icon && m_icon->isVisible();
}

void TrayIcon::SetMenu(QMenu *menu)
{
    m_menu = menu;
    if (m_icon)
        m_icon->setContextMenu(menu);
}
