#!/usr/bin/python3
"""Reads an exported timetable back with software this program did not write.

  read_timetable_export.py ics FILE   parses the file with the icalendar package (Debian's
                                      python3-icalendar) and prints its events as JSON
  read_timetable_export.py csv FILE   parses the file with Python's csv module and prints its rows

Exits with status 1 and a message on standard error when the file does not parse cleanly.
"""

import csv
import datetime
import json
import sys


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def utc_text(value):
    if not isinstance(value, datetime.datetime) or value.tzinfo is None:
        fail("not a UTC date-time: %r" % (value,))
    if value.utcoffset() != datetime.timedelta(0):
        fail("not in UTC: %r" % (value,))
    return value.strftime("%Y%m%dT%H%M%SZ")


def read_ics(path):
    import icalendar

    with open(path, "rb") as handle:
        raw = handle.read()
    if not raw.endswith(b"\r\n"):
        fail("the file does not end with CR LF")
    for number, line in enumerate(raw.split(b"\r\n")[:-1], start=1):
        if b"\n" in line or b"\r" in line:
            fail("line %d has a bare line break" % number)
        if len(line) > 75:
            fail("line %d is %d octets long" % (number, len(line)))
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            fail("line %d is not whole UTF-8 (a character was split)" % number)

    calendar = icalendar.Calendar.from_ical(raw)
    components = list(calendar.walk())
    for component in components:
        if component.errors:
            fail("%s: %s" % (component.name, component.errors))
    if calendar.name != "VCALENDAR":
        fail("top level is %s" % calendar.name)

    events = []
    for event in calendar.walk("VEVENT"):
        events.append({
            "uid": str(event["UID"]),
            "dtstamp": utc_text(event.decoded("DTSTAMP")),
            "dtstart": utc_text(event.decoded("DTSTART")),
            "duration": event.decoded("DURATION").total_seconds(),
            "summary": str(event["SUMMARY"]),
            "location": str(event["LOCATION"]),
            "description": str(event["DESCRIPTION"]),
            "transp": str(event["TRANSP"]),
        })
    return {
        "version": str(calendar["VERSION"]),
        "prodid": str(calendar["PRODID"]),
        "calscale": str(calendar["CALSCALE"]),
        "events": events,
    }


def read_csv(path):
    with open(path, "r", encoding="utf-8", newline="") as handle:
        rows = list(csv.reader(handle, strict=True))
    return {"rows": rows}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("ics", "csv"):
        fail(__doc__)
    try:
        result = read_ics(sys.argv[2]) if sys.argv[1] == "ics" else read_csv(sys.argv[2])
    except SystemExit:
        raise
    except Exception as error:  # any parser complaint fails the check
        fail("%s: %s" % (type(error).__name__, error))
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
