#!/usr/bin/python3
"""Reads an iCalendar file with python3-icalendar, a reader independent of libical, and prints
what it holds as JSON: the calendar's properties, its zones' TZIDs, and of every VEVENT the
texts, the times (in UTC, the TZID looked up by its IANA name in pytz, as calendar programs do),
the rule, the X- properties and the alarms. Used by tst_icsexport.

python3-icalendar 4.0.3 cannot build a zone from a VTIMEZONE whose rules end (Timezone.to_tz
hands their UTC UNTIL to dateutil beside a local DTSTART, which dateutil refuses), so the
VTIMEZONE itself is checked with libical against Qt's zone data instead."""

import datetime
import json
import sys

import icalendar
import pytz


def when(prop):
    if prop is None:
        return None
    value = prop.dt
    if isinstance(value, datetime.datetime):
        out = {}
        if value.tzinfo is None:
            out["floating"] = value.strftime("%Y%m%dT%H%M%S")
            return out
        out["utc"] = value.astimezone(pytz.utc).strftime("%Y%m%dT%H%M%SZ")
        return out
    return {"date": value.strftime("%Y%m%d")}


def rule_text(rrule):
    # vRecur.to_ical does not know RFC 7529's RSCALE and SKIP: the parts as read, in any order.
    parts = []
    for key, values in rrule.items():
        texts = []
        for value in values:
            if isinstance(value, datetime.datetime):
                if value.tzinfo is None:
                    texts.append(value.strftime("%Y%m%dT%H%M%S"))
                else:
                    texts.append(value.astimezone(pytz.utc).strftime("%Y%m%dT%H%M%SZ"))
            elif isinstance(value, datetime.date):
                texts.append(value.strftime("%Y%m%d"))
            else:
                texts.append(str(value))
        parts.append(key + "=" + ",".join(texts))
    return ";".join(parts)


def main():
    with open(sys.argv[1], "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    zones = [str(zone["TZID"]) for zone in calendar.walk("VTIMEZONE")]
    events = []
    for event in calendar.walk("VEVENT"):
        alarms = []
        for alarm in event.walk("VALARM"):
            trigger = alarm["TRIGGER"].dt
            alarms.append({
                "action": str(alarm["ACTION"]),
                "description": str(alarm.get("DESCRIPTION", "")),
                "minutes": int(trigger.total_seconds() // 60),
            })
        rrule = event.get("RRULE")
        events.append({
            "uid": str(event["UID"]),
            "recurrence_id": event["RECURRENCE-ID"].to_ical().decode() if "RECURRENCE-ID" in event else None,
            "summary": str(event.get("SUMMARY", "")),
            "description": str(event.get("DESCRIPTION", "")),
            "dtstamp": event["DTSTAMP"].dt.astimezone(pytz.utc).strftime("%Y%m%dT%H%M%SZ"),
            "dtstart": when(event.get("DTSTART")),
            "dtend": when(event.get("DTEND")),
            "rrule": rule_text(rrule) if rrule is not None else None,
            "x": {k: event[k].to_ical().decode() if hasattr(event[k], "to_ical") else str(event[k])
                  for k in event if k.startswith("X-")},
            "alarms": alarms,
        })
    json.dump({
        "prodid": str(calendar["PRODID"]),
        "version": str(calendar["VERSION"]),
        "calscale": str(calendar.get("CALSCALE", "")),
        "zones": sorted(zones),
        "events": events,
    }, sys.stdout, ensure_ascii=False)


main()
