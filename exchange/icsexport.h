#pragma once

#include "exchange/filereplace.h"
#include "repeat/ruletext.h"
#include "store/calendardate.h"
#include "store/planuids.h"
#include "store/timevalue.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

class QIODevice;

// The export of reminders as an iCalendar file (RFC 5545, RFC 7529 for the lunar rules), which
// every calendar program reads: one VCALENDAR (PRODID -//quandel//quandel <version>//ZH,
// VERSION 2.0, CALSCALE GREGORIAN), the VTIMEZONE of the user's zone (from the system's zone
// data: its changes up to 2037 as they happened, the later ones by yearly rules), and a VEVENT for each
// reminder, in the order given. Written through libical, which escapes the texts and folds the
// lines: UTF-8 without a byte-order mark, CR LF line ends, no line longer than 75 octets and no
// character split by a fold.
//
// A reminder's VEVENT:
// - UID: its identity (PlanUid); RECURRENCE-ID as stored when it has one.
// - DTSTAMP: the export's time, UTC.
// - DTSTART and DTEND: its begin and end as wall-clock times of the zone (TZID=<zone>), or in
//   UTC when the zone is empty or no zone the system knows (converted by the system's rules,
//   store/timevalue.h). A whole-day reminder has dates (VALUE=DATE), DTEND the day after its
//   last day. iCalendar's DTEND is after DTSTART: a reminder whose end is not after its begin
//   has none (an event that takes no time; for a whole-day one, its first day).
// - SUMMARY the title, DESCRIPTION the content (a CR LF line break is written as a line break).
// - RRULE: the stored rule; its UNTIL, kept there as local wall-clock time, is written as
//   RFC 5545 asks beside a DTSTART with a zone: in UTC, or as a date for a whole-day reminder.
//   A workday rule adds X-QUANDEL-WORKDAYS:k, its stopped occurrences
//   X-QUANDEL-STOPPED-DATES;VALUE=DATE:yyyymmdd,... (they are shown but do not alert, so they
//   are no EXDATE). A rule libical cannot read is left out: the first occurrence alone.
// - A stopped reminder (isValid 0): X-QUANDEL-STOPPED:TRUE and no alarm; an active one a VALARM
//   (ACTION:DISPLAY, DESCRIPTION the title) at its advance warning (TRIGGER:-PT<w>M), or at its
//   begin (TRIGGER:PT0S).

// One reminder to export: its TPlan row in the stored forms and what is kept beside it.
struct IcsReminder
{
    qint32 id = 0;
    QString title;
    QString text;
    QString begin; // "yyyy-MM-dd hh:mm:ss", local wall-clock time
    QString end;   // the same, inclusive
    int isValid = 1;
    int isWholeDay = 0;
    std::optional<StoredRule> rule;    // nothing for a one-off
    std::vector<CalendarDate> stopped; // its stopped occurrences, in order
    int warningMinutes = 0;            // its advance warning; 0 for none
    PlanUid uid;                       // never empty: GatherIcsReminders gives one
};

struct IcsContext
{
    TimeValue now = 0; // DTSTAMP
    // The IANA name of the zone the reminders' wall-clock times are in (SystemZoneName).
    QString zone;

    // Now and the system's zone.
    static IcsContext Current();
};

// The IANA name of the system's time zone (the one local times are converted by),
// "Asia/Shanghai"; empty when it has none the system's zone data holds (a POSIX TZ text such as
// "CST-8"), or for UTC, whose times need no VTIMEZONE.
QString SystemZoneName();

// Whether path names an iCalendar file: it ends in ".ics", in any case.
bool IsIcsPath(const QString &path);

// The whole file.
QByteArray IcsCalendar(const std::vector<IcsReminder> &reminders, const IcsContext &context);

// Called after each reminder written with the number written so far; false stops the work.
using ReminderProgress = std::function<bool(qsizetype remindersDone)>;

// Writes the same bytes to an open device, a VEVENT at a time. Done, or Failed when a write
// fails, or Stopped by progress; what was written before stays.
DeviceWrite WriteIcsCalendar(QIODevice &device, const std::vector<IcsReminder> &reminders,
                             const IcsContext &context, const ReminderProgress &progress = {});

// Writes the file at path, replacing it only once complete (ReplaceFile): Written with the
// message "导出成功", or why not and what became of the file, or Stopped (no message).
ReplacedFile ExportIcsFile(const QString &path, const std::vector<IcsReminder> &reminders,
                           const IcsContext &context, const ReminderProgress &progress = {});
