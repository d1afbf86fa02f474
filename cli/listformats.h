#pragma once

#include "browser/querysearch.h"
#include "store/plansnapshot.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The forms `quandel list` writes what a search found in: aligned columns for people, tab- and
// comma-separated fields for scripts, JSON, and more as the exchange gains formats.

// What the list writes: the search's reminders as the query dialog lists them (SearchPlans), and
// the loaded list they were found in, for what a format needs beyond the row (the warnings, the
// series of the repeating ones).
struct ListedPlans
{
    std::vector<FoundPlan> found;
    std::shared_ptr<const PlanSnapshot> snapshot;
};

// The columns a terminal gives a text, as wcwidth counts them: two for the East Asian wide and
// fullwidth characters (CJK ideographs, kana, Hangul, fullwidth forms, the emoji blocks), none
// for combining marks and format characters (zero-width joiner, byte-order mark), one for the
// others. The ranges follow Markus Kuhn's public-domain wcwidth (Unicode's EastAsianWidth W and
// F), with the emoji that Unicode 9 made wide.
int DisplayWidth(const QString &text);

// A list form: its name for --format and its writer, which gives the bytes of standard output
// (UTF-8). A writer that is null names a form written from the store itself (ics).
using ListWriter = QByteArray (*)(const ListedPlans &plans, bool chinese);
struct ListFormat
{
    const char *name;
    ListWriter write;
};

// "text", "tsv", "json" and "ics", in the order the help names them.
//   text  a header line and a line per reminder, the columns ID, begin, end, whole day,
//         reminding, title, repeat and content padded to their widest (DisplayWidth), two
//         blanks between; the headings and the words in the user's language; a line break
//         inside a text shown as "↵" and tabs and other control characters as blanks; nothing
//         at all for no reminder
//   tsv   a header line of field names, then a line per reminder: id, title, content, begin,
//         end (as listed: a repeating reminder found by a range at its occurrence there),
//         wholeDay and reminding (1 or 0), repeat (the rule in words), warnMinutes, firstBegin
//         and firstEnd (the reminder's own row); in the fields "\" is written "\\", a tab "\t",
//         a line feed "\n" and a carriage return "\r", so a field never spans lines
//   json  an array of objects with the same names (id and warnMinutes numbers, wholeDay and
//         reminding true or false, the content's line breaks as "\n"), escaped as JSON wants
//   ics   an iCalendar file (exchange/icsexport.h) of the reminders whole, as an export writes
//         it; its writer is null here because it needs the store (the reminders' UIDs are
//         given and kept there): the list command writes it
const std::vector<ListFormat> &ListFormats();
// The form of a name; nothing for a name no form has.
std::optional<ListFormat> ListFormatNamed(const QString &name);
