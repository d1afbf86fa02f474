#pragma once

// The notification-area icon while reminders alert: icon 161 and icon 128 by turns, one a tick,
// while a popup is showing; icon 128 otherwise.

inline constexpr int kTrayIconNormal = 128;
inline constexpr int kTrayIconBlink = 161;

struct TrayBlink
{
    int iconId = kTrayIconNormal; // the icon resource to set on this tick
    bool toggle = false;          // the program-wide blink toggle after this tick
};

// popupShowing: a popup's window is visible and its m_bShow is 1 (parked popups of the full
// view count). toggle: the blink toggle before this tick, false when the program starts. With no
// popup showing the icon is 128 and the toggle keeps its value.
TrayBlink NextTrayBlink(bool popupShowing, bool toggle);
