#include "exchange/icsimport.h"

#include "exchange/exchangefile.h"
#include "platform/regularfile.h"
#include "store/plansnapshot.h"
#include "store/timevalue.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <utility>

namespace {

void KeepErrorsNonFatal()
{
    // A libical built with fatal errors would abort on the first value it cannot read.
    static const bool set = (icalerror_set_errors_are_fatal(0), true);
    (void)set;
}

struct ComponentFree
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

bool StartsWithNoCase(QByteArrayView line, QByteArrayView head)
{
    return line.size() >= head.size() && line.first(head.size()).compare(head, Qt::CaseInsensitive) == 0;
}

// Where one component of a VCALENDAR lies in the bytes: from its BEGIN line to the end of its
// END line.
struct Located
{
    QByteArray name; // upper case
    qint32 line = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool tooDeep = false;
};

// Only the BEGIN and END lines are looked at; everything else is libical's.
std::vector<Located> Locate(const QByteArray &bytes, qint32 &cutOffLine, QByteArray &cutOffName)
{
    std::vector<Located> found;
    Located current;
    int depth = 0; // 0 outside a VCALENDAR, 1 in it, 2 in one of its components, ...
    qint32 line = 0;
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    while (pos < size) {
        ++line;
        const qsizetype eol = bytes.indexOf('\n', pos);
        const qsizetype lineEnd = eol < 0 ? size : eol;
        const qsizetype next = eol < 0 ? size : eol + 1;
        QByteArrayView text(bytes.constData() + pos, lineEnd - pos);
        if (text.endsWith('\r'))
            text.chop(1);
        if (StartsWithNoCase(text, "BEGIN:")) {
            const QByteArray name = text.sliced(6).trimmed().toByteArray().toUpper();
            if (depth == 0) {
                if (name == "VCALENDAR")
                    depth = 1;
            } else if (depth == 1) {
                current = Located{name, line, pos, pos, false};
                depth = 2;
            } else {
                ++depth;
                if (depth - 1 > kIcsMaxNesting)
                    current.tooDeep = true;
            }
        } else if (StartsWithNoCase(text, "END:")) {
            if (depth == 2) {
                current.end = next;
                found.push_back(current);
            }
            if (depth > 0)
                --depth;
        }
        pos = next;
    }
    if (depth >= 2) {
        cutOffLine = current.line;
        cutOffName = current.name;
    }
    return found;
}

QByteArray Utf8Of(QByteArray bytes, QString &decodedFrom)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.remove(0, 3);
    const DetectedEncoding detected = DetectTextEncoding(bytes);
    switch (detected.encoding) {
    case TextEncoding::Utf8:
        return bytes;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        QStringDecoder decoder(detected.encoding == TextEncoding::Utf16Le ? QStringConverter::Utf16LE
                                                                          : QStringConverter::Utf16BE);
        decodedFrom = QStringLiteral("UTF-16");
        return QString(decoder.decode(QByteArrayView(bytes).sliced(detected.markSize))).toUtf8();
    }
    case TextEncoding::Gb18030:
        break;
    }
    if (std::none_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) > 0x7f; }))
        return bytes;
    decodedFrom = QStringLiteral("GB18030");
    return DecodeExchangeText(bytes).toUtf8();
}

