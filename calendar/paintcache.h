#pragma once

#include <QImage>
#include <QRectF>
#include <QtGlobal>

#include <map>
#include <tuple>

class QPainter;
struct CalendarPictures;

// What compositions draw again and again, made once: the pictures scaled smoothly to the device
// size of the rectangles they fill (so a composition blits them instead of rescaling a 742 by
// 972 skin every second), and the discs and dots rendered once per size, offset and colour (an
// antialiased ellipse costs the raster engine far more than a blit). A scaled copy is remade when
// its source image (QImage::cacheKey) changes. Drawing through the cache gives the same image
// every time; it may differ from uncached drawing in the last bit of an edge pixel.
class PaintCache
{
public:
    // Draws picture id stretched to fill rect exactly (logical pixels, aspect ratio not kept).
    // Absent pictures and empty rectangles draw nothing.
    void Picture(QPainter &painter, const CalendarPictures &pictures, int id, const QRectF &rect);
    // Fills the ellipse inscribed in box (logical pixels) with colour, antialiased.
    void Ellipse(QPainter &painter, const QRectF &box, QRgb colour);
    void Clear();

private:
    struct Copy
    {
        qint64 sourceKey = 0;
        QImage image;
    };
    using CopyId = std::tuple<int, int, int>; // picture id, device width, device height
    // colour, then the box in 1/256 device pixels: offset in its pixel, width, height
    using StampId = std::tuple<QRgb, int, int, int, int>;
    std::map<CopyId, Copy> m_copies;
    std::map<StampId, QImage> m_stamps;
};

// Fills the ellipse inscribed in box (logical pixels) with colour as the painter draws it
// itself, without the cache: what the cache's stamps reproduce.
void DrawEllipse(QPainter &painter, const QRectF &box, QRgb colour);
