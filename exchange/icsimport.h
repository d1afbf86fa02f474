#pragma once

#include "exchange/workbookimport.h"
#include "repeat/ruletext.h"
#include "store/calendardate.h"
#include "store/planuids.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// Reading a dropped iCalendar file (RFC 5545) into reminders, through libical.
//
// A file is one when it begins, after an optional byte-order mark and blank lines, with the
// line BEGIN:VCALENDAR in any case (StartsAsIcs), whatever its name. UTF-8 is read as it
// stands; UTF-16 with a byte-order mark and GB18030 (bytes above 0x7F that are no UTF-8, as
// some older Chinese programs save) are decoded first. Line numbers count the file's lines,
// the first being line 1.
//
// The file is read component by component: the lines BEGIN:<name> and END:<name> at the start
// of a line (a folded line's continuation starts with a blank, so none is taken for one) only
// say where each component of the VCALENDAR begins and ends; libical reads each one alone, so
// that a damaged component costs only itself and a large file is never held as one tree.
//
// Each VEVENT gives one reminder:
// - Times: a UTC time (…Z), a time with TZID, or a floating one. The TZID is looked up in the
//   file's VTIMEZONE components (libical applies their rules), then as a zone the system knows:
//   an IANA name, a Windows name as Outlook writes it ("China Standard Time"), or a path whose
//   last parts are an IANA name ("/mozilla.org/20050126_1/Europe/Berlin"). A zone found nowhere
//   reads as floating, noted. Zoned and UTC times are stored in the local zone (TZ), floating
//   ones as their wall-clock time. Years outside the store's range refuse the event.
// - The end: DTEND, else DURATION, else the begin itself for a time (the editor keeps an end
//   equal to its begin) and the begin's day for a date. A DTEND before DTSTART refuses the event.
// - DTSTART;VALUE=DATE is a whole-day reminder from 00:00:00 of its first day to 23:59:59 of its
//   last, the day before the DTEND date (exclusive, as RFC 5545 has it): a one-day event is one
//   whole-day reminder on its day, in every zone.
// - SUMMARY is the title, whole however long (the editor shows a longer title whole and asks
//   for 20 characters when it is saved); DESCRIPTION the content, its line breaks as CR LF.
// - RRULE: kept when ReadStored reads it for the first occurrence, in the stored form it gives
//   (ToStored); X-QUANDEL-WORKDAYS:k with it makes the workday rule. A rule that cannot be kept
//   leaves the first occurrence alone, noted with ReadStored's reason. Of several RRULEs the
//   first is kept, noted.
// - EXDATE and X-QUANDEL-STOPPED-DATES of a kept rule: stopped occurrences on their local days
//   (the store shows such an occurrence but does not alert it, the nearest it holds to none).
// - RDATE: each extra date (or period) is a one-off reminder of its own, with the event's
//   title, content, length and warning, its identity the UID and the RDATE's value as its
//   RECURRENCE-ID; an RDATE that an EXDATE names is left out.
// - RECURRENCE-ID: an override of one occurrence, a one-off reminder with the UID and the
//   RECURRENCE-ID's value as the file wrote it (IcsComponentReading::overridden: the local day
//   of the series' occurrence it replaces, to be stopped).
// - VALARM with a TRIGGER before the start (a negative duration relative to the start, to the
//   end when RELATED=END, or an absolute time): the warning, the earliest of several, at most
//   kMaxWarningMinutes; at the start or none: no warning. X-QUANDEL-STOPPED:TRUE stops the
//   reminder (IsValid 0).
// A VTODO with a DUE (else DTSTART) is a reminder beginning and ending then; one completed
// (STATUS:COMPLETED or a COMPLETED time) is stopped. VJOURNAL, VFREEBUSY and other components
// are skipped and counted; VTIMEZONE serves the times.
//
// Refused, with the line of the component's BEGIN: no DTSTART (no DUE for a VTODO), a date or
// time that is none (30 February, 25:00, a value libical cannot read), a component the file's
// end cuts off, NUL bytes in it, components nested deeper than kIcsMaxNesting. Nothing of the
// input is trusted; any bytes give reminders and problems, never a crash.