QString Text(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A property's value as libical writes it, its own copy freed.
QString ValueText(icalproperty *property)
{
    char *text = icalproperty_get_value_as_string_r(property);
    const QString value = Text(text);
    icalmemory_free_buffer(text);
    return value;
}

QByteArray TzidOf(icalproperty *property)
{
    icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return tzid ? QByteArray(icalparameter_get_tzid(tzid)).trimmed() : QByteArray();
}

// A time read: for a date or a floating time the wall clock's fields counted as if in UTC, for
// a zoned one the UTC seconds.
struct Moment
{
    bool isDate = false;
    bool floating = false;
    qint64 seconds = 0;
};

LocalDateTime FieldsOf(qint64 wallSeconds)
{
    const QDateTime wall = QDateTime::fromSecsSinceEpoch(wallSeconds, Qt::UTC);
    const QDate date = wall.date();
    const QTime time = wall.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

LocalDateTime LocalOf(const Moment &moment)
{
    return moment.isDate || moment.floating ? FieldsOf(moment.seconds) : TimeToLocal(moment.seconds);
}

// The names under which the property's values are told.
QString WordOfProperty(icalproperty_kind kind)
{
    switch (kind) {
    case ICAL_DTSTART_PROPERTY:
        return QStringLiteral("开始时间");
    case ICAL_DTEND_PROPERTY:
        return QStringLiteral("结束时间");
    case ICAL_DUE_PROPERTY:
        return QStringLiteral("到期时间");
    case ICAL_DURATION_PROPERTY:
        return QStringLiteral("时长");
    case ICAL_RECURRENCEID_PROPERTY:
        return QStringLiteral("所替换的那一次(RECURRENCE-ID)");
    default:
        return QString::fromUtf8(icalproperty_kind_to_string(kind));
    }
}

QString NotADate(icalproperty_kind kind, const QString &value)
{
    return QStringLiteral("%1“%2”不是有效的日期时间").arg(WordOfProperty(kind), value);
}

const QString kOutOfRange = QStringLiteral("%1“%2”不在可保存的年份(%3年至%4年)之内");

} // namespace

struct IcsReader::Data
{
    QByteArray bytes;
    QString decodedFrom;
    std::vector<Located> components;
    qint32 cutOffLine = 0;
    QByteArray cutOffName;
    QHash<QByteArray, icaltimezone *> fileZones;
    mutable QHash<QByteArray, std::optional<QTimeZone>> systemZones;
    mutable QHash<std::pair<QString, int>, ParsedRule> rules;

    ~Data()
    {
        for (icaltimezone *zone : std::as_const(fileZones))
            icaltimezone_free(zone, 1);
    }

    Component Parse(const Located &located) const
    {
        const QByteArray text = bytes.mid(located.begin, located.end - located.begin);
        return Component(icalparser_parse_string(text.constData()));
    }

    void AddZone(const Located &located)
    {
        Component component = Parse(located);
        if (!component || icalcomponent_isa(component.get()) != ICAL_VTIMEZONE_COMPONENT)
            return;
        icalproperty *tzid = icalcomponent_get_first_property(component.get(), ICAL_TZID_PROPERTY);
        if (!tzid || !icalproperty_get_tzid(tzid))
            return;
        const QByteArray name = QByteArray(icalproperty_get_tzid(tzid)).trimmed();
        if (name.isEmpty() || fileZones.contains(name))
            return;
        icaltimezone *zone = icaltimezone_new();
        if (icaltimezone_set_component(zone, component.get())) {
            component.release(); // the zone holds it now
            fileZones.insert(name, zone);
        } else {
            icaltimezone_free(zone, 1);
        }
    }

    const std::optional<QTimeZone> &SystemZone(const QByteArray &tzid) const
    {
        auto found = systemZones.find(tzid);
        if (found != systemZones.end())
            return *found;
        std::optional<QTimeZone> zone;
        QByteArray name = tzid;
        if (name.startsWith('"') && name.endsWith('"') && name.size() > 1)
            name = name.sliced(1, name.size() - 2);
        const auto tryName = [&](const QByteArray &candidate) {
            if (!zone && QTimeZone::isTimeZoneIdAvailable(candidate))
                zone = QTimeZone(candidate);
        };
        tryName(name);
        if (!zone) {
            const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
            if (!iana.isEmpty())
                tryName(iana);
        }
        // A path such as /mozilla.org/20050126_1/Europe/Berlin: its last parts.
        const QList<QByteArray> parts = name.split('/');
        for (qsizetype take = std::min<qsizetype>(3, parts.size() - 1); !zone && take >= 1; --take)
            tryName(parts.mid(parts.size() - take).join('/'));
        return *systemZones.insert(tzid, zone);
    }

    // A DATE or DATE-TIME value in the moment it stands for; nothing when its fields are no
    // date or time. A zone found nowhere gives a floating time and zoneProblem.
    std::optional<Moment> Resolve(icaltimetype time, const QByteArray &tzid, QString &zoneProblem) const
    {
        const QDate date(time.year, time.month, time.day);
        if (!date.isValid() || time.year < 1 || time.year > 9999)
            return std::nullopt;
        Moment moment;
        if (time.is_date) {
            moment.isDate = true;
            moment.seconds = QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            return moment;
        }
        if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0
            || time.second > 60)
            return std::nullopt;
        const QTime clock(time.hour, time.minute, std::min(time.second, 59)); // a leap second
        const qint64 wall = QDateTime(date, clock, Qt::UTC).toSecsSinceEpoch();
        if (icaltime_is_utc(time)) {
            moment.seconds = wall;
            return moment;
        }
        if (!tzid.isEmpty()) {
            if (icaltimezone *zone = fileZones.value(tzid)) {
                time.zone = nullptr;
                moment.seconds = qint64(icaltime_as_timet_with_zone(time, zone));
                return moment;
            }
            if (const std::optional<QTimeZone> &zone = SystemZone(tzid)) {
                moment.seconds = QDateTime(date, clock, *zone).toSecsSinceEpoch();
                return moment;
            }
            zoneProblem = QStringLiteral("的时区“%1”无法识别，时间按本地时间导入").arg(QString::fromUtf8(tzid));
        }
        moment.floating = true;
        moment.seconds = wall;
        return moment;
    }

    std::optional<Moment> ResolveProperty(icalproperty *property, QString &zoneProblem) const
    {
        icalvalue *value = icalproperty_get_value(property);
        if (!value)
            return std::nullopt;
        const icalvalue_kind kind = icalvalue_isa(value);
        if (kind != ICAL_DATE_VALUE && kind != ICAL_DATETIME_VALUE)
            return std::nullopt;
        return Resolve(icalvalue_get_datetime(value), TzidOf(property), zoneProblem);
    }

    RuleReading ReadRule(const QString &text, int workdays, const LocalDateTime &first) const
    {
        const std::pair<QString, int> key(text, workdays);
        auto found = rules.find(key);
        if (found == rules.end())
            found = rules.insert(key, ParsedRule::Read(StoredRule{text, workdays}));
        return found->For(first);
    }

    IcsComponentReading Read(const Located &located) const;
};

