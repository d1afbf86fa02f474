#include "exchange/icsexport.h"

#include "exchange/exportreport.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QStringTokenizer>
#include <QTimeZone>

#include <libical/ical.h>

#include <memory>

namespace {

const QByteArray kCalendarEnd = QByteArrayLiteral("END:VCALENDAR\r\n");

struct FreeComponent
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, FreeComponent>;

void KeepErrorsNonFatal()
{
    // A libical built with fatal errors would abort on the first value it cannot read.
    static const bool set = (icalerror_set_errors_are_fatal(0), true);
    (void)set;
}

QByteArray AsText(icalcomponent *component)
{
    char *text = icalcomponent_as_ical_string_r(component);
    QByteArray bytes(text ? text : "");
    icalmemory_free_buffer(text);
    return bytes;
}

icaltimetype WallClock(const LocalDateTime &local)
{
    icaltimetype t = icaltime_null_time();
    t.year = local.year;
    t.month = local.month;
    t.day = local.day;
    t.hour = local.hour;
    t.minute = local.minute;
    t.second = local.second;
    return t;
}

icaltimetype DateOf(CalendarDate date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year;
    t.month = date.month;
    t.day = date.day;
    return t;
}

CalendarDate DayOf(const LocalDateTime &local)
{
    return CalendarDate{quint16(local.year), quint16(local.month), quint16(local.day)};
}

bool Before(const LocalDateTime &a, const LocalDateTime &b)
{
    const auto key = [](const LocalDateTime &t) {
        return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
    };
    return key(a) < key(b);
}

// iCalendar's TEXT has no carriage return: a line break is a line feed.
QByteArray TextValue(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text.toUtf8();
}

void AddX(icalcomponent *component, const char *name, const QByteArray &value,
          icalparameter_value type = ICAL_VALUE_NONE)
{
    icalproperty *property = icalproperty_new_x(value.constData());
    icalproperty_set_x_name(property, name);
    if (type != ICAL_VALUE_NONE)
        icalproperty_add_parameter(property, icalparameter_new_value(type));
    icalcomponent_add_property(component, property);
}

// Whether name is a zone of the system's zone data other than UTC itself, whose times need no
// VTIMEZONE.
bool IsZoneName(const QByteArray &name)
{
    if (!QTimeZone::isTimeZoneIdAvailable(name))
        return false;
    const QTimeZone zone(name);
    return zone.isValid() && !(zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) == 0 && !zone.hasTransitions());
}

// A zone's change once a year: in month, on the first weekday (0 = Sunday) on or after the day
// firstDay, at time (the wall-clock time before the change).
struct YearlyChange
{
    int month = 1;
    int weekday = 0;
    int firstDay = 1;
    QTime time;

    // Its onset in a year.
    icaltimetype In(int year) const
    {
        const int day = firstDay + (weekday - DayOfWeek(quint16(year), month, firstDay) + 7) % 7;
        return WallClock(LocalDateTime{year, month, day, time.hour(), time.minute(), time.second()});
    }
    // BYDAY=2SU for the second Sunday, -1SU for the last of a month of fixed length, else the
    // weekday among the seven days from firstDay.
    QByteArray RruleLine() const
    {
        static const char *const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
        QByteArray line = "RRULE:FREQ=YEARLY;BYMONTH=" + QByteArray::number(month) + ";BYDAY=";
        if ((firstDay - 1) % 7 == 0)
            return line + QByteArray::number((firstDay - 1) / 7 + 1) + kDays[weekday];
        if (month != 2 && firstDay + 6 == DaysInMonth(month, 2001))
            return line + "-1" + kDays[weekday];
        line += QByteArray(kDays[weekday]) + ";BYMONTHDAY=";
        for (int day = firstDay; day < firstDay + 7; ++day)
            line += QByteArray::number(day) + (day + 1 < firstDay + 7 ? "," : "");
        return line;
    }
};

