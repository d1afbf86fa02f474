#include "platform/listedtext.h"

namespace {

constexpr QChar kEllipsis = u'…';
constexpr QChar kOpenQuote = u'“';
constexpr QChar kCloseQuote = u'”';

bool IsBlankBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\u0085'
        || c == u'\u2028' || c == u'\u2029';
}

bool IsHidden(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069);
}

QString OneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // CR LF is one break: the LF makes its blank
        if (IsBlankBreak(c))
            line += u' ';
        else if (IsHidden(c))
            line += QChar::ReplacementCharacter;
        else
            line += QChar(c);
    }
    return line;
}

// The start of text cut to about count code units, not inside a surrogate pair.
qsizetype HeadEnd(const QString &text, qsizetype count)
{
    if (count > 0 && count < text.size() && text[count - 1].isHighSurrogate())
        --count;
    return count;
}

qsizetype TailStart(const QString &text, qsizetype count)
{
    qsizetype start = text.size() - count;
    if (start > 0 && start < text.size() && text[start].isLowSurrogate())
        ++start;
    return start;
}

QString Shortened(const QString &line, qsizetype maxChars)
{
    if (line.size() <= maxChars)
        return line;
    if (maxChars <= 1)
        return QString(kEllipsis);
    // Two thirds from the start, the rest from the end.
    const qsizetype kept = maxChars - 1;
    const qsizetype head = HeadEnd(line, kept * 2 / 3);
    const qsizetype tail = TailStart(line, kept - kept * 2 / 3);
    return line.first(head) + kEllipsis + line.sliced(tail);
}

} // namespace

QString ListedText(const QString &text, qsizetype maxChars)
{
    return Shortened(OneLine(text), maxChars);
}

QString ListedLine(const QString &line, qsizetype maxChars)
{
    const QString whole = OneLine(line);
    QString listed;
    qsizetype from = 0;
    while (from < whole.size()) {
        const qsizetype open = whole.indexOf(kOpenQuote, from);
        if (open < 0) {
            listed += QStringView(whole).sliced(from);
            break;
        }
        listed += QStringView(whole).sliced(from, open + 1 - from);
        const qsizetype close = whole.indexOf(kCloseQuote, open + 1);
        const qsizetype end = close < 0 ? whole.size() : close;
        listed += Shortened(whole.sliced(open + 1, end - open - 1), maxChars);
        if (close < 0)
            break;
        listed += kCloseQuote;
        from = close + 1;
    }
    return listed;
}
