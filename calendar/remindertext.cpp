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

// The title, "--" and the text when that is not empty, then CR LF, after prefix.
QString Listing(QString prefix, const PlanItem &plan, bool repeating)
{
    if (repeating)
        prefix += QStringView(kRepeatMark);
    prefix += OneLine(plan.Title);
    if (!plan.ReminderText.isEmpty())
        prefix += QStringLiteral("--") + OneLine(plan.ReminderText);
    return prefix + QStringLiteral("\r\n");
}

QString LinePrefix(int number, bool rotating)
{
    return (rotating ? QStringLiteral("%1.  ") : QStringLiteral("%1. ")).arg(number);
}

} // namespace

QString ReminderLineText(const PlanItem &plan, int number, bool rotating)
{
    return Listing(LinePrefix(number, rotating), plan, false);
}

QString ReminderLineText(const ShownReminder &shown, int number, bool rotating)
{
    return Listing(LinePrefix(number, rotating), shown.plan, shown.Repeats());
}

QString CellListingText(const PlanItem &plan, int number)
{
    return Listing(QString::number(number) + QLatin1Char('.'), plan, false);
}

QString CellListingText(const ShownReminder &shown, int number)
{
    return Listing(QString::number(number) + QLatin1Char('.'), shown.plan, shown.Repeats());
}

std::optional<std::size_t> ReminderLineItem(int line, std::size_t count, quint32 rotation)
{
    if (line < 0 || line > 2 || std::size_t(line) >= count)
        return std::nullopt;
    if (count <= 3)
        return std::size_t(line);
    return std::size_t(quint32(rotation + quint32(line)) % count);
}