// The VCALENDAR and VTIMEZONE of one export, and its reminders' VEVENTs.
class IcsWriter
{
public:
    explicit IcsWriter(const IcsContext &context)
    {
        KeepErrorsNonFatal();
        m_stamp = icaltime_from_timet_with_zone(time_t(context.now), 0, icaltimezone_get_utc_timezone());
        const QByteArray name = context.zone.toUtf8();
        if (!name.isEmpty() && IsZoneName(name))
            m_zone = QTimeZone(name);
    }

    // The file up to the first VEVENT; kCalendarEnd follows the last.
    QByteArray Head() const
    {
        const Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        const QByteArray prodid = QByteArrayLiteral("-//quandel//quandel " QUANDEL_VERSION "//ZH");
        icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(prodid.constData()));
        icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
        if (m_zone.isValid())
            icalcomponent_add_component(calendar.get(), ZoneComponent());
        QByteArray text = AsText(calendar.get());
        if (text.endsWith(kCalendarEnd))
            text.chop(kCalendarEnd.size());
        return text;
    }

    // The VEVENT of a reminder; empty for one whose begin is no stored date-time.
    QByteArray Event(const IcsReminder &reminder) const
    {
        const std::optional<LocalDateTime> begin = ParseSixNumbers(reminder.begin);
        if (!begin)
            return {};
        const std::optional<LocalDateTime> end = ParseSixNumbers(reminder.end);
        const bool wholeDay = reminder.isWholeDay != 0;
        const Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
        icalcomponent *e = event.get();

        icalcomponent_add_property(e, icalproperty_new_uid(reminder.uid.uid.toUtf8().constData()));
        if (!reminder.uid.recurrenceId.isEmpty()) {
            // As the file it came in wrote it: the value, or its parameters and value.
            const QByteArray stored = reminder.uid.recurrenceId.toUtf8();
            const char *separator = stored.startsWith(';') ? "" : stored.contains(':') ? ";" : ":";
            const QByteArray line = "RECURRENCE-ID" + QByteArray(separator) + stored;
            if (icalproperty *id = icalproperty_new_from_string(line.constData()))
                icalcomponent_add_property(e, id);
            icalerror_clear_errno();
        }
        icalcomponent_add_property(e, icalproperty_new_dtstamp(m_stamp));
        if (wholeDay) {
            const CalendarDate first = DayOf(*begin);
            icalcomponent_add_property(e, icalproperty_new_dtstart(DateOf(first)));
            if (end && !(DayOf(*end) < first))
                icalcomponent_add_property(e, icalproperty_new_dtend(DateOf(AddDays(DayOf(*end), 1))));
        } else {
            icalcomponent_add_property(e, TimeProperty(icalproperty_new_dtstart, *begin));
            if (end && Before(*begin, *end))
                icalcomponent_add_property(e, TimeProperty(icalproperty_new_dtend, *end));
        }
        icalcomponent_add_property(e, icalproperty_new_summary(TextValue(reminder.title).constData()));
        if (!reminder.text.isEmpty())
            icalcomponent_add_property(e, icalproperty_new_description(TextValue(reminder.text).constData()));
        if (reminder.rule && !reminder.rule->rrule.isEmpty())
            AddRule(e, *reminder.rule, reminder.stopped, wholeDay);
        if (reminder.isValid == 0) {
            AddX(e, "X-QUANDEL-STOPPED", QByteArrayLiteral("TRUE"));
        } else {
            icalcomponent *alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(alarm, icalproperty_new_description(TextValue(reminder.title).constData()));
            icaltriggertype trigger{};
            trigger.time = icaltime_null_time();
            trigger.duration = icaldurationtype_null_duration();
            if (reminder.warningMinutes > 0) {
                trigger.duration.is_neg = 1;
                trigger.duration.minutes = unsigned(reminder.warningMinutes);
            }
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_component(e, alarm);
        }
        return AsText(e);
    }

