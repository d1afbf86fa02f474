#pragma once

#include <optional>

// Command ids of the desk window's menus.
inline constexpr int ID_ADD_REMINDER = 32776; // 增加提醒
inline constexpr int ID_QUERY = 32777;        // 查询
inline constexpr int ID_AUTOSTART = 32778;    // 自动启动
inline constexpr int ID_EXIT = 32779;         // 退出
inline constexpr int ID_ABOUT = 32785;        // 关于
inline constexpr int IDM_ABOUTBOX = 16;       // the About entry of the window menu
inline constexpr int ID_SKIN_NONE = 32791;    // 无
inline constexpr int ID_SKIN_BEAUTY = 32796;  // 美女
inline constexpr int ID_SKIN_HANDSOME = 32797; // 帅哥
inline constexpr int ID_SKIN_ANCIENT = 32798; // 古人
inline constexpr int ID_SKIN_SCENERY = 32801; // 风景
inline constexpr int ID_LUNAR = 32802;        // 农历: the Chinese calendar shown or not

// The value of "Select" in section "BackGrond" that a skin command stands for (the skins of
// res/picturetable.h).
std::optional<int> SkinSelectOfCommand(int command);
