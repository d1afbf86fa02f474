#pragma once

#include "calendar/calendardrawing.h"
#include "calendar/calendarpictures.h"
#include "calendar/calendarviewstate.h"
#include "calendar/monthreminders.h"
#include "calendar/paintcache.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>

#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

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
    // The Chinese calendar of the displayed month while it is shown; none while it is not.
    const MonthAlmanac *almanac = nullptr;
};

// How the image of a composition differs from the one the call before it returned.
struct CompositionChange
{
    // QImage::cacheKey of the image compared against; 0 when there was none.
    qint64 against = 0;
    // Where the two images may differ, in logical pixels of the image: empty when they are the
    // same, nothing for "anywhere" (the first composition, another size, view, month, skin...).
    // Outside it they are equal pixel for pixel.
    std::optional<QRegion> changed;
    // Whether a pixel may have become fully transparent or stopped being so. False only where
    // the two were compared inside the changed region and found to cover the same pixels.
    bool footprintMayChange = true;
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
// header, day grid and title band. With the context's almanac the cells' lunar labels and
// holiday badges go over the day grid and the lunar year beside the title (almanacdrawing.h).
// Drawing is antialiased, with smooth picture scaling.
//
// Each call flips the phases as a composition does, whether or not it draws: the background
// phase after an expanded normal composition unless state.resizing, the expand icon phase after
// a collapsed one. Nothing of the view state changes.
//
// Caching contract. The composer keeps the last two images with a key of everything they show:
// the drawn view state fields (view flags, displayed and selected date, unit and font sizes,
// image size, regions), which skin picture and expand icon the phases pick (two skin pictures
// with the same pixels count as one), the identity of every picture (CalendarPicture::Key),
// today's date, which hover targets hold the cursor, the line rotation as far as it changes what the
// lines show, the device pixel ratio, the reminders by their identity (the list's version,
// with its address and size as a safety net, the day and the month) and the almanac by its
// address and the month it is of (an almanac changed in place for the same month needs
// ForgetImages). When the key matches one
// of the two, that image is returned as it is; LastWasUnchanged() tells whether it is the very
// image the previous call returned, so the caller may skip pushing it. The image returned is
// always the one a fresh composition would draw. The reference stays valid until the next call;
// copy the QImage (shallow) to keep it.
//
// LastChange tells what the returned image changed against the one returned before: only the
// bottom lines' rectangle for a line rotation or a line hover, the today button for its hover,
// the collapse toggle for the expand icon's phase, and anywhere for everything else.
//
// Inside, the expanded normal view with reminders today is kept as a base without its bottom
// lines, so that a tick that only rotates the lines draws three lines over an image that held
// the same base (only the lines' band is restored from the base); with none today it holds no
// base. The pictures and discs are kept rendered (PaintCache). None of this changes a pixel.
class CalendarComposer
{
public:
    const QImage &Compose(const CalendarViewState &state, CompositionPhases &phases,
                          const MonthReminders &month, const CalendarPictures &pictures,
                          const CompositionContext &context);

    // Starts decoding the pictures a composition of state with phases draws (PaintCache::
    // Prefetch), so that the first composition of a view, called after other work, finds them
    // decoded or nearly so.
    void Prefetch(const CalendarViewState &state, const CompositionPhases &phases,
                  const CalendarPictures &pictures);

    // Called each time the pictures decoded for drawing have been let go (PaintCache::
    // SetDecodesReleased).
    void SetDecodesReleased(std::function<void()> released)
    {
        m_cache.SetDecodesReleased(std::move(released));
    }

    // True when the last Compose returned the same image as the one before it.
    bool LastWasUnchanged() const { return m_unchanged; }
    // What the last Compose's image changed against the image returned before it.
    const CompositionChange &LastChange() const { return m_change; }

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
        // the skin or expand icon the phases pick (CalendarPicture::Key), 0 for none
        qint64 backdrop = 0;
        // The skin pair and kCalendarPictures, in order.
        std::array<qint64, 2 + std::size(kCalendarPictures)> pictureKeys{};
        CalendarDate today;
        bool hoverToday = false;
        // What only the bottom lines show; cleared in the base's key.
        std::array<bool, 3> hoverLines{};
        quint32 rotation = 0;
        MonthReminders::Identity reminders;
        const MonthAlmanac *almanac = nullptr;
        quint16 almanacYear = 0;
        int almanacMonth = 0;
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
    // Where the images of keys a and b differ, in logical pixels, when they differ only in what
    // a hover or a tick changes; nothing otherwise.
    static std::optional<QRegion> ChangedRegion(const Key &a, const Key &b);
    // Everything of the view but the bottom lines.
    void DrawBase(QImage &image, const CalendarViewState &state, const CompositionPhases &phases,
                  const MonthReminders &month, const CalendarPictures &pictures,
                  const CompositionContext &context);

    std::array<Slot, 2> m_slots;
    int m_last = -1;
    bool m_unchanged = false;
    CompositionChange m_change;
    Slot m_base; // the expanded normal view without its bottom lines
    PaintCache m_cache;
    std::optional<std::pair<qint64, qint64>> m_lookAlikeKeys; // the skin pair m_lookAlike is of
    bool m_lookAlike = false;
};
