#pragma once

#include "calendar/calendarviewstate.h"
#include "calendar/dategrid.h"
#include "calendar/monthreminders.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class QPainter;

// The drawing of the calendar image: the pictures, the seven content operations and the
// composer that puts them together (and knows when nothing it would draw has changed). These
// live together because the composer's cache keys follow exactly what the operations draw.
//
// Coordinates are logical pixels of the layout (CalendarViewState's regions and unit sizes);
// the image carries the device pixel ratio, so on a screen with ratio 2 the same layout is drawn
// at twice the resolution. Fonts are "Arial" (Liberation Sans through fontconfig, CJK glyphs
// from the fallback font) with sizes in points at 96 logical dots per inch, so a size of S
// points is 4S/3 logical pixels high, whatever the screen.

// PNG ids of the pictures the calendar draws.
inline constexpr int kPngMoveIcon = 132;       // drag handle
inline constexpr int kPngCollapseIcon = 133;   // collapse toggle while expanded
inline constexpr int kPngExpandIconA = 134;    // collapse toggle while collapsed, phase true
inline constexpr int kPngPrevMonthIcon = 135;
inline constexpr int kPngPrevYearIcon = 136;
inline constexpr int kPngNextYearIcon = 137;
inline constexpr int kPngNextMonthIcon = 138;
inline constexpr int kPngTitleBackground = 140;
inline constexpr int kPngFullViewIcon = 146;
inline constexpr int kPngRestoreIcon = 147;
inline constexpr int kPngExpandIconB = 151;    // collapse toggle while collapsed, phase false
inline constexpr int kPngResizeIcon = 154;
inline constexpr int kPngOverlay = 155;        // today button and each shown reminder line

// The pictures of the calendar. A null QImage, or an id without an entry, is an absent picture:
// it is not drawn and the rest of the image is composed as usual.
struct CalendarPictures
{
    // Pseudo ids of the two skin pictures for Get.
    static constexpr int kSkinA = -1;
    static constexpr int kSkinB = -2;

    QImage skinA;
    QImage skinB;
    std::map<int, QImage> png; // by PNG id

    const QImage &Get(int id) const;
};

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

// What the drawing operations read besides the view state.
struct CalendarScene
{
    const CalendarPictures *pictures = nullptr; // none: no picture is drawn
    PaintCache *cache = nullptr;                // none: everything is drawn directly
    // The reminders shown; none, or a value for another month than the state's displayed one,
    // shows none in the grid (the bottom lines show its today's reminders all the same).
    const MonthReminders *month = nullptr;
    CalendarDate today;  // local date at drawing time
    QPoint cursor;       // client coordinates; outside the window when it is elsewhere
};

// The size of "12" in bold "Arial" of pixelSize pixels (0 by 0 for 0 or less): the measure
// FitDayFontSize fits into the day font box.
QSizeF MeasureDayDigits(int pixelSize);

// The content drawing operations, each on a painter whose device is the calendar image
// (transparent or with whatever was drawn before) and in the order the composer calls them.
// Text that would have a size of 0 points or less is not drawn.

// The seven weekday names on white discs, bold S, antialiased.
void DrawNormalHeader(QPainter &painter, const CalendarViewState &state,
                      const CalendarScene &scene);
