#pragma once

#include <QIcon>
#include <QObject>

#include <functional>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the notification area. Where no tray host runs there is no icon and no
// error: every operation then does nothing.
class TrayIcon : public QObject
{
public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;

    // Adds the icon with an empty tip; false when no tray host runs at the moment (the icon
    // appears when one starts).
    bool Add(const QIcon &icon);
    void SetIcon(const QIcon &icon);
    void Remove();
    // The menu shown on a right-button press on the icon; rebuilt by the caller through
    // aboutToShow. Left clicks and double clicks do nothing.
    void SetMenu(QMenu *menu);

private:
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
};
