#pragma once

#include "store/timevalue.h"

#include <QByteArray>
#include <QtGlobal>

#include <libical/ical.h>

#include <memory>
#include <optional>

// libical's recurrence rule, owned: libical hands the RSCALE text of a rule it reads to the
// caller, who frees it. For the files of repeat/ only.
class IcalRule
{
public:
    // libical's reading of an RRULE value; nothing when libical refuses it. The text must
    // already have passed the checks of ruletext.cpp (libical's own reading is lenient: it
    // clamps a COUNT too large for it without a word).
    static std::unique_ptr<IcalRule> Read(const QByteArray &text);
    ~IcalRule();
    IcalRule(const IcalRule &) = delete;
    IcalRule &operator=(const IcalRule &) = delete;

    const icalrecurrencetype &Get() const { return m_rule; }
    // libical's writing of the rule with its COUNT and UNTIL left out.
    QByteArray BodyText() const;

private:
    IcalRule() = default;
    icalrecurrencetype m_rule{};
};

// The days of a rule's occurrences as libical expands them from a first local date-time,
// floating (no zone): the wall-clock dates, in order. libical goes no further than the year
// 2582 and then ends.
class IcalDays
{
public:
    // The rule's COUNT and UNTIL are left out: the caller bounds the days itself.
    IcalDays(const icalrecurrencetype &rule, const LocalDateTime &first);
    ~IcalDays();
    IcalDays(const IcalDays &) = delete;
    IcalDays &operator=(const IcalDays &) = delete;

    // False when libical refuses to expand the rule from that start (BYDAY=9SU, BYMONTH=13).
    bool IsValid() const { return m_iterator != nullptr; }
    // Goes on from the first occurrence on or after day (a DayNumber) after the first one.
    void SkipTo(qint64 day);
    // The DayNumber of the next occurrence, nothing when the rule has no more.
    std::optional<qint64> Next();

private:
    icalrecur_iterator *m_iterator = nullptr;
    LocalDateTime m_first;
    bool m_ended = false;
};

// libical's errors are never fatal here; call before any other libical function (IcalRule and
// IcalDays do).
void KeepIcalErrorsNonFatal();
