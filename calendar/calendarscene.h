#pragma once

#include "calendar/calendarpictures.h"
#include "calendar/monthreminders.h"
#include "calendar/paintcache.h"
#include "store/calendardate.h"

#include <QPoint>

// Declared only: the Chinese calendar (almanac/) stands on the scene and draws over the image.
struct MonthAlmanac;

// What the drawing operations of the calendar image read besides the view state: the calendar's
// own (calendardrawing.h) and the Chinese calendar's over them (almanac/almanacdrawing.h).
struct CalendarScene
{
    const CalendarPictures *pictures = nullptr; // none: no picture is drawn
    PaintCache *cache = nullptr;                // none: everything is drawn directly
    // The reminders shown; none, or a value for another month than the state's displayed one,
    // shows none in the grid (the bottom lines show its today's reminders all the same).
    const MonthReminders *month = nullptr;
    CalendarDate today;  // local date at drawing time
    QPoint cursor;       // client coordinates; outside the window when it is elsewhere
    // The Chinese calendar of the displayed month while it is shown (almanac/almanac.h); none, or
    // a value for another month, shows none of it and leaves every pixel as without it.
    const MonthAlmanac *almanac = nullptr;
};
