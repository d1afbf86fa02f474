#pragma once

#include <QString>

// Texts from outside (paths, titles, what a file holds) as a message lists them: each on one
// line and short enough that a list of them stays readable, whatever the file held.

// The longest text ListedText gives, in UTF-16 code units.
constexpr qsizetype kListedChars = 60;

// text on one line: every line break (CR LF, LF, CR, U+0085, U+2028, U+2029), tab, vertical tab
// and form feed becomes a blank; any other control character, and the characters that reorder
// text for display (U+202A..U+202E, U+2066..U+2069), becomes U+FFFD. A result of more than
// maxChars keeps its start and its end (a path keeps its file name) with "…" between them,
// maxChars in all; a surrogate pair is never split.
QString ListedText(const QString &text, qsizetype maxChars = kListedChars);

// A line of a message in which the texts from outside stand between “ and ”: the whole line on
// one line as ListedText makes it, and each quoted text (up to the next ”, or to the end when
// none follows) shortened as ListedText shortens it; the program's own words around them stay
// whole.
QString ListedLine(const QString &line, qsizetype maxChars = kListedChars);