private:
    // The VTIMEZONE of the zone, from the system's zone data as Qt reads it: every change up to
    // the end of kRdatesUntil as it happened (RDATE), and the yearly rules of the changes after
    // it (RRULE), which every reader expands. (libical 3.0.16's own VTIMEZONEs, built from the
    // 32-bit part of the zone files, guess their past rules from the days the changes fell on
    // and miss some: its Asia/Shanghai keeps daylight-saving time from September 1987 to
    // September 1989; and its rules from 2038 on begin at the end of 32-bit time: Australia/
    // Lord_Howe's changes from then on are half an hour off.) A zone whose later changes
    // follow no such rule gets them as RDATEs up to the end of kRdatesAtMost.
    icalcomponent *ZoneComponent() const
    {
        icalcomponent *zone = icalcomponent_new(ICAL_VTIMEZONE_COMPONENT);
        icalcomponent_add_property(zone, icalproperty_new_tzid(m_zone.id().constData()));
        // libical's readers find their own zone of this name by it.
        AddX(zone, "X-LIC-LOCATION", m_zone.id());

        const auto changes = [this](int firstYear, int lastYear) {
            return m_zone.transitions(QDateTime(QDate(firstYear, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                      QDateTime(QDate(lastYear, 12, 31), QTime(23, 59, 59), QTimeZone::utc()));
        };
        QHash<QString, icalcomponent *> parts;
        for (const QTimeZone::OffsetData &change : changes(1800, kRdatesUntil))
            AddChange(zone, parts, change);
        // The changes after it by the yearly rules of the last kRuleYears years before (the
        // weekday of a day goes through all seven in them), each kind of change once a year in the same month on the
        // same weekday of the same week (or the last week) at the same time. (Qt 6.4 works out
        // no changes after 2037 for some zones, America/Santiago and Australia/Lord_Howe among
        // them; the rules of the years before are what their zone files go on with.)
        QHash<QString, QTimeZone::OffsetDataList> kinds;
        for (const QTimeZone::OffsetData &change : changes(kRdatesUntil - kRuleYears + 1, kRdatesUntil)) {
            if (OffsetBefore(change) != change.offsetFromUtc)
                kinds[KindOf(change)].append(change);
        }
        std::vector<std::pair<QTimeZone::OffsetData, YearlyChange>> rules;
        for (const QTimeZone::OffsetDataList &kind : std::as_const(kinds)) {
            const std::optional<YearlyChange> rule = RuleOf(kind);
            if (!rule) {
                rules.clear();
                break;
            }
            rules.emplace_back(kind.back(), *rule);
        }
        if (rules.empty()) {
            // None, or changes of no such rule: the later ones as they come (RDATE).
            for (const QTimeZone::OffsetData &change : changes(kRdatesUntil + 1, kRdatesAtMost))
                AddChange(zone, parts, change);
        }
        for (const auto &[change, rule] : rules) {
            icalcomponent *part = NewPart(zone, change, rule.In(kRdatesUntil + 1));
            icalcomponent_add_property(part, icalproperty_new_from_string(rule.RruleLine().constData()));
        }
        return zone;
    }

    static constexpr int kRdatesUntil = 2037;
    static constexpr int kRdatesAtMost = 2100;
    static constexpr int kRuleYears = 14;

    int OffsetBefore(const QTimeZone::OffsetData &change) const
    {
        return m_zone.offsetFromUtc(change.atUtc.addSecs(-1));
    }
    QString KindOf(const QTimeZone::OffsetData &change) const
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(change.daylightTimeOffset != 0)
            .arg(OffsetBefore(change))
            .arg(change.offsetFromUtc)
            .arg(change.abbreviation);
    }
    // The change's onset as the wall-clock time before it, as a VTIMEZONE's DTSTART and RDATE
    // give it.
    icaltimetype Onset(const QTimeZone::OffsetData &change) const
    {
        const QDateTime onset = change.atUtc.toOffsetFromUtc(OffsetBefore(change));
        return WallClock(LocalDateTime{onset.date().year(), onset.date().month(), onset.date().day(),
                                       onset.time().hour(), onset.time().minute(), onset.time().second()});
    }
    icalcomponent *NewPart(icalcomponent *zone, const QTimeZone::OffsetData &change,
                           const icaltimetype &onset) const
    {
        icalcomponent *part = icalcomponent_new(change.daylightTimeOffset != 0 ? ICAL_XDAYLIGHT_COMPONENT
                                                                               : ICAL_XSTANDARD_COMPONENT);
        icalcomponent_add_property(part, icalproperty_new_tzname(change.abbreviation.toUtf8().constData()));
        icalcomponent_add_property(part, icalproperty_new_tzoffsetfrom(OffsetBefore(change)));
        icalcomponent_add_property(part, icalproperty_new_tzoffsetto(change.offsetFromUtc));
        icalcomponent_add_property(part, icalproperty_new_dtstart(onset));
        icalcomponent_add_component(zone, part);
        return part;
    }
    // A change as one more RDATE of the part of its kind, or as a new part.
    void AddChange(icalcomponent *zone, QHash<QString, icalcomponent *> &parts,
                   const QTimeZone::OffsetData &change) const
    {
        // Qt 6.4 reports a change that changes nothing where the zone file's 32-bit part ends.
        if (OffsetBefore(change) == change.offsetFromUtc)
            return;
        icalcomponent *&part = parts[KindOf(change)];
        if (!part) {
            part = NewPart(zone, change, Onset(change));
            return;
        }
        icaldatetimeperiodtype date{};
        date.time = Onset(change);
        date.period = icalperiodtype_null_period();
        icalcomponent_add_property(part, icalproperty_new_rdate(date));
    }
    // The rule the changes, one a year in every year of them, follow; nothing when they follow
    // none, or when their days leave the first day of the rule unsure (they fall on fewer
    // than all seven days from it).
    std::optional<YearlyChange> RuleOf(const QTimeZone::OffsetDataList &changes) const
    {
        if (changes.size() < kRuleYears)
            return std::nullopt;
        std::optional<YearlyChange> rule;
        int year = 0, lastDay = 0;
        for (const QTimeZone::OffsetData &change : changes) {
            const icaltimetype t = Onset(change);
            const YearlyChange seen{t.month, DayOfWeek(quint16(t.year), t.month, t.day), t.day,
                                    QTime(t.hour, t.minute, t.second)};
            if (!rule) {
                rule = seen;
            } else if (t.year != year + 1 || seen.month != rule->month || seen.weekday != rule->weekday
                       || seen.time != rule->time) {
                return std::nullopt;
            }
            rule->firstDay = std::min(rule->firstDay, t.day);
            lastDay = std::max(lastDay, t.day);
            year = t.year;
        }
        if (lastDay - rule->firstDay != 6)
            return std::nullopt;
        return rule;
    }

    // A DTSTART or DTEND at a wall-clock time: with the zone's TZID, or in UTC without one.
    icalproperty *TimeProperty(icalproperty *(*make)(icaltimetype), const LocalDateTime &local) const
    {
        if (!m_zone.isValid())
            return make(Utc(local));
        icalproperty *property = make(WallClock(local));
        icalproperty_add_parameter(property, icalparameter_new_tzid(m_zone.id().constData()));
        return property;
    }

    icaltimetype Utc(const LocalDateTime &local) const
    {
        icaltimezone *utc = icaltimezone_get_utc_timezone();
        if (m_zone.isValid()) {
            const QDateTime time(QDate(local.year, local.month, local.day),
                                 QTime(local.hour, local.minute, local.second), m_zone);
            return icaltime_from_timet_with_zone(time_t(time.toSecsSinceEpoch()), 0, utc);
        }
        const std::optional<TimeValue> time = LocalToTime(local);
        return icaltime_from_timet_with_zone(time_t(time.value_or(0)), 0, utc);
    }

    // The rule's UNTIL, kept as local wall-clock time, as RFC 5545 has it beside this DTSTART.
    QByteArray RuleText(const QString &stored, bool wholeDay) const
    {
        QByteArray text;
        QStringView rule(stored);
        if (rule.startsWith(QLatin1String("RRULE:"), Qt::CaseInsensitive))
            rule = rule.mid(6);
        for (const QStringView part : QStringTokenizer(rule, u';')) {
            if (!text.isEmpty())
                text += ';';
            if (!part.startsWith(QLatin1String("UNTIL="), Qt::CaseInsensitive)) {
                text += part.toUtf8();
                continue;
            }
            const QByteArray until = part.mid(6).toLatin1();
            text += "UNTIL=";
            const icaltimetype t = icaltime_from_string(until.constData());
            icalerror_clear_errno();
            if (icaltime_is_null_time(t) || t.is_date || until.endsWith('Z')) {
                text += wholeDay ? until.left(8) : until;
            } else if (wholeDay) {
                text += until.left(8);
            } else {
                text += icaltime_as_ical_string(
                    Utc(LocalDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second}));
            }
        }
        return text;
    }

    void AddRule(icalcomponent *event, const StoredRule &rule,
                 const std::vector<CalendarDate> &stopped, bool wholeDay) const
    {
        const QByteArray line = "RRULE:" + RuleText(rule.rrule, wholeDay);
        icalproperty *rrule = icalproperty_new_from_string(line.constData());
        icalerror_clear_errno();
        if (!rrule)
            return;
        icalcomponent_add_property(event, rrule);
        if (rule.workdays > 0)
            AddX(event, "X-QUANDEL-WORKDAYS", QByteArray::number(rule.workdays));
        if (!stopped.empty()) {
            QByteArray days;
            days.reserve(qsizetype(stopped.size()) * 9);
            for (const CalendarDate &day : stopped) {
                if (!days.isEmpty())
                    days += ',';
                days += icaltime_as_ical_string(DateOf(day));
            }
            AddX(event, "X-QUANDEL-STOPPED-DATES", days, ICAL_VALUE_DATE);
        }
    }

    icaltimetype m_stamp{};
    QTimeZone m_zone; // invalid: times in UTC
};

} // namespace

