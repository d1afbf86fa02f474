#!/usr/bin/env python3
# Writes icalendar-python.ics with python3-icalendar (Debian's package), the library many
# calendar tools and servers use to write their files. Run by hand when the fixture is to be
# made again; the build and the tests need only the file it wrote.
import datetime as dt

import pytz

from icalendar import Alarm, Calendar, Event, Journal, Todo

berlin = pytz.timezone("Europe/Berlin")  # pytz: TZID=Europe/Berlin (zoneinfo gives CET/CEST)
cal = Calendar()
cal.add("prodid", "-//python-icalendar//fixture//EN")
cal.add("version", "2.0")
stamp = dt.datetime(2024, 1, 1, tzinfo=dt.timezone.utc)


def event(uid, summary, start, end=None, **more):
    e = Event()
    e.add("uid", uid)
    e.add("dtstamp", stamp)
    e.add("summary", summary)
    e.add("dtstart", start)
    if end is not None:
        e.add("dtend", end)
    for key, value in more.items():
        e.add(key.replace("_", "-"), value)
    cal.add_component(e)
    return e


event("winter@py", "冬天的会", berlin.localize(dt.datetime(2024, 1, 15, 9, 0)),
      berlin.localize(dt.datetime(2024, 1, 15, 10, 30)), description="第一行\n第二行")
event("summer@py", "夏天的会", berlin.localize(dt.datetime(2024, 7, 15, 9, 0)),
      berlin.localize(dt.datetime(2024, 7, 15, 10, 0)))
event("utc@py", "UTC time", dt.datetime(2024, 3, 1, 1, 0, tzinfo=dt.timezone.utc),
      duration=dt.timedelta(minutes=45))
event("floating@py", "Floating", dt.datetime(2024, 3, 2, 9, 0))
event("day@py", "一整天", dt.date(2024, 3, 8), dt.date(2024, 3, 9))
event("days@py", "三天", dt.date(2024, 3, 11), dt.date(2024, 3, 14))
weekly = event("weekly@py", "每周例会", berlin.localize(dt.datetime(2024, 3, 4, 9, 0)),
               berlin.localize(dt.datetime(2024, 3, 4, 10, 0)),
               rrule={"freq": "weekly", "byday": ["MO"], "count": 10},
               exdate=berlin.localize(dt.datetime(2024, 3, 18, 9, 0)))
alarm = Alarm()
alarm.add("action", "DISPLAY")
alarm.add("description", "每周例会")
alarm.add("trigger", dt.timedelta(minutes=-15))
weekly.add_component(alarm)
event("weekly@py", "每周例会(改到周二)", berlin.localize(dt.datetime(2024, 3, 26, 14, 0)),
      berlin.localize(dt.datetime(2024, 3, 26, 15, 0)),
      recurrence_id=berlin.localize(dt.datetime(2024, 3, 25, 9, 0)))
event("extra@py", "加开", dt.datetime(2024, 4, 1, 8, 0), dt.datetime(2024, 4, 1, 9, 0),
      rdate=[dt.datetime(2024, 4, 3, 8, 0), dt.datetime(2024, 4, 5, 8, 0)])
event("hourly@py", "每小时", dt.datetime(2024, 4, 2, 8, 0), rrule={"freq": "hourly", "count": 3})
todo = Todo()
todo.add("uid", "todo@py")
todo.add("dtstamp", stamp)
todo.add("summary", "交报告")
todo.add("due", dt.datetime(2024, 5, 10, 17, 0, tzinfo=dt.timezone.utc))
cal.add_component(todo)
journal = Journal()
journal.add("uid", "journal@py")
journal.add("dtstamp", stamp)
journal.add("summary", "日记")
journal.add("dtstart", dt.date(2024, 5, 1))
cal.add_component(journal)

with open("icalendar-python.ics", "wb") as f:
    f.write(cal.to_ical())
