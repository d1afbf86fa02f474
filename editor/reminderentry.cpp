#include "editor/reminderentry.h"

#include <QDate>

#include <algorithm>
#include <tuple>

namespace {

auto DateKey(const LocalDateTime &l)
{
    return std::tuple(l.year, l.month, l.day);
}

QString RangeText()
{
    return QStringLiteral("%1 至 %2").arg(FormatTime(0), FormatLocal({kLastYear, 12, 31, 23, 59, 59}));
}

} // namespace

bool IsRefusedTypedChar(QChar c)
{
    return c == u'"' || c == u'|';
}

bool HasRefusedTypedChar(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), IsRefusedTypedChar);
}

QString WithoutRefusedTypedChars(QString text)
{
    text.removeIf(IsRefusedTypedChar);
    return text;
}

QString StoredContent(const QString &shown)
{
    QString stored = shown;
    stored.replace(u'\n', QStringLiteral("\r\n"));
    return stored;
}

qsizetype StoredLength(QStringView shown)
{
    return shown.size() + shown.count(u'\n');
}

LimitedEdit LimitEdit(const QString &before, const QString &after, int limit)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0; // [0, shorter - head]
    while (tail < shorter - head
           && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;

    LimitedEdit edit;
    edit.start = head;
    edit.inserted = after.size() - head - tail;
    const QStringView inserted = QStringView(after).mid(head, edit.inserted);
    // What is left of before once the replaced characters are gone, counted as stored.
    const qsizetype remaining = StoredLength(after) - StoredLength(inserted);
    const qsizetype room = std::max<qsizetype>(0, limit - remaining);
    qsizetype used = 0; // [0, room]
    while (edit.kept < edit.inserted) {
        const bool pair = inserted[edit.kept].isHighSurrogate() && edit.kept + 1 < edit.inserted;
        const qsizetype units = pair ? 2 : 1;
        const qsizetype cost = inserted[edit.kept] == u'\n' ? 2 : units;
        if (used + cost > room)
            break;
        used += cost;
        edit.kept += units;
    }
    return edit;
}

LocalDateTime EarliestEntryDay()
{
    // No zone is more than a day away from UTC, so one of these days is the first.
    QDate date(1969, 12, 30);
    for (int i = 0; i < 4; ++i, date = date.addDays(1)) {
        const LocalDateTime midnight{date.year(), date.month(), date.day(), 0, 0, 0};
        const auto time = LocalToTime(midnight);
        if (time && *time >= 0)
            return midnight;
    }
    return {1970, 1, 3, 0, 0, 0};
}

LocalDateTime LatestEntryDay()
{
    return {kLastYear, 12, 31, 0, 0, 0};
}

LocalDateTime EntryDayFor(int year, int month, int day)
{
    const LocalDateTime selected{year, month, day, 0, 0, 0};
    const LocalDateTime earliest = EarliestEntryDay();
    if (DateKey(selected) < DateKey(earliest))
        return earliest;
    const LocalDateTime latest = LatestEntryDay();
    if (DateKey(selected) > DateKey(latest))
        return latest;
    return selected;
}

std::optional<TimeValue> EntryTime(const LocalDateTime &local)
{
    const auto time = LocalToTime(local);
    if (!time || *time < 0)
        return std::nullopt;
    return time;
}

EntryCheck CheckEntry(const QString &title, const QString &content, const LocalDateTime &begin,
                      const LocalDateTime &end)
{
    const QString tooLong = QStringLiteral("请输入不多于 %1 个的字符。");
    if (title.size() > kTitleLimit)
        return {EntryFault::TitleTooLong, tooLong.arg(kTitleLimit)};
    if (content.size() > kContentLimit)
        return {EntryFault::ContentTooLong, tooLong.arg(kContentLimit)};
    if (title.isEmpty())
        return {EntryFault::EmptyTitle, QStringLiteral("提醒标题不能为空")};
    const auto beginTime = EntryTime(begin);
    if (!beginTime)
        return {EntryFault::BeginOutOfRange,
                QStringLiteral("开始时间 %1 超出了可以保存的范围（%2）。")
                    .arg(FormatLocal(begin), RangeText())};
    const auto endTime = EntryTime(end);
    if (!endTime)
        return {EntryFault::EndOutOfRange,
                QStringLiteral("结束时间 %1 超出了可以保存的范围（%2）。")
                    .arg(FormatLocal(end), RangeText())};
    if (*beginTime > *endTime)
        return {EntryFault::EndBeforeBegin, QStringLiteral("结束时间不能小于开始时间")};
    return {EntryFault::None, {}, *beginTime, *endTime};
}

QStringList QueryRowTexts(const QString &title, const QString &content, TimeValue begin,
                          TimeValue end, bool wholeDay, bool stopped)
{
    const QString yes = QStringLiteral("是"), no = QStringLiteral("否");
    return {title, content, FormatTime(begin), FormatTime(end), wholeDay ? yes : no,
            stopped ? no : yes};
}
