#include "calendar/remindertext.h"

namespace {

// A title or text of several lines on one line: each line break (CR LF, LF, CR, or Unicode's
// line and paragraph separators) becomes a space, as the lines and the cells have room for one
// line only.
QString OneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows stands for both
        const bool lineBreak = c == u'\r' || c == u'\n' || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator;
        line += lineBreak ? QChar(u' ') : c;
    }
    return line;
}

// The title, "--" and the text when that is not empty, then CR LF.
QString Body(const PlanItem &plan)
{
    QString body = OneLine(plan.Title);
    if (!plan.ReminderText.isEmpty())
        body += QStringLiteral("--") + OneLine(plan.ReminderText);
    return body + QStringLiteral("\r\n");
}

QString LinePrefix(int number, bool rotating)
{
    return (rotating ? QStringLiteral("%1.  ") : QStringLiteral("%1. ")).arg(number);
}

QString CellPrefix(int number)
{
    return QString::number(number) + QLatin1Char('.');
}

} // namespace

QString ListingText::Joined() const
{
    return mark ? prefix + QString::fromUtf16(kRepeatMark) + body : prefix + body;
}

ListingText ReminderLine(const ShownReminder &shown, int number, bool rotating)
{
    return {LinePrefix(number, rotating), shown.Repeats(), Body(shown.plan)};
}

ListingText CellListing(const ShownReminder &shown, int number)
{
    return {CellPrefix(number), shown.Repeats(), Body(shown.plan)};
}

QString ReminderLineText(const PlanItem &plan, int number, bool rotating)
{
    return LinePrefix(number, rotating) + Body(plan);
}

QString ReminderLineText(const ShownReminder &shown, int number, bool rotating)
{
    return ReminderLine(shown, number, rotating).Joined();
}

QString CellListingText(const PlanItem &plan, int number)
{
    return CellPrefix(number) + Body(plan);
}

QString CellListingText(const ShownReminder &shown, int number)
{
    return CellListing(shown, number).Joined();
}

std::optional<std::size_t> ReminderLineItem(int line, std::size_t count, quint32 rotation)
{
    if (line < 0 || line > 2 || std::size_t(line) >= count)
        return std::nullopt;
    if (count <= 3)
        return std::size_t(line);
    return std::size_t(quint32(rotation + quint32(line)) % count);
}