namespace {

// The values libical removed, with its reason: the value's text by property.
QHash<QString, QString> RemovedValues(icalcomponent *component)
{
    QHash<QString, QString> removed;
    for (icalproperty *error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); error;
         error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const QString text = Text(icalproperty_get_xlicerror(error));
        // "Can't parse as DATE-TIME value in DTSTART property. Removing entire property: garbage"
        const qsizetype in = text.indexOf(QLatin1String(" value in "));
        const qsizetype property = text.indexOf(QLatin1String(" property."), in);
        const QLatin1String removing("Removing entire property: ");
        const qsizetype value = text.indexOf(removing, property);
        if (in < 0 || property < 0 || value < 0)
            continue;
        const QString name = text.mid(in + 10, property - in - 10).toUpper();
        if (!removed.contains(name))
            removed.insert(name, text.mid(value + removing.size()));
    }
    return removed;
}

QString LocalDayKey(const LocalDateTime &local)
{
    return FormatLocal({local.year, local.month, local.day, 0, 0, 0});
}

CalendarDate DayOf(const LocalDateTime &local)
{
    return CalendarDate{quint16(local.year), quint16(local.month), quint16(local.day)};
}

QString StoredLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// X-QUANDEL-STOPPED-DATES: yyyymmdd values separated by commas.
std::vector<CalendarDate> StoppedDates(const QString &value)
{
    std::vector<CalendarDate> days;
    for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
        const QDate date = QDate::fromString(part.trimmed().left(8), QStringLiteral("yyyyMMdd"));
        if (date.isValid() && date.year() >= kFirstYear && date.year() <= kLastYear)
            days.push_back(CalendarDate{quint16(date.year()), quint16(date.month()), quint16(date.day())});
    }
    return days;
}

