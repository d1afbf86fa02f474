#include "calendar/holidaytable.h"

#include "calendar/daynumber.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

std::optional<CalendarDate> ParseDate(QStringView text)
{
    // yyyy-mm-dd exactly: four, two and two ASCII digits.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    auto number = [text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    if (year < 1 || month < 0 || day < 1 || day > DaysInMonth(month, quint16(year)))
        return std::nullopt;
    return CalendarDate{quint16(year), quint16(month), quint16(day)};
}

bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The line split into its first two fields and the rest.
struct Fields
{
    QStringView date, kind, name;
};

Fields Split(QStringView line)
{
    Fields f;
    auto take = [&line]() {
        qsizetype i = 0;
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        qsizetype j = i;
        while (j < line.size() && !IsSpace(line[j]))
            ++j;
        const QStringView field = line.mid(i, j - i);
        line = line.mid(j);
        return field;
    };
    f.date = take();
    f.kind = take();
    f.name = line.trimmed();
    return f;
}

} // namespace

HolidayTable HolidayTable::Parse(QStringView text, const QString &source,
                                 QList<HolidayLineError> *errors)
{
    HolidayTable table;
    auto report = [&](int number, QStringView line, const QString &reason) {
        if (errors)
            errors->append(HolidayLineError{source, number, line.toString(), reason});
    };
    int number = 0;
    for (QStringView line : text.split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (number == 1 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1); // a byte order mark some editors write
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        const Fields f = Split(trimmed);
        const std::optional<CalendarDate> date = ParseDate(f.date);
        if (!date) {
            report(number, line, QStringLiteral("日期不是有效的 yyyy-mm-dd"));
            continue;
        }
        HolidayKind kind;
        if (f.kind == u"休")
            kind = HolidayKind::Off;
        else if (f.kind == u"班")
            kind = HolidayKind::Workday;
        else {
            report(number, line, QStringLiteral("类别应为“休”或“班”"));
            continue;
        }
        if (f.name.isEmpty()) {
            report(number, line, QStringLiteral("缺少节日名称"));
            continue;
        }
        const int key = DayNumber(*date);
        if (table.m_days.contains(key)) {
            report(number, line, QStringLiteral("这一天前面已经写过"));
            continue;
        }
        table.m_days.insert(key, HolidayDay{kind, f.name.toString()});
        table.m_years.insert(date->year);
    }
    return table;
}

HolidayTable HolidayTable::Merged(const HolidayTable &base, const HolidayTable &over)
{
    HolidayTable merged = over;
    for (auto it = base.m_days.cbegin(); it != base.m_days.cend(); ++it) {
        const int year = DateOfDayNumber(it.key()).year;
        if (!over.m_years.contains(year)) {
            merged.m_days.insert(it.key(), it.value());
            merged.m_years.insert(year);
        }
    }
    return merged;
}

std::optional<HolidayDay> HolidayTable::Find(CalendarDate date) const
{
    const auto it = m_days.constFind(DayNumber(date));
    if (it == m_days.cend())
        return std::nullopt;
    return *it;
}

QList<int> HolidayTable::Years() const
{
    QList<int> years(m_years.cbegin(), m_years.cend());
    std::sort(years.begin(), years.end());
    return years;
}

namespace {

void ReportUnreadable(const QString &path, const QString &reason, QList<HolidayLineError> *errors)
{
    if (errors)
        errors->append(HolidayLineError{path, 0, {}, QStringLiteral("无法读取：") + reason});
}

// The shipped table, a resource compiled into the program.
HolidayTable ReadBuiltIn(QList<HolidayLineError> *errors)
{
    QFile file(kBuiltInHolidayFile);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportUnreadable(kBuiltInHolidayFile, file.errorString(), errors);
        return {};
    }
    return HolidayTable::Parse(QString::fromUtf8(file.readAll()), kBuiltInHolidayFile, errors);
}

} // namespace

HolidayTable LoadHolidayTable(const QString &dataDirectory, QList<HolidayLineError> *errors)
{
    HolidayTable table = ReadBuiltIn(errors);
    if (dataDirectory.isEmpty())
        return table;
    // The data directory may hold anything under this name: a FIFO would block the start-up
    // in open(), /dev/zero or /dev/urandom would fill the memory.
    const QString path = QDir(dataDirectory).filePath(kHolidayFileName);
    const FileRead read = ReadRegularFile(path, kMaxHolidayFileBytes);
    if (read.problem == FileProblem::Missing)
        return table;
    if (!read.Ok()) {
        ReportUnreadable(path, DescribeFileProblem(read), errors);
        return table;
    }
    return HolidayTable::Merged(table, HolidayTable::Parse(QString::fromUtf8(read.bytes), path,
                                                           errors));
}
