#include "alerts/trayblink.h"

TrayBlink NextTrayBlink(bool popupShowing, bool toggle)
{
    if (!popupShowing)
        return {kTrayIconNormal, toggle};
    if (toggle)
        return {kTrayIconNormal, false};
    return {kTrayIconBlink, true};
}
