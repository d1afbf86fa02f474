#pragma once

#include <QFont>
#include <QRect>

// Dialog templates give positions in dialog units; a horizontal unit is a quarter of the dialog
// font's average character width and a vertical unit an eighth of its height, as Windows
// computes them (average width of the 52 Latin letters, rounded; the font's full height).
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font);
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    int BaseX() const { return m_baseX; }
    int BaseY() const { return m_baseY; }
    // Rounded like MulDiv(units, base, 4) and MulDiv(units, base, 8).
    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};

// The font of a dialog template of the given point size: the user interface font (a font that
// has the Chinese characters of the interface) at that size.
QFont DialogFont(int pointSize);
