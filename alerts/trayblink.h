#pragma once

#include "res/picturetable.h"

// The notification-area icon while reminders alert: IDI_BLINK (161) and IDR_MAINFRAME (128) by
// turns, one a tick, while a popup is showing; IDR_MAINFRAME otherwise.

struct TrayBlink
{
    int iconId = IDR_MAINFRAME; // the icon resource to set on this tick
    bool toggle = false;          // the program-wide blink toggle after this tick
};

// popupShowing: a popup's window is visible and its m_bShow is 1 (parked popups of the full
// view count). toggle: the blink toggle before this tick, false when the program starts. With no
// popup showing the icon is IDR_MAINFRAME and the toggle keeps its value.
TrayBlink NextTrayBlink(bool popupShowing, bool toggle);