IcsContext IcsContext::Current()
{
    return IcsContext{CurrentTime(), SystemZoneName()};
}

QString SystemZoneName()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    return IsZoneName(id) ? QString::fromLatin1(id) : QString();
}

bool IsIcsPath(const QString &path)
{
    return path.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive);
}

QByteArray IcsCalendar(const std::vector<IcsReminder> &reminders, const IcsContext &context)
{
    const IcsWriter writer(context);
    QByteArray bytes = writer.Head();
    for (const IcsReminder &reminder : reminders)
        bytes += writer.Event(reminder);
    return bytes + kCalendarEnd;
}

DeviceWrite WriteIcsCalendar(QIODevice &device, const std::vector<IcsReminder> &reminders,
                             const IcsContext &context, const ReminderProgress &progress)
{
    const IcsWriter writer(context);
    const QByteArray head = writer.Head();
    if (device.write(head) != head.size())
        return DeviceWrite::Failed;
    for (size_t i = 0; i < reminders.size(); ++i) {
        const QByteArray event = writer.Event(reminders[i]);
        if (device.write(event) != event.size())
            return DeviceWrite::Failed;
        if (progress && !progress(qsizetype(i + 1)))
            return DeviceWrite::Stopped;
    }
    return device.write(kCalendarEnd) == kCalendarEnd.size() ? DeviceWrite::Done : DeviceWrite::Failed;
}

ReplacedFile ExportIcsFile(const QString &path, const std::vector<IcsReminder> &reminders,
                           const IcsContext &context, const ReminderProgress &progress)
{
    ReplacedFile result = ReplaceFile(path, [&](QIODevice &device) {
        return WriteIcsCalendar(device, reminders, context, progress);
    });
    if (result.outcome == ReplacedFile::Outcome::Written)
        result.message = kExportedMessage;
    return result;
}
