#pragma once

#include "calendar/calendarinput.h"

#include <QString>

#include <memory>

class QAction;
class QMenu;
class QWidget;

// Which of the menu's checkable entries are ticked.
struct DeskMenuTicks
{
    bool autoStart = false;     // 自动启动
    bool lunar = false;         // 农历
    bool alertSound = false;    // 提示音
    bool notifications = false; // 桌面通知
};

// The desk window menu of a variant, each a fresh copy of the whole menu with entries taken
// away:
//   Full             增加提醒, 查询, 自动启动, 换肤, 农历, 提示音, 桌面通知, 关于, separator, 退出
//   WithoutAddQuery  自动启动, 换肤, 农历, 提示音, 桌面通知, 关于, separator, 退出
//   Day              增加提醒, 查询
// (None opens no menu; it builds the whole one.) Every entry carries its command id (CommandOf).
// 自动启动, 农历, 提示音 and 桌面通知 are checkable and ticked as ticks says. The
// skin entries are one exclusive group in which the entry of skin (a value of "Select") is
// ticked; a value that no entry stands for ticks none. 农历 shows lunarToolTip while the pointer
// rests on it.
std::unique_ptr<QMenu> BuildDeskMenu(MenuVariant variant, const DeskMenuTicks &ticks, int skin,
                                     QWidget *parent = nullptr,
                                     const QString &lunarToolTip = QString());
// The tray menu: 关于, separator, 退出; while a popup shows (in a window of its own or in the
// summary) 全部稍后提醒, 全部不再提醒 and a separator before them.
void FillTrayMenu(QMenu &menu, bool popupShowing = false);

// The command id of a menu entry, or 0.
int CommandOf(const QAction *action);