// The values of every X- property named so, in the file's order: libical gives a list value such
// as "20260316,20260402" as one property a value.
QStringList XValues(icalcomponent *component, const char *name)
{
    QStringList values;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const char *xname = icalproperty_get_x_name(property);
        if (xname && qstricmp(xname, name) == 0)
            values.append(ValueText(property).trimmed());
    }
    return values;
}

// The value of the first X- property named so; empty when there is none.
QString XValue(icalcomponent *component, const char *name)
{
    return XValues(component, name).value(0);
}

} // namespace

IcsComponentReading IcsReader::Data::Read(const Located &located) const
{
    IcsComponentReading reading;
    const auto refuse = [&](const QString &reason) {
        reading.reminders.clear();
        reading.refused = true;
        reading.problems.push_back({located.line, kIcsRefused + reason});
        return reading;
    };
    const auto note = [&](const QString &problem) { reading.problems.push_back({located.line, problem}); };

    const bool isTodo = located.name == "VTODO";
    if (located.name != "VEVENT" && !isTodo) {
        reading.skipped = true;
        return reading;
    }
    if (located.tooDeep)
        return refuse(QStringLiteral("组件嵌套超过%1层").arg(kIcsMaxNesting));
    if (QByteArrayView(bytes).sliced(located.begin, located.end - located.begin).contains('\0'))
        return refuse(QStringLiteral("含有空字节(NUL)，文件可能已损坏"));
    const Component parsed = Parse(located);
    icalcomponent *component = parsed.get();
    const icalcomponent_kind kind = isTodo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT;
    if (component && icalcomponent_isa(component) != kind)
        component = icalcomponent_get_first_component(component, kind);
    if (!component)
        return refuse(QStringLiteral("无法读取这一项"));
    const QHash<QString, QString> removed = RemovedValues(component);

    QString zoneProblem;
    const auto moment = [&](icalproperty_kind propertyKind, icalproperty **found) -> std::optional<Moment> {
        icalproperty *property = icalcomponent_get_first_property(component, propertyKind);
        if (found)
            *found = property;
        return property ? ResolveProperty(property, zoneProblem) : std::nullopt;
    };
    const auto valueOf = [&](icalproperty_kind propertyKind) {
        icalproperty *property = icalcomponent_get_first_property(component, propertyKind);
        return property ? ValueText(property)
                        : removed.value(QString::fromUtf8(icalproperty_kind_to_string(propertyKind)));
    };
    const auto isRemoved = [&](icalproperty_kind propertyKind) {
        return removed.contains(QString::fromUtf8(icalproperty_kind_to_string(propertyKind)));
    };

    // The begin: DTSTART, or for a to-do DUE first.
    icalproperty_kind beginKind = ICAL_DTSTART_PROPERTY;
    icalproperty *beginProperty = nullptr;
    std::optional<Moment> begin;
    if (isTodo && (icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY) || isRemoved(ICAL_DUE_PROPERTY)))
        beginKind = ICAL_DUE_PROPERTY;
    begin = moment(beginKind, &beginProperty);
    if (!begin) {
        if (beginProperty || isRemoved(beginKind))
            return refuse(NotADate(beginKind, valueOf(beginKind)));
        return refuse(isTodo ? QStringLiteral("没有到期时间(DUE)或开始时间(DTSTART)")
                             : QStringLiteral("没有开始时间(DTSTART)"));
    }

    // The end.
    Moment end = *begin;
    bool endKnown = false;
    if (!isTodo) {
        icalproperty *endProperty = nullptr;
        if (const std::optional<Moment> dtend = moment(ICAL_DTEND_PROPERTY, &endProperty)) {
            end = *dtend;
            endKnown = true;
        } else if (endProperty || isRemoved(ICAL_DTEND_PROPERTY)) {
            return refuse(NotADate(ICAL_DTEND_PROPERTY, valueOf(ICAL_DTEND_PROPERTY)));
        } else if (icalproperty *duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
            const icaldurationtype length = icalproperty_get_duration(duration);
            if (icaldurationtype_is_bad_duration(length))
                return refuse(NotADate(ICAL_DURATION_PROPERTY, ValueText(duration)));
            end.seconds += icaldurationtype_as_int(length);
            endKnown = true;
        } else if (isRemoved(ICAL_DURATION_PROPERTY)) {
            return refuse(NotADate(ICAL_DURATION_PROPERTY, valueOf(ICAL_DURATION_PROPERTY)));
        }
    }

    IcsEvent reminder;
    reminder.line = located.line;
    reminder.title = Text(icalcomponent_get_summary(component));
    reminder.content = StoredLineBreaks(Text(icalcomponent_get_description(component)));
    reminder.uid.uid = Text(icalcomponent_get_uid(component));

    // The stored texts of a begin (first, the local reading of from) and an end; a reason when
    // they cannot be stored.
    const auto setTimes = [&](IcsEvent &target, const Moment &from, const LocalDateTime &first,
                              const Moment &to, bool endGiven) -> std::optional<QString> {
        LocalDateTime last = LocalOf(to);
        if (from.isDate) {
            target.isWholeDay = 1;
            // The end date is exclusive; an end on or before the begin leaves the begin's day.
            if (endGiven && to.seconds > from.seconds)
                last = FieldsOf(to.seconds - 86400);
            else
                last = first;
            last.hour = 23;
            last.minute = 59;
            last.second = 59;
        }
        target.beginText = FormatLocal(first);
        target.endText = FormatLocal(last);
        for (const QString *text : {&target.beginText, &target.endText}) {
            if (!IsStoredDateTimeText(*text))
                return kOutOfRange.arg(text == &target.beginText ? QStringLiteral("开始时间")
                                                                 : QStringLiteral("结束时间"),
                                       *text)
                    .arg(kFirstYear)
                    .arg(kLastYear);
        }
        if (target.endText < target.beginText)
            return QStringLiteral("结束时间“%1”早于开始时间“%2”").arg(target.endText, target.beginText);
        return std::nullopt;
    };
    const LocalDateTime firstLocal = LocalOf(*begin);
    if (const std::optional<QString> reason = setTimes(reminder, *begin, firstLocal, end, endKnown))
        return refuse(*reason);
    const std::optional<TimeValue> beginTime = LocalToTime(firstLocal);

    // Stopped, and the warning.
    if (XValue(component, "X-QUANDEL-STOPPED").compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        reminder.isValid = 0;
    if (isTodo
        && (icalcomponent_get_status(component) == ICAL_STATUS_COMPLETED
            || icalcomponent_get_first_property(component, ICAL_COMPLETED_PROPERTY)))
        reminder.isValid = 0;
    for (icalcomponent *alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype when = icalproperty_get_trigger(trigger);
        qint64 before = 0; // seconds before the begin
        if (!icaltime_is_null_time(when.time)) {
            QString ignored;
            const std::optional<Moment> at = Resolve(when.time, {}, ignored);
            if (!at || !beginTime)
                continue;
            const qint64 atTime = at->floating ? LocalToTime(FieldsOf(at->seconds)).value_or(*beginTime) : at->seconds;
            before = *beginTime - atTime;
        } else if (!icaldurationtype_is_bad_duration(when.duration)) {
            before = -qint64(icaldurationtype_as_int(when.duration));
            icalparameter *related = icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            if (related && icalparameter_get_related(related) == ICAL_RELATED_END && beginTime) {
                if (const std::optional<TimeValue> endTime = LocalToTime(*ParseSixNumbers(reminder.endText)))
                    before -= *endTime - *beginTime;
            }
        }
        if (before > 0) {
            const qint64 minutes = std::min<qint64>((before + 59) / 60, kMaxWarningMinutes);
            reminder.warningMinutes = std::max(reminder.warningMinutes, int(minutes));
        }
    }

    // EXDATE, and the RDATEs left out by them.
    std::vector<CalendarDate> excluded;
    QSet<QString> excludedKeys;
    for (icalproperty *exdate = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const std::optional<Moment> at = ResolveProperty(exdate, zoneProblem);
        if (!at) {
            note(QStringLiteral("的排除日期(EXDATE)“%1”不是有效的日期时间，没有用上").arg(ValueText(exdate)));
            continue;
        }
        const LocalDateTime local = LocalOf(*at);
        if (local.year >= kFirstYear && local.year <= kLastYear) {
            excluded.push_back(DayOf(local));
            excludedKeys.insert(at->isDate ? LocalDayKey(local) : FormatLocal(local));
        }
    }

    // The rule.
    icalproperty *rrule = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY);
    icalproperty *recurrenceId = nullptr;
    const std::optional<Moment> replaced = moment(ICAL_RECURRENCEID_PROPERTY, &recurrenceId);
    if (recurrenceId || isRemoved(ICAL_RECURRENCEID_PROPERTY)) {
        if (!replaced)
            return refuse(NotADate(ICAL_RECURRENCEID_PROPERTY, valueOf(ICAL_RECURRENCEID_PROPERTY)));
        const LocalDateTime local = LocalOf(*replaced);
        if (local.year < kFirstYear || local.year > kLastYear)
            return refuse(kOutOfRange.arg(WordOfProperty(ICAL_RECURRENCEID_PROPERTY), FormatLocal(local))
                              .arg(kFirstYear)
                              .arg(kLastYear));
        reading.overridden = DayOf(local);
        reminder.uid.recurrenceId = ValueText(recurrenceId);
        if (rrule)
            note(QStringLiteral("只导入了这一次：替换一次的事件自己的重复规则没有保留"));
    } else if (rrule || isRemoved(ICAL_RRULE_PROPERTY)) {
        const QString text = rrule ? ValueText(rrule) : removed.value(QStringLiteral("RRULE"));
        const int workdays = XValue(component, "X-QUANDEL-WORKDAYS").toInt();
        RuleReading rule;
        if (rrule)
            rule = ReadRule(text, std::max(workdays, 0), firstLocal);
        if (rrule && !rule.rule && workdays > 0)
            rule = ReadRule(text, 0, firstLocal);
        if (!rule.rule) {
            note(QStringLiteral("只导入了第一次：重复规则“%1”无法保留(%2)")
                     .arg(text, rule.message.isEmpty() ? QStringLiteral("无法读取") : rule.message));
        } else {
            reminder.repeat = ToStored(*rule.rule, firstLocal);
            reminder.stoppedDays = excluded;
            for (const CalendarDate &day : StoppedDates(XValues(component, "X-QUANDEL-STOPPED-DATES").join(u',')))
                reminder.stoppedDays.push_back(day);
            std::sort(reminder.stoppedDays.begin(), reminder.stoppedDays.end());
            reminder.stoppedDays.erase(std::unique(reminder.stoppedDays.begin(), reminder.stoppedDays.end()),
                                       reminder.stoppedDays.end());
            if (icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY))
                note(QStringLiteral("只保留了第一条重复规则，其余的没有导入"));
        }
    }
    reading.reminders.push_back(reminder);

    // RDATE: one-offs of their own.
    const qint64 length = end.seconds - begin->seconds;
    for (icalproperty *rdate = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY);
         rdate && !reading.overridden; rdate = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        const bool isPeriod = icaltime_is_null_time(value.time);
        const QByteArray tzid = TzidOf(rdate);
        const std::optional<Moment> from = Resolve(isPeriod ? value.period.start : value.time, tzid, zoneProblem);
        const QString written = ValueText(rdate);
        if (!from) {
            note(QStringLiteral("的附加日期(RDATE)“%1”不是有效的日期时间，没有导入").arg(written));
            continue;
        }
        Moment to = *from;
        to.seconds += length;
        if (isPeriod) {
            if (!icaltime_is_null_time(value.period.end)) {
                if (const std::optional<Moment> periodEnd = Resolve(value.period.end, tzid, zoneProblem))
                    to = *periodEnd;
            } else {
                to.seconds = from->seconds + icaldurationtype_as_int(value.period.duration);
            }
        }
        const LocalDateTime local = LocalOf(*from);
        if (excludedKeys.contains(from->isDate ? LocalDayKey(local) : FormatLocal(local)))
            continue;
        IcsEvent extra = reminder;
        extra.repeat.reset();
        extra.stoppedDays.clear();
        extra.isWholeDay = 0;
        if (!reminder.uid.uid.isEmpty())
            extra.uid.recurrenceId = written;
        if (const std::optional<QString> reason = setTimes(extra, *from, local, to, isPeriod || endKnown)) {
            note(QStringLiteral("的附加日期(RDATE)“%1”没有导入：%2").arg(written, *reason));
            continue;
        }
        reading.reminders.push_back(extra);
    }
    if (!zoneProblem.isEmpty())
        note(zoneProblem);
    return reading;
}

