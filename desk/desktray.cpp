#include "desk/desktray.h"

#include "alerts/trayblink.h"
#include "desk/deskmenus.h"

#include <utility>

DeskTray::DeskTray(QIcon normal, QIcon blink, std::function<void(int)> onCommand,
                   std::function<bool()> popupShowing)
    : m_normal(std::move(normal)), m_blink(std::move(blink))
{
    // An empty menu would not open at all, so it is filled now and afresh before each display.
    FillTrayMenu(m_menu);
    QObject::connect(&m_menu, &QMenu::aboutToShow, &m_menu,
                     [this, popupShowing = std::move(popupShowing)] {
                         FillTrayMenu(m_menu, popupShowing && popupShowing());
                     });
    QObject::connect(&m_menu, &QMenu::triggered, &m_menu,
                     [onCommand = std::move(onCommand)](QAction *action) {
                         onCommand(CommandOf(action));
                     });
}

void DeskTray::Show()
{
    m_tray.SetMenu(&m_menu);
    m_tray.Add(m_normal);
    m_iconId = IDR_MAINFRAME;
}

void DeskTray::Remove()
{
    m_tray.Remove();
}

QMenu &DeskTray::Menu()
{
    emit m_menu.aboutToShow();
    return m_menu;
}

void DeskTray::Blink(bool popupShowing)
{
    const TrayBlink next = NextTrayBlink(popupShowing, m_toggle);
    m_toggle = next.toggle;
    if (m_iconId == 0 || next.iconId == m_iconId)
        return;
    m_iconId = next.iconId;
    m_tray.SetIcon(next.iconId == IDR_MAINFRAME ? m_normal : m_blink);
}
