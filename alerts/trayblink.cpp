#include "alerts/trayblink.h"

TrayBlink NextTrayBlink(bool popupShowing, bool toggle)
{
    if (!popupShowing)
        return {IDR_MAINFRAME, toggle};
    if (toggle)
        return {IDR_MAINFRAME, false};
    return {IDI_BLINK, true};
}