IcsReader::IcsReader(QByteArray bytes) : m_data(std::make_unique<Data>())
{
    KeepErrorsNonFatal();
    m_data->bytes = Utf8Of(std::move(bytes), m_data->decodedFrom);
    std::vector<Located> all = Locate(m_data->bytes, m_data->cutOffLine, m_data->cutOffName);
    for (Located &located : all) {
        if (located.name == "VTIMEZONE") {
            if (!located.tooDeep)
                m_data->AddZone(located);
        } else {
            m_data->components.push_back(std::move(located));
        }
    }
}

IcsReader::~IcsReader() = default;

qsizetype IcsReader::Count() const
{
    return qsizetype(m_data->components.size());
}

IcsComponentReading IcsReader::Read(qsizetype index) const
{
    return m_data->Read(m_data->components[size_t(index)]);
}

qint32 IcsReader::CutOffLine() const
{
    return m_data->cutOffLine;
}

QString IcsReader::DecodedFrom() const
{
    return m_data->decodedFrom;
}

bool StartsAsIcs(QByteArrayView start)
{
    QByteArray utf8;
    if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(start.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        utf8 = QString(decoder.decode(start.sliced(2))).toUtf8();
        start = utf8;
    } else if (start.startsWith("\xEF\xBB\xBF")) {
        start = start.sliced(3);
    }
    qsizetype i = 0;
    while (i < start.size() && (start[i] == '\r' || start[i] == '\n' || start[i] == ' ' || start[i] == '\t'))
        ++i;
    const QByteArrayView rest = start.sliced(i);
    constexpr QByteArrayView head("BEGIN:VCALENDAR");
    if (!StartsWithNoCase(rest, head))
        return false;
    const QByteArrayView after = rest.sliced(head.size());
    return after.isEmpty() || after.front() == '\r' || after.front() == '\n' || after.trimmed().isEmpty()
        || after.front() == ' ' || after.front() == '\t';
}

