#!/usr/bin/python3
"""Writes solar.txt: the occurrences of solar repeat rules as python3-dateutil expands them.

Run from anywhere with Debian's python3 and python3-dateutil (apt-get install python3-dateutil):

    tests/data/repeat/make_solar.py

Each case is a first occurrence (local begin and end in a time zone), an RRULE in the form the
program stores it, and a window of time. dateutil's rrule expands the rule from the first
occurrence's local begin (naive, so in wall-clock time); each occurrence ends the first one's
end shifted by the same number of days. Local times become seconds since 1970 through zoneinfo
with fold=0, which reads a time skipped by a clock change with the offset before the change and
a repeated time as its first occurrence. An occurrence that a skipped hour pushes past its own
end keeps the first one's length. Occurrences end where their end would pass 3000-12-31.

dateutil skips the months that lack a day; the program's month-end rules are written with
BYSETPOS (BYMONTHDAY=28,29,30,31;BYSETPOS=-1), which dateutil expands on its own terms.
"""

import datetime as dt
import os
from zoneinfo import ZoneInfo

from dateutil.rrule import rrulestr

LAST_DAY = dt.date(3000, 12, 31)

# name, kind the program reads the rule as, zone, first begin, first end, rule, window from, to
CASES = [
    ("daily 09:00 across New York's spring change", "Daily", "America/New_York",
     "2026-03-01 09:00:00", "2026-03-01 09:30:00", "FREQ=DAILY",
     "2026-03-06 00:00:00", "2026-03-10 23:59:59"),
    ("daily 09:00 across New York's autumn change", "Daily", "America/New_York",
     "2026-03-01 09:00:00", "2026-03-01 09:30:00", "FREQ=DAILY",
     "2026-10-30 00:00:00", "2026-11-03 23:59:59"),
    ("daily 09:00 across Berlin's spring change", "Daily", "Europe/Berlin",
     "2026-03-01 09:00:00", "2026-03-01 09:30:00", "FREQ=DAILY",
     "2026-03-27 00:00:00", "2026-03-31 23:59:59"),
    ("daily 09:00 across Berlin's autumn change", "Daily", "Europe/Berlin",
     "2026-03-01 09:00:00", "2026-03-01 09:30:00", "FREQ=DAILY",
     "2026-10-23 00:00:00", "2026-10-27 23:59:59"),
    ("daily 02:30 on the day New York skips 02:00-03:00", "Daily", "America/New_York",
     "2026-03-01 02:30:00", "2026-03-01 03:15:00", "FREQ=DAILY",
     "2026-03-07 00:00:00", "2026-03-09 23:59:59"),
    ("daily 01:30 on the day New York repeats 01:00-02:00", "Daily", "America/New_York",
     "2026-10-01 01:30:00", "2026-10-01 01:45:00", "FREQ=DAILY",
     "2026-10-31 00:00:00", "2026-11-02 23:59:59"),
    ("whole-day daily across Berlin's spring change", "Daily", "Europe/Berlin",
     "2026-03-28 00:00:00", "2026-03-28 23:59:59", "FREQ=DAILY;COUNT=3",
     "2026-03-01 00:00:00", "2026-04-30 23:59:59"),
    ("every 3 days, 10 times", "Daily", "Asia/Shanghai",
     "2026-01-30 08:00:00", "2026-01-30 08:30:00", "FREQ=DAILY;INTERVAL=3;COUNT=10",
     "2026-01-01 00:00:00", "2026-12-31 23:59:59"),
    ("every 2 weeks on Monday and Wednesday until 2027-05-01", "Weekly", "Asia/Shanghai",
     "2026-01-05 19:00:00", "2026-01-05 20:00:00",
     "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;UNTIL=20270501T235959",
     "2027-04-01 00:00:00", "2027-06-30 23:59:59"),
    ("weekly on the first one's weekday, 5 times", "Weekly", "Asia/Shanghai",
     "2026-02-18 12:00:00", "2026-02-18 12:10:00", "FREQ=WEEKLY;COUNT=5",
     "2026-01-01 00:00:00", "2026-12-31 23:59:59"),
    ("every 2 weeks on Saturday and Sunday, weeks from Monday", "Weekly", "Asia/Shanghai",
     "2026-03-01 10:00:00", "2026-03-01 11:00:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU;COUNT=8",
     "2026-01-01 00:00:00", "2026-12-31 23:59:59"),
    ("every 2 weeks on Saturday and Sunday, weeks from Sunday", "Weekly", "Asia/Shanghai",
     "2026-03-01 10:00:00", "2026-03-01 11:00:00",
     "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,SA;WKST=SU;COUNT=8",
     "2026-01-01 00:00:00", "2026-12-31 23:59:59"),
    ("every 3 weeks on Tuesday, Thursday and Saturday until 2026-06-30", "Weekly", "Asia/Shanghai",
     "2026-03-03 07:00:00", "2026-03-03 07:20:00",
     "FREQ=WEEKLY;INTERVAL=3;BYDAY=TU,TH,SA;UNTIL=20260630T235959",
     "2026-05-01 00:00:00", "2026-07-31 23:59:59"),
    ("Monday to Friday as a daily rule", "Weekly", "Asia/Shanghai",
     "2026-03-02 09:00:00", "2026-03-02 09:05:00", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR",
     "2026-03-05 00:00:00", "2026-03-17 23:59:59"),
    ("monthly on the 15th, 12 times", "Monthly", "Asia/Shanghai",
     "2026-01-15 09:00:00", "2026-01-15 10:00:00", "FREQ=MONTHLY;COUNT=12",
     "2026-01-01 00:00:00", "2027-12-31 23:59:59"),
    ("monthly on the 31st, the last day of shorter months", "Monthly", "Asia/Shanghai",
     "2024-01-31 10:00:00", "2024-01-31 10:30:00",
     "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1;COUNT=14",
     "2024-01-01 00:00:00", "2025-12-31 23:59:59"),
    ("every 2 months on the 30th until 2025-12-31", "Monthly", "Asia/Shanghai",
     "2023-12-30 18:00:00", "2023-12-30 18:30:00",
     "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=28,29,30;BYSETPOS=-1;UNTIL=20251231T235959",
     "2023-01-01 00:00:00", "2026-12-31 23:59:59"),
    ("monthly on the 29th across Februaries", "Monthly", "Asia/Shanghai",
     "2023-01-29 08:00:00", "2023-01-29 08:15:00",
     "FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-1;COUNT=26",
     "2023-01-01 00:00:00", "2025-12-31 23:59:59"),
    ("whole-day monthly on the 31st in New York", "Monthly", "America/New_York",
     "2026-01-31 00:00:00", "2026-01-31 23:59:59",
     "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1;COUNT=6",
     "2026-01-01 00:00:00", "2026-12-31 23:59:59"),
    ("yearly on 29 February, 10 times", "Yearly", "Asia/Shanghai",
     "2024-02-29 09:00:00", "2024-02-29 09:30:00",
     "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1;COUNT=10",
     "2024-01-01 00:00:00", "2036-12-31 23:59:59"),
    ("whole-day yearly on 29 February", "Yearly", "Europe/Berlin",
     "2024-02-29 00:00:00", "2024-02-29 23:59:59",
     "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1;UNTIL=20290301T000000",
     "2024-01-01 00:00:00", "2030-12-31 23:59:59"),
    ("every 2 years on 8 March", "Yearly", "Asia/Shanghai",
     "2026-03-08 08:00:00", "2026-03-08 08:30:00", "FREQ=YEARLY;INTERVAL=2",
     "2026-01-01 00:00:00", "2036-12-31 23:59:59"),
    ("a weekend away, Friday 18:00 to Monday 08:00, met on a Sunday", "Weekly", "Europe/Berlin",
     "2026-03-06 18:00:00", "2026-03-09 08:00:00", "FREQ=WEEKLY",
     "2026-03-29 10:00:00", "2026-03-29 10:00:00"),
    ("a weekend away, Friday 18:00 to Monday 08:00, not met on a Tuesday", "Weekly", "Europe/Berlin",
     "2026-03-06 18:00:00", "2026-03-09 08:00:00", "FREQ=WEEKLY",
     "2026-03-31 12:00:00", "2026-03-31 13:00:00"),
    ("daily begun 100 years ago, a month of 2026", "Daily", "Asia/Shanghai",
     "1926-03-01 08:00:00", "1926-03-01 08:15:00", "FREQ=DAILY",
     "2026-03-01 00:00:00", "2026-03-31 23:59:59"),
    ("daily 1000000 times, a month of 2026", "Daily", "Asia/Shanghai",
     "2026-01-01 07:00:00", "2026-01-01 07:05:00", "FREQ=DAILY;COUNT=1000000",
     "2026-03-01 00:00:00", "2026-03-31 23:59:59"),
    ("every 1000 days", "Daily", "Asia/Shanghai",
     "2000-01-01 12:00:00", "2000-01-01 12:30:00", "FREQ=DAILY;INTERVAL=1000",
     "2024-01-01 00:00:00", "2032-12-31 23:59:59"),
    ("every 1000 months on the 31st", "Monthly", "Asia/Shanghai",
     "2000-01-31 12:00:00", "2000-01-31 12:30:00",
     "FREQ=MONTHLY;INTERVAL=1000;BYMONTHDAY=28,29,30,31;BYSETPOS=-1",
     "2000-01-01 00:00:00", "2300-12-31 23:59:59"),
    ("every 1000 weeks on Monday and Friday", "Weekly", "Asia/Shanghai",
     "2001-01-01 12:00:00", "2001-01-01 12:30:00", "FREQ=WEEKLY;INTERVAL=1000;BYDAY=MO,FR",
     "2019-01-01 00:00:00", "2021-12-31 23:59:59"),
    ("daily until a date before the first", "Daily", "Asia/Shanghai",
     "2026-03-01 09:00:00", "2026-03-01 09:30:00", "FREQ=DAILY;UNTIL=20260228T235959",
     "2026-01-01 00:00:00", "2026-12-31 23:59:59"),
]


