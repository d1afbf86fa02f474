#pragma once

#include <optional>

// Command ids of the desk window's menus.
inline constexpr int ID_ADD_REMINDER = 32776; // 增加提醒
inline constexpr int ID_QUERY = 32777;        // 查询
inline constexpr int ID_AUTOSTART = 32778;    // 自动启动
inline constexpr int ID_EXIT = 32779;         // 退出
inline constexpr int ID_ABOUT = 32785;        // 关于
inline constexpr int IDM_ABOUTBOX = 16;       // the About entry of the window menu
inline constexpr int ID_LUNAR = 32802;        // 农历: the Chinese calendar shown or not
inline constexpr int ID_ALERT_SOUND = 32803;  // 提示音: a sound when a popup opens, or none
inline constexpr int ID_NOTIFICATIONS = 32804; // 桌面通知: popups mirrored as notifications
inline constexpr int ID_SNOOZE_ALL = 32805;   // 全部稍后提醒 (tray menu, while a popup shows)
inline constexpr int ID_STOP_ALL = 32806;     // 全部不再提醒 (tray menu, while a popup shows)
// The commands of the 换肤 sub-menu are the skins' own, in kSkins of res/picturetable.h.

// The value of "Select" in section "BackGrond" that a skin command stands for; nothing for a
// command that is no skin's.
std::optional<int> SkinSelectOfCommand(int command);