bool IsIcsFile(const QString &path)
{
    const FileRead read = ReadRegularFileStart(path, kIcsStartBytes);
    return read.Ok() && StartsAsIcs(read.bytes);
}

IcsImport ReadIcsImport(QByteArrayView bytes)
{
    IcsImport result;
    const IcsReader reader{bytes.toByteArray()};
    for (qsizetype i = 0; i < reader.Count(); ++i) {
        IcsComponentReading reading = reader.Read(i);
        if (reading.skipped)
            ++result.skipped;
        if (reading.overridden && !reading.reminders.empty())
            result.overrides.emplace_back(result.reminders.size(), *reading.overridden);
        std::move(reading.reminders.begin(), reading.reminders.end(), std::back_inserter(result.reminders));
        std::move(reading.problems.begin(), reading.problems.end(), std::back_inserter(result.problems));
    }
    if (reader.CutOffLine() > 0)
        result.problems.push_back({reader.CutOffLine(), kIcsRefused + kIcsCutOffReason});
    return result;
}

QString IcsProblemMessage(const QString &path, qint32 line, const QString &problem)
{
    return QStringLiteral("文件“%1”第%2行%3").arg(QDir::toNativeSeparators(path), QString::number(line), problem);
}

QString IcsSkippedMessage(const QString &path, qint32 skipped)
{
    return QStringLiteral("文件“%1”中有%2项不是事件或待办事项(如日志、空闲时间)，没有导入")
        .arg(QDir::toNativeSeparators(path), QString::number(skipped));
}
