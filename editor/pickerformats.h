#pragma once

#include <QString>

// Display formats of the editor's date and time pickers, made from the user's locale formats
// (QLocale format strings: runs of letters are fields, text between single quotes is literal).

// The format without its weekday field (ddd or dddd) and the blanks, commas or brackets that
// join it to the rest: "dddd, d MMMM yyyy" gives "d MMMM yyyy", "yyyy年M月d日dddd" gives
// "yyyy年M月d日". A format without a weekday comes back unchanged.
QString DateFormatWithoutWeekday(const QString &format);

// The format without its time-zone field (t) and what joins it: "HH:mm:ss t" gives "HH:mm:ss",
// "t HH:mm:ss" gives "HH:mm:ss". When the result shows no seconds, "HH:mm:ss": the pickers must
// be able to show 23:59:59.
QString TimeFormatWithoutZone(const QString &format);
