#pragma once

#include <QRect>

#include <optional>

// The primary screen as the calendar and the popups see it, in screen pixels.
struct ScreenAreas
{
    QRect geometry; // the whole screen
    QRect workArea; // the screen without panels (taskbars)
};

// The panel along the bottom of the screen: the part of the screen below the work area, across
// the screen's width. Nothing when the work area reaches the bottom of the screen.
std::optional<QRect> BottomPanel(const ScreenAreas &areas);

// The taskbar rectangle of the placement rules: the bottom panel, or when there is none the
// strip from (0, H - 30) to (W, H), W and H being the work area's width and height.
QRect TaskbarRect(const ScreenAreas &areas);
