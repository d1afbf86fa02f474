#pragma once

#include "calendar/shownreminder.h"
#include "store/planitem.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <optional>

// The texts the calendar shows of a reminder, and which reminder a bottom line shows. Both
// texts are one line: each line break inside the title or the text (CR LF, LF, CR, U+2028,
// U+2029) reads as a space; only the closing CR LF ends the line.

// The mark before the title of a repeating reminder's occurrence in the bottom lines and the
// full view's cells, which tells it from a one-off (the title of a one-off has none): U+21BB,
// the clockwise open circle arrow. The texts hold it as that character; the calendar draws it
// as a glyph of its own in its place (the fonts' arrows are drawn at the height of small
// letters, too small beside Chinese characters).
inline constexpr char16_t kRepeatMark[] = u"\u21BB";

// A listing in its parts: the prefix, the place of the mark, the title with the text.
struct ListingText
{
    QString prefix;    // "%d. ", "%d.  " or "%d."
    bool mark = false; // a repeating reminder's occurrence: kRepeatMark follows the prefix
    QString body;      // the title, "--" and the text when that is not empty, CR LF
    QString Joined() const;
};
// The parts of ReminderLineText and CellListingText.
ListingText ReminderLine(const ShownReminder &shown, int number, bool rotating);
ListingText CellListing(const ShownReminder &shown, int number);

// The text of a bottom reminder line: the prefix "%d. " from number (or "%d.  ", two blanks,
// while the lines rotate), the title, "--" and the text when that is not empty, then CR LF.
// A shown occurrence of a repeating reminder has kRepeatMark between the prefix and the title.
QString ReminderLineText(const PlanItem &plan, int number, bool rotating);
QString ReminderLineText(const ShownReminder &shown, int number, bool rotating);
// The text of a reminder listed in a full-view cell: "%d" from number, ".", the title, "--" and
// the text when that is not empty, then CR LF; kRepeatMark before the title of an occurrence.
QString CellListingText(const PlanItem &plan, int number);
QString CellListingText(const ShownReminder &shown, int number);
// Which of today's count reminders bottom line 0..2 shows, as an index into them: the line
// itself up to three reminders, (rotation + line) mod count beyond, the sum wrapping as a 32-bit
// counter does; nothing for a line that stays empty (line >= count) or is not one of the three.
// The drawing of the lines and the clicks on them both follow it, so a click opens what the
// line shows.
std::optional<std::size_t> ReminderLineItem(int line, std::size_t count, quint32 rotation);
