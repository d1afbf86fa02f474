#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

// The look the reminder popup and the windows beside it (the summary of many due, the missed
// reminders) share: the interface font at 9 points (the size the popup's template font has on a
// Chinese system), the window 160, 180, 220 with black text, the face of lists and buttons 233,
// 233, 220, and the flat buttons.
namespace PopupLook {

inline constexpr int kPointSize = 9;
inline constexpr QRgb kWindowColour = 0xFFA0B4DC;
inline constexpr QRgb kFaceColour = 0xFFE9E9DC;

// Sets the font size and the window's colours with black text on every role that carries text;
// the caller then sets the faces its controls take (Base, Button ...) on the palette returned,
// and applies it with ApplyPalette.
inline QPalette Prepare(QWidget &window)
{
    QFont font = window.font();
    font.setPointSize(kPointSize);
    window.setFont(font);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, QColor::fromRgb(kWindowColour));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, Qt::black);
    return colours;
}

inline void ApplyPalette(QWidget &window, const QPalette &colours)
{
    window.setPalette(colours);
    window.setAutoFillBackground(true);
}

// The flat button: face 162, 189, 252 with white text, 63, 72, 204 under the mouse, its text
// pushed 2 pixels right and down while pressed; padding around the text as given (none: the
// style's own).
inline QString FlatButtonStyle(int vertical = 0, int horizontal = 0)
{
    const bool padded = vertical > 0 || horizontal > 0;
    return QStringLiteral("QPushButton { background-color: rgb(162, 189, 252);"
                          " color: rgb(255, 255, 255); border: none;%1 }"
                          "QPushButton:hover { color: rgb(63, 72, 204); }"
                          "QPushButton:pressed { padding-left: %2px; padding-top: %3px; }"
                          "QPushButton:focus { border: 1px dotted rgb(255, 255, 255); }")
        .arg(padded ? QStringLiteral(" padding: %1px %2px;").arg(vertical).arg(horizontal)
                    : QString())
        .arg(horizontal + 2)
        .arg(vertical + 2);
}

} // namespace PopupLook
