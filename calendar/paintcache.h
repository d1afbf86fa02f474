#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <future>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

class QPainter;
class CalendarPicture;
struct CalendarPictures;

// What compositions draw again and again, made once: the pictures scaled smoothly to the device
// size of the rectangles they fill (so a composition blits them instead of rescaling a 742 by
// 972 skin every second; a picture held as a file is decoded for this and the decode let go, so
// that the copies are the only pixels of it in memory; at most two sizes of a picture are
// kept, one of a large one; while new sizes keep being drawn, as in a resize drag, the decodes
// are kept until a second passes without one, so that each size is only a scaling), the discs
// and dots rendered once per size, offset and colour (an antialiased ellipse costs the raster
// engine far more than a blit), and short texts rendered once per text, font, colour,
// alignment, box size and offset (laying out and rasterising a text costs several times
// blitting it). A scaled copy is remade when its picture (CalendarPicture::Key)
// changes. Drawing through the cache gives the same image every time; it may differ from
// uncached drawing in the last bit of an edge pixel.
class PaintCache
{
public:
    PaintCache();

    // Draws picture id stretched to fill rect exactly (logical pixels, aspect ratio not kept).
    // Absent pictures and empty rectangles draw nothing.
    void Picture(QPainter &painter, const CalendarPictures &pictures, int id, const QRectF &rect);
    // Starts decoding the pictures ids that are held as files and have no scaled copy yet, each
    // on a thread of its own, so that the draws that follow wait at most for the slowest of them
    // instead of decoding them one after another (decoding the pictures of a view takes some
    // 25 ms). A draw takes the decode the prefetch made, the same one it would make itself.
    void Prefetch(const CalendarPictures &pictures, std::span<const int> ids);
    // Fills the ellipse inscribed in box (logical pixels) with colour, antialiased.
    void Ellipse(QPainter &painter, const QRectF &box, QRgb colour);
    // Draws text as painter.drawText(box, alignment, text) would with the font and the colour,
    // clipped to box (logical pixels).
    void Text(QPainter &painter, const QRectF &box, int alignment, const QString &text,
              const QFont &font, QRgb colour);
    // Draws what draw paints in box, made once as a text is (per name, font, colour, box size
    // and offset) and clipped to box: a small drawing that goes with the texts of a font, such
    // as the repeat mark. draw paints the same for the same name, font and colour, onto a
    // painter with the render hints of painter and the device's resolution, in box's
    // coordinates.
    void Drawing(QPainter &painter, const QRectF &box, const QString &name, const QFont &font,
                 QRgb colour, const std::function<void(QPainter &, const QRectF &)> &draw);
    void Clear();
    // Called each time the cache has let its full-size decodes go (a second after the last was
    // wanted), when whatever they were read from is no longer needed either.
    void SetDecodesReleased(std::function<void()> released) { m_released = std::move(released); }

private:
    // A picture decoded at full size, kept for the next sizes of it until m_release times out;
    // pending while a prefetch decodes it.
    struct Decode
    {
        qint64 sourceKey = 0;
        QImage image;
        std::future<QImage> pending;
    };
    const QImage &Decoded(int id, const CalendarPicture &source);
    std::map<int, Decode> m_decodes; // by picture id
    QTimer m_release;
    std::function<void()> m_released;

    struct Copy
    {
        qint64 sourceKey = 0; // CalendarPicture::Key
        QImage image;        // null when blank, or when the picture could not be decoded
        bool blank = false;  // transparent everywhere
        quint64 lastUse = 0; // m_uses when last drawn
    };
    using CopyId = std::tuple<int, int, int>; // picture id, device width, device height
    // Before a copy keep of picture id is made: drops the other copies of id made from another
    // source than sourceKey, those larger than kLargeCopyBytes, and the least recently drawn
    // beyond kSizesPerPicture less one.
    void Prune(int id, qint64 sourceKey, const CopyId &keep);
    quint64 m_uses = 0;
    // colour, then the box in 1/256 device pixels: offset in its pixel, width, height
    using StampId = std::tuple<QRgb, int, int, int, int>;
    std::map<CopyId, Copy> m_copies;
    std::map<StampId, QImage> m_stamps;
    // text, font (QFont::key), colour, alignment, device pixel ratio in 1/256, then the box as
    // for StampId
    using TextId = std::tuple<QString, QString, QRgb, int, int, int, int, int, int>;
    struct TextStamp
    {
        QPoint offset; // of the image within the box's device pixels
        QImage image;  // cut to the drawn pixels; null when none is
    };
    std::map<TextId, TextStamp> m_texts;
    std::optional<std::pair<QFont, QString>> m_fontKey; // the last font and its key

    static TextStamp Trimmed(const QImage &image);
    // Text and Drawing: what draw paints in box, stamped once per id (alignment -1 for a
    // drawing).
    void Stamped(QPainter &painter, const QRectF &box, const QString &text, int alignment,
                 const QFont &font, QRgb colour,
                 const std::function<void(QPainter &, const QRectF &)> &draw);
};

// Fills the ellipse inscribed in box (logical pixels) with colour as the painter draws it
// itself, without the cache: what the cache's stamps reproduce.
void DrawEllipse(QPainter &painter, const QRectF &box, QRgb colour);
