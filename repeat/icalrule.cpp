#include "repeat/icalrule.h"

#include "store/calendardate.h"

namespace {

icaltimetype FloatingTime(const LocalDateTime &local)
{
    icaltimetype t = icaltime_null_time();
    t.year = local.year;
    t.month = local.month;
    t.day = local.day;
    t.hour = local.hour;
    t.minute = local.minute;
    t.second = local.second;
    t.is_date = 0;
    t.zone = nullptr;
    return t;
}

icalrecurrencetype WithoutEnd(const icalrecurrencetype &rule)
{
    icalrecurrencetype copy = rule; // shares the RSCALE text, which stays with its owner
    copy.count = 0;
    copy.until = icaltime_null_time();
    return copy;
}

} // namespace

void KeepIcalErrorsNonFatal()
{
    // A libical built with fatal errors would abort on the first rule it cannot read. Set once,
    // whichever thread comes first.
    static const bool set = (icalerror_set_errors_are_fatal(0), true);
    (void)set;
}

std::unique_ptr<IcalRule> IcalRule::Read(const QByteArray &text)
{
    KeepIcalErrorsNonFatal();
    icalerror_clear_errno();
    std::unique_ptr<IcalRule> rule(new IcalRule);
    rule->m_rule = icalrecurrencetype_from_string(text.constData());
    if (rule->m_rule.freq == ICAL_NO_RECURRENCE)
        return nullptr; // the destructor frees any RSCALE text
    return rule;
}

IcalRule::~IcalRule()
{
    icalmemory_free_buffer(m_rule.rscale);
}

QByteArray IcalRule::BodyText() const
{
    icalrecurrencetype copy = WithoutEnd(m_rule);
    char *text = icalrecurrencetype_as_string_r(&copy);
    const QByteArray body(text ? text : "");
    icalmemory_free_buffer(text);
    return body;
}

IcalDays::IcalDays(const icalrecurrencetype &rule, const LocalDateTime &first) : m_first(first)
{
    KeepIcalErrorsNonFatal();
    m_iterator = icalrecur_iterator_new(WithoutEnd(rule), FloatingTime(first));
}

IcalDays::~IcalDays()
{
    if (m_iterator)
        icalrecur_iterator_free(m_iterator);
}

void IcalDays::SkipTo(qint64 day)
{
    if (!m_iterator || m_ended)
        return;
    const CalendarDate date = DateOfDayNumber(int(day));
    if (!icalrecur_iterator_set_start(m_iterator,
                                      FloatingTime({date.year, date.month, date.day, 0, 0, 0})))
        m_ended = true; // past libical's last year
}

std::optional<qint64> IcalDays::Next()
{
    if (!m_iterator || m_ended)
        return std::nullopt;
    const icaltimetype t = icalrecur_iterator_next(m_iterator);
    if (icaltime_is_null_time(t) || t.year < 1 || t.year > 9999) {
        m_ended = true;
        return std::nullopt;
    }
    return DayNumber(CalendarDate{quint16(t.year), quint16(t.month), quint16(t.day)});
}
