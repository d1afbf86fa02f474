#pragma once

#include "calendar/calendardrawing.h"
#include "calendar/calendarpictures.h"
#include "calendar/calendarviewstate.h"
#include "calendar/monthreminders.h"
#include "calendar/paintcache.h"

#include <QImage>
#include <QPoint>

#include <vector>

// The two process-wide composition phases.
struct CompositionPhases
{
    bool backgroundPhase = true;  // skin picture A (true) or B for the next expanded composition
    bool expandIconPhase = false; // expand icon 134 (true) or 151 for the next collapsed one
    friend bool operator==(const CompositionPhases &, const CompositionPhases &) = default;
};

// What a composition takes besides the view state, the reminders and the pictures.
struct CompositionContext
{
    CalendarDate today;        // local date now
    QPoint cursor{-1, -1};     // client coordinates
    qreal devicePixelRatio = 1.0;
    // The Chinese calendar of the displayed month while it is shown; none while it is not.
    const MonthAlmanac *almanac = nullptr;
    friend bool operator==(const CompositionContext &, const CompositionContext &) = default;
};

// Everything a composition draws from, and nothing else: the image is a function of these.
// Whatever keeps images for inputs (CompositionCache) tells inputs apart by these members, so a
// member added here is one more thing it must compare.
struct CompositionInput
{
    const CalendarViewState &state;
    CompositionPhases phases; // as they stand before the composition flips them
    // What the calendar shows of the reminder list, for the state's month and the context's
    // today (worked out by the caller).
    const MonthReminders &reminders;
    const CalendarPictures &pictures;
    CompositionContext context;
};

// The calendar image of the input's view (the push is the window's business), drawn afresh.
//
// The image is ARGB32 premultiplied, CompositionTarget's size times the device pixel ratio
// (taken as 1 when it is not above 0), carrying that ratio, fully transparent where nothing is
// drawn (a null image when the target is empty, as for a window too small to hold a unit).
// Normal view: the move icon; while expanded the skin picture of the background phase over the
// whole image, the collapse and resize icons, then the weekday header, day grid, title band and
// bottom lines; while collapsed only the expand icon of its phase. Full view: opaque white,
// then the weekday header, day grid and title band. With the context's almanac the cells' lunar
// labels and holiday badges go over the day grid and the lunar year beside the title
// (almanacdrawing.h). Drawing is antialiased, with smooth picture scaling; pictures, discs and
// short texts go through cache when there is one (PaintCache), which changes no pixel from one
// composition to the next.
QImage ComposeCalendar(const CompositionInput &input, PaintCache *cache);

// ComposeCalendar in steps, for a caller that keeps images and draws into their buffers.
//
// Makes image the blank canvas of input's composition (format, size, ratio and resolution as
// ComposeCalendar's image). Returns true when it kept image's buffer, with its pixels, because
// it had the size and ratio and nothing else shared it; false when the buffer is new, its pixels
// undefined.
bool PrepareCanvas(QImage &image, const CompositionInput &input);
// Draws the whole image but its bottom lines onto a prepared canvas, whatever it held.
void DrawAllButLines(QImage &canvas, const CompositionInput &input, PaintCache *cache);
// Whether the input's view shows bottom lines (the expanded normal view), drawn last of all.
bool HasBottomLines(const CalendarViewState &state);
// Draws the bottom lines over what canvas holds. Over DrawAllButLines's pixels it completes the
// image ComposeCalendar draws; lines without a reminder draw nothing.
void DrawBottomLines(QImage &canvas, const CompositionInput &input, PaintCache *cache);

// Flips the phases as a composition of state does: the background phase after an expanded
// normal composition unless state.resizing, the expand icon phase after a collapsed one.
void AdvancePhases(CompositionPhases &phases, const CalendarViewState &state);

// The pictures (ids of CalendarPictures::Get) a composition of state with phases draws, the
// slowest to decode first.
std::vector<int> PicturesDrawn(const CalendarViewState &state, const CompositionPhases &phases);
