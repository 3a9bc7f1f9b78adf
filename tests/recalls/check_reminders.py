#!/usr/bin/python3
"""Reads the messages an SMTP test server kept (<n>.eml and <n>.json in the spool folder given) and prints
one JSON object per message: the envelope's recipients, the To field, the subject, the text, and the
calendar attachment as Python's icalendar module reads it, with the checks of RFC 5545's line rules
(every line ends with CR LF, none longer than 75 octets)."""
import email
import email.policy
import json
import os
import sys

import icalendar

spool = sys.argv[1]
out = []
n = 1
while os.path.exists(os.path.join(spool, "%d.json" % n)):
    with open(os.path.join(spool, "%d.json" % n), encoding="utf-8") as f:
        info = json.load(f)
    with open(os.path.join(spool, "%d.eml" % n), "rb") as f:
        msg = email.message_from_bytes(f.read(), policy=email.policy.default)
    item = {"rcpt": info["rcpt"], "to": str(msg["To"]), "subject": str(msg["Subject"]),
            "contentType": msg.get_content_type(), "text": "", "calendars": []}
    for part in msg.walk():
        if part.get_content_type() == "text/plain":
            item["text"] = part.get_content()
        elif part.get_content_type() == "text/calendar":
            raw = part.get_payload(decode=True)
            lines = raw.split(b"\r\n")
            cal = icalendar.Calendar.from_ical(raw)
            events = [c for c in cal.walk("VEVENT")]
            zones = [str(c["TZID"]) for c in cal.walk("VTIMEZONE")]
            ev = events[0]
            start = ev.decoded("DTSTART")
            end = ev.decoded("DTEND")
            item["calendars"].append({
                "filename": part.get_filename(),
                "method": part.get_content_type() and part.get_param("method"),
                "crlf": raw.endswith(b"\r\n") and b"\n" not in raw.replace(b"\r\n", b""),
                "longest": max(len(l) for l in lines),
                "folded": any(l.startswith(b" ") for l in lines),
                "events": len(events),
                "zones": zones,
                "uid": str(ev["UID"]),
                "dtstamp": ev.decoded("DTSTAMP").isoformat(),
                "start": start.isoformat(),
                "end": end.isoformat(),
                "tzid": ev["DTSTART"].params.get("TZID"),
                "utcoffset": start.utcoffset().total_seconds(),
                "organizer": str(ev["ORGANIZER"]),
                "organizerName": ev["ORGANIZER"].params.get("CN"),
                "summary": str(ev["SUMMARY"]),
                "description": str(ev.get("DESCRIPTION", "")),
            })
    out.append(item)
    n += 1
json.dump(out, sys.stdout)