// The 42 day cells: white disc, today's orange disc, the selection disc, the day number (grey
// outside the month, red on weekends, black otherwise) and up to three reminder dots.
void DrawNormalGrid(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
// Year and month buttons, the title " %d年%d月", the today button with "今天" (underlined
// while the cursor is on it), the full-view button. Text without antialiasing.
void DrawNormalTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
// Up to three of the scene's today's reminders in the bottom lines (ReminderLineItem, rotating
// by state.lineRotation beyond three), each line underlined while the cursor is on it and
// covered by the overlay picture. Text without antialiasing.
void DrawReminderLines(QPainter &painter, const CalendarViewState &state,
                       const CalendarScene &scene);
// The seven weekday names in outlined cells, bold S, red.
void DrawFullHeader(QPainter &painter, const CalendarViewState &state);
// The 42 cells: white fill and outline, the selection rectangle, today's light orange disc, the
// day number at the top left and up to three reminders by title, then "..." when there are
// more.
void DrawFullGrid(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);
// Year and month buttons, the title in 3S, "今天" in 3S (underlined under the cursor), the
// restore button.
void DrawFullTitle(QPainter &painter, const CalendarViewState &state, const CalendarScene &scene);

// The two process-wide composition phases.
struct CompositionPhases
{
    bool backgroundPhase = true;  // skin picture A (true) or B for the next expanded composition
    bool expandIconPhase = false; // expand icon 134 (true) or 151 for the next collapsed one
};

// What a composition takes besides the view state, the reminders and the pictures.
struct CompositionContext
{
    CalendarDate today;        // local date now
    QPoint cursor{-1, -1};     // client coordinates
    qreal devicePixelRatio = 1.0;
};

// Composes the calendar image of the current view (the push is the window's business) from the
// view state, the reminders of the displayed month (month, worked out by the caller for the
// state's month and the context's today), the pictures and the context.
//
// The image is ARGB32 premultiplied, CompositionTarget's size times the device pixel ratio,
// carrying that ratio, fully transparent where nothing is drawn (a null image when the target
// is empty, as for a window too small to hold a unit). Normal view: the move icon;
// while expanded the skin picture of the background phase over the whole image, the collapse
// and resize icons, then the weekday header, day grid, title band and bottom lines; while
// collapsed only the expand icon of its phase. Full view: opaque white, then the weekday
// header, day grid and title band. Drawing is antialiased, with smooth picture scaling.
//
// Each call flips the phases as a composition does, whether or not it draws: the background
// phase after an expanded normal composition unless state.resizing, the expand icon phase after
// a collapsed one. Nothing of the view state changes.
//
// Caching contract. The composer keeps the last two images with a key of everything they show:
// the drawn view state fields (view flags, displayed and selected date, unit and font sizes,
// image size, regions), which skin picture and expand icon the phases pick (two skin pictures
// with the same pixels count as one), the identity of every picture (QImage::cacheKey), today's
// date, which hover targets hold the cursor, the line rotation as far as it changes what the
// lines show, the device pixel ratio, and the reminders by their identity (the list's version,
// with its address and size as a safety net, the day and the month). When the key matches one
// of the two, that image is returned as it is; LastWasUnchanged() tells whether it is the very
// image the previous call returned, so the caller may skip pushing it. The image returned is
// always the one a fresh composition would draw. The reference stays valid until the next call;
// copy the QImage (shallow) to keep it.
//
// Inside, the expanded normal view is kept as a base without its bottom lines, so that a tick
// that only rotates the lines copies the base and draws three lines, and the pictures and discs
// are kept rendered (PaintCache). None of this changes a pixel.
class CalendarComposer
{
public:
    const QImage &Compose(const CalendarViewState &state, CompositionPhases &phases,
                          const MonthReminders &month, const CalendarPictures &pictures,
                          const CompositionContext &context);

    // True when the last Compose returned the same image as the one before it.
    bool LastWasUnchanged() const { return m_unchanged; }

    // The next composition draws everything afresh (images and base); the rendered pictures
    // stay.
    void ForgetImages();
    // As ForgetImages, and the pictures are rendered again too.
    void ForgetAll();

private:
    struct Key
    {
        bool fullView = false;
        bool expanded = false;
        quint16 year = 0, month = 0, day = 0;
        int unitWidth = 0, unitHeight = 0, fontSize = 0;
        QSize size;
        std::array<RegionRect, 14> regions{};
        qint64 backdrop = 0; // the skin or expand icon the phases pick (cacheKey), 0 for none
        std::array<qint64, 16> pictureKeys{};
        CalendarDate today;
        bool hoverToday = false;
        // What only the bottom lines show; cleared in the base's key.
        std::array<bool, 3> hoverLines{};
        quint32 rotation = 0;
        MonthReminders::Identity reminders;
        qreal devicePixelRatio = 1.0;
        friend bool operator==(const Key &, const Key &) = default;
    };
    struct Slot
    {
        std::optional<Key> key;
        QImage image;
    };

    Key MakeKey(const CalendarViewState &state, const CompositionPhases &phases,
                const MonthReminders &month, const CalendarPictures &pictures,
                const CompositionContext &context);
    bool SkinsLookAlike(const CalendarPictures &pictures);
    CalendarScene Scene(const MonthReminders &month, const CalendarPictures &pictures,
                        const CompositionContext &context);
    // Everything of the view but the bottom lines.
    void DrawBase(QImage &image, const CalendarViewState &state, const CompositionPhases &phases,
                  const MonthReminders &month, const CalendarPictures &pictures,
                  const CompositionContext &context);

    std::array<Slot, 2> m_slots;
    int m_last = -1;
    bool m_unchanged = false;
    Slot m_base; // the expanded normal view without its bottom lines
    PaintCache m_cache;
    std::optional<std::pair<qint64, qint64>> m_lookAlikeKeys; // the skin pair m_lookAlike is of
    bool m_lookAlike = false;
};
