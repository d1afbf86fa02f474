#pragma once

#include "platform/trayicon.h"

#include <QIcon>
#include <QMenu>

#include <functional>

// The desk window's icon in the notification area: its menu (关于, 退出, and while a reminder
// popup is showing 全部稍后提醒 and 全部不再提醒 before them) and its blink while one is showing
// (trayblink.h). Without a tray host, or before Show, there is no icon,
// but the blink toggle runs all the same, so the icon blinks in step once it is there.
class DeskTray
{
public:
    // normal and blink: icons IDR_MAINFRAME and IDI_BLINK; onCommand runs the command id of the
    // menu entry chosen; popupShowing tells, as the menu opens, whether a popup is showing.
    DeskTray(QIcon normal, QIcon blink, std::function<void(int command)> onCommand,
             std::function<bool()> popupShowing);

    // Adds the icon, IDR_MAINFRAME, with its menu.
    void Show();
    void Remove();
    // One tick of the blink.
    void Blink(bool popupShowing);
    // The menu as it opens now (filled afresh before each display).
    QMenu &Menu();

private:
    TrayIcon m_tray;
    QMenu m_menu;
    QIcon m_normal;
    QIcon m_blink;
    int m_iconId = 0; // the icon resource shown, 0 before Show
    bool m_toggle = false;
};