def parse(text):
    return dt.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")


def epoch(local, zone):
    return int(local.replace(tzinfo=ZoneInfo(zone), fold=0).timestamp())


def occurrences(first_begin, first_end, rule, zone):
    """(begin local, begin epoch, end epoch) of every occurrence, the first included."""
    yield first_begin, epoch(first_begin, zone), epoch(first_end, zone)
    length = epoch(first_end, zone) - epoch(first_begin, zone)
    span = first_end.date() - first_begin.date()
    for begin in rrulestr(rule, dtstart=first_begin):
        if begin <= first_begin:
            continue
        end = first_end + (begin.date() - first_begin.date())
        if begin.date() + span > LAST_DAY:
            return
        b, e = epoch(begin, zone), epoch(end, zone)
        if e < b:
            e = b + length
        yield begin, b, e


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = [
        "# The occurrences of solar repeat rules as python3-dateutil "
        "2.8.2 expands them; written by make_solar.py, which says how.",
        "# case NAME / kind KIND / zone ZONE / first BEGIN END (seconds since 1970) / rule RRULE /",
        "# window FROM TO (seconds) / occ N DATE BEGIN END (N from 1, meeting the window) /",
        "# last N DATE BEGIN END / end",
    ]
    for name, kind, zone, begin, end, rule, wfrom, wto in CASES:
        first_begin, first_end = parse(begin), parse(end)
        lo, hi = epoch(parse(wfrom), zone), epoch(parse(wto), zone)
        lines += [f"case {name}", f"kind {kind}", f"zone {zone}",
                  f"first {epoch(first_begin, zone)} {epoch(first_end, zone)}", f"rule {rule}",
                  f"window {lo} {hi}"]
        last = None
        for n, (local, b, e) in enumerate(occurrences(first_begin, first_end, rule, zone), 1):
            if b <= hi and e >= lo:
                lines.append(f"occ {n} {local.date().isoformat()} {b} {e}")
            last = (n, local, b, e)
        n, local, b, e = last
        lines += [f"last {n} {local.date().isoformat()} {b} {e}", "end"]
    with open(os.path.join(here, "solar.txt"), "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