// The largest iCalendar file read, 128 MiB: 100 MB holds some 300,000 events; the file is
// held once and its components are read one at a time.
inline constexpr qint64 kLargestIcsFile = qint64(128) << 20;
// How much of a file StartsAsIcs needs to see.
inline constexpr qsizetype kIcsStartBytes = 4096;
inline constexpr int kIcsMaxNesting = 8;

// The bytes begin as an iCalendar file does (see above); start may be the file's first
// kIcsStartBytes bytes.
bool StartsAsIcs(QByteArrayView start);
// The file at path starts so. Reads at most kIcsStartBytes of what is a regular file; false
// for anything that is not one or cannot be read (the other readers say why).
bool IsIcsFile(const QString &path);

// The reminder one event or to-do of a file gives, to be stored (the export's reminder is
// IcsReminder of icsexport.h).
struct IcsEvent
{
    qint32 line = 0; // the line of the component's BEGIN
    QString title;
    QString content;
    QString beginText; // the stored form, local time
    QString endText;
    int isValid = 1;
    int isWholeDay = 0;
    std::optional<StoredRule> repeat;
    int warningMinutes = 0;
    std::vector<CalendarDate> stoppedDays; // for a repeat only
    PlanUid uid; // empty uid: the component has none

    friend bool operator==(const IcsEvent &, const IcsEvent &) = default;
};

// What one component gives.
struct IcsComponentReading
{
    // The event or to-do, then its RDATE one-offs; empty when it is refused or skipped.
    std::vector<IcsEvent> reminders;
    // Why it was refused, or what of it could not be kept (the rule, a zone), with its line.
    std::vector<RowProblem> problems;
    // Whether the reminders were kept: false when a problem refused the component.
    bool refused = false;
    // A VJOURNAL, VFREEBUSY or unknown component, not read.
    bool skipped = false;
    // A RECURRENCE-ID override: the local day of the series' occurrence it replaces.
    std::optional<CalendarDate> overridden;
};

class IcsReader
{
public:
    // The file's bytes as read; nothing is copied but what a decoding makes.
    explicit IcsReader(QByteArray bytes);
    ~IcsReader();
    IcsReader(const IcsReader &) = delete;
    IcsReader &operator=(const IcsReader &) = delete;

    // The components to read (every one of the VCALENDARs but the VTIMEZONEs), in file order.
    qsizetype Count() const;
    IcsComponentReading Read(qsizetype index) const;
    // The line of a component the file's end cuts off, 0 when none is.
    qint32 CutOffLine() const;
    // UTF-16 or GB18030 decoded first: the encoding's name; empty for UTF-8.
    QString DecodedFrom() const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// A problem's message is what follows "第N行" in IcsProblemMessage: "没有导入：" and the reason
// for a component refused (the form of RefusedRowMessage), else what was not kept of it.
inline const QString kIcsRefused = QStringLiteral("没有导入：");
inline const QString kIcsCutOffReason = QStringLiteral("文件在这一项的中间结束");

// The whole file read at once, for tests and tools: every component's reminders and problems in
// file order, the count of components skipped, and the cut-off component's problem last.
struct IcsImport
{
    std::vector<IcsEvent> reminders;
    std::vector<RowProblem> problems;
    qint32 skipped = 0;
    // The overrides: the index in reminders and the day stopped in the series.
    std::vector<std::pair<size_t, CalendarDate>> overrides;
};
IcsImport ReadIcsImport(QByteArrayView bytes);

// A problem's message naming the file and the line: 文件“/home/li/a.ics”第12行 and the problem,
// e.g. 没有导入：没有开始时间(DTSTART), or 只导入了第一次：重复规则“FREQ=HOURLY”无法保留(…).
QString IcsProblemMessage(const QString &path, qint32 line, const QString &problem);
// The message of the skipped components: 文件“…”中有3项不是事件或待办事项(如日志、空闲时间)，没有导入
QString IcsSkippedMessage(const QString &path, qint32 skipped);
