#pragma once

#include "calendar/calendarcomposer.h"
#include "calendar/calendarpictures.h"
#include "calendar/calendarviewstate.h"
#include "calendar/monthreminders.h"
#include "calendar/paintcache.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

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

// The reminders' part of a composition's key: what tells two values of the input's reminders
// apart (MonthReminders::Identity: the snapshot of the list, the day and the month). The
// snapshot holds the repeating reminders' series and the stopped occurrences beside the rows, so
// a new rule or a stopped occurrence is a new snapshot as a changed row is; a series' occurrences
// depend on nothing else the calendar shows but the month's days and today. The key reads
// nothing else of them but how many reminders today has, occurrences included, which decides
// what a rotation of the bottom lines shows.
struct RemindersKey
{
    MonthReminders::Identity identity;

    static RemindersKey Of(const MonthReminders &reminders) { return {reminders.GetIdentity()}; }
    friend bool operator==(const RemindersKey &, const RemindersKey &) = default;
};

// A view state compared member by member, every one of them.
struct ViewStateKey
{
    CalendarViewState state;
    friend bool operator==(const ViewStateKey &a, const ViewStateKey &b);
};

// The key of a composition: a copy of its input (CompositionInput) with what does not show in
// the image set to its initial value, so that inputs of one key compose one image. Every member
// of the input counts: a member added to the view state, the phases or the context is part of
// the key until Of says that it does not show; one added to the input itself or to the pictures
// does not build until Of holds it.
//
// What does not show: the window's position and stored size (the image follows the unit sizes),
// the resize drag and its anchor, the full view's size in the normal view; the cursor but for
// the hover targets it is on; the line rotation beyond what the lines show (nothing with three
// reminders today or fewer); the phases where they pick no picture or pick one of two with the
// same pixels; in the full view the expanded flag, the phases, the rotation and the lines'
// hover; in the collapsed view everything but the view flags, the unit sizes, the regions, the
// pictures, the expand icon's phase and the device pixel ratio.
struct CompositionKey
{
    ViewStateKey view;
    CompositionPhases phases;
    RemindersKey reminders;
    // CalendarPicture::Key of the skin pair and of kCalendarPictures, in order.
    std::array<qint64, 2 + std::size(kCalendarPictures)> pictures{};
    CompositionContext context; // the cursor at its initial value
    // The month the context's almanac is of: an almanac changed in place for the same month
    // goes unseen.
    quint16 almanacYear = 0;
    int almanacMonth = 0;
    // The hover targets under the cursor.
    bool hoverToday = false;
    std::array<bool, 3> hoverLines{};

    // skinsLookAlike: whether the input's two skin pictures have the same pixels; read only
    // for the expanded normal view.
    static CompositionKey Of(const CompositionInput &input, bool skinsLookAlike);
    friend bool operator==(const CompositionKey &, const CompositionKey &) = default;
};

// Composes the calendar image (ComposeCalendar) and keeps what compositions draw again and
// again: the last two images by their key (CompositionKey), the pictures and discs rendered
// (PaintCache), and for the expanded normal view with reminders today a base without the bottom
// lines, so that a tick that only rotates the lines draws three lines over an image that held
// the same base (only the lines' band is restored from the base); with none today it holds no
// base. None of this changes a pixel: the image returned is always the one ComposeCalendar
// draws for the same input through a paint cache.
//
// When the key matches one of the two images, that image is returned as it is;
// LastWasUnchanged() tells whether it is the very image the previous call returned, so the
// caller may skip pushing it. The reference stays valid until the next call; copy the QImage
// (shallow) to keep it. LastChange tells what the returned image changed against the one
// returned before: only the bottom lines' rectangle for a line rotation or a line hover, the
// today button for its hover, the collapse toggle for the expand icon's phase, and anywhere for
// everything else.
class CompositionCache
{
public:
    // The image of the view state, the reminders of the displayed month (month, worked out by
    // the caller for the state's month and the context's today), the pictures and the context.
    // Each call flips the phases as a composition does, whether or not it draws
    // (AdvancePhases). Nothing of the view state changes.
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
        m_paint.SetDecodesReleased(std::move(released));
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
    struct Slot
    {
        std::optional<CompositionKey> key;
        QImage image;
        quint64 used = 0; // when it was last returned, counted in compositions
    };

    bool SkinsLookAlike(const CalendarPictures &pictures);
    // Draws the image of input, of key, into target, which held the image of held.
    void Draw(Slot &target, const std::optional<CompositionKey> &held,
              const CompositionInput &input, const CompositionKey &key);
    // Where the images of keys a and b differ, in logical pixels, when they differ only in what
    // a hover or a tick changes; nothing otherwise.
    static std::optional<QRegion> ChangedRegion(const CompositionKey &a, const CompositionKey &b);

    // Whether before and after have the same fully transparent pixels in region, remembered by
    // the images' cache keys (which change with every change of their pixels): images held come
    // back in turn, and comparing their pixels each time costs more than drawing them.
    bool SameFootprint(const QImage &before, const QImage &after, const QRegion &region);

    struct FootprintAnswer
    {
        qint64 before = 0;
        qint64 after = 0;
        QRegion region;
        bool same = false;
    };

    // Two: the window's pixels are held twice at most beside the base. (Four would let a tick
    // that rotates four of today's reminders come back to images drawn already, for two more
    // window-sized images.)
    std::array<Slot, 2> m_slots;
    std::array<FootprintAnswer, 4> m_footprints;
    int m_nextFootprint = 0;
    quint64 m_uses = 0;
    int m_last = -1;
    bool m_unchanged = false;
    CompositionChange m_change;
    Slot m_base; // the expanded normal view without its bottom lines
    PaintCache m_paint;
    std::optional<std::pair<qint64, qint64>> m_lookAlikeKeys; // the skin pair m_lookAlike is of
    bool m_lookAlike = false;
};
