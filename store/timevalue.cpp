#include "store/timevalue.h"

#include <QDateTime>

#include <ctime>

namespace {

bool InRange(const LocalDateTime &l)
{
    return l.year >= kFirstYear && l.year <= kLastYear && l.month >= 1 && l.month <= 12
        && l.day >= 1 && l.day <= 31 && l.hour >= 0 && l.hour <= 23 && l.minute >= 0
        && l.minute <= 59 && l.second >= 0 && l.second <= 59
        && QDate::isValid(l.year, l.month, l.day);
}

} // namespace

std::optional<TimeValue> LocalToTime(const LocalDateTime &local)
{
    if (!InRange(local))
        return std::nullopt;
    const QDate date(local.year, local.month, local.day);
    const qint64 wall =
        QDateTime(date, QTime(local.hour, local.minute, local.second), Qt::UTC).toSecsSinceEpoch();
    // The offsets in force before and after any change on this day, taken at noon of the days
    // around it (in zones that change at midnight the day's own 00:00 may be skipped). Qt 6.4
    // leaves the choice in a repeated hour to the C library and gives an invalid QDateTime in a
    // skipped one, so both cases are decided here.
    const qint64 before =
        QDateTime(date.addDays(-1), QTime(12, 0), Qt::LocalTime).offsetFromUtc();
    const qint64 after = QDateTime(date.addDays(1), QTime(12, 0), Qt::LocalTime).offsetFromUtc();
    std::optional<TimeValue> first;
    for (const qint64 offset : {before, after}) {
        const TimeValue candidate = wall - offset;
        if (TimeToLocal(candidate) == local && (!first || candidate < *first))
            first = candidate;
    }
    // Neither offset reads back as this wall-clock time: it lies in a skipped hour.
    return first ? *first : wall - before;
}

LocalDateTime TimeToLocal(TimeValue time)
{
    const QDateTime dt = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

TimeValue CurrentTime()
{
    return static_cast<TimeValue>(std::time(nullptr));
}

QString FormatLocal(const LocalDateTime &l)
{
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(l.year, 4, 10, QLatin1Char('0'))
        .arg(l.month, 2, 10, QLatin1Char('0'))
        .arg(l.day, 2, 10, QLatin1Char('0'))
        .arg(l.hour, 2, 10, QLatin1Char('0'))
        .arg(l.minute, 2, 10, QLatin1Char('0'))
        .arg(l.second, 2, 10, QLatin1Char('0'));
}

QString FormatTime(TimeValue time)
{
    return FormatLocal(TimeToLocal(time));
}

std::optional<LocalDateTime> ParseSixNumbers(const QString &text)
{
    int numbers[6] = {};
    const char16_t separators[5] = {u'-', u'-', u' ', u':', u':'};
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    for (int k = 0; k < 6; ++k) {
        if (k > 0) {
            // A blank in the format matches any run of white space, even none.
            if (separators[k - 1] == u' ') {
                skipBlanks();
            } else {
                if (i >= n || text[i] != QChar(separators[k - 1]))
                    return std::nullopt;
                ++i;
            }
        }
        skipBlanks();
        bool negative = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        const qsizetype start = i;
        qint64 value = 0;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            value = std::min<qint64>(value * 10 + (text[i].unicode() - u'0'), 1'000'000'000);
            ++i;
        }
        if (i == start)
            return std::nullopt;
        numbers[k] = static_cast<int>(negative ? -value : value);
    }
    return LocalDateTime{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
}

bool IsStoredDateTimeText(const QString &text)
{
    if (text.size() != 19)
        return false;
    const auto parsed = ParseSixNumbers(text);
    return parsed && InRange(*parsed) && FormatLocal(*parsed) == text;
}
