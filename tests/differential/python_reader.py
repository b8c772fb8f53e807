#!/usr/bin/env python3
"""Reads messages with Python's email package (policy=default) and prints one
JSON record per message, the reading that the differential check compares.

    python_reader.py ROOT < list-of-relative-paths

Each record holds what the package reads, unnormalized: scripts/differential
normalizes the three readers' records in one place.
"""
import email
import email.policy
import hashlib
import json
import sys
from datetime import timezone


def readable(value):
    """Bytes that are not ASCII stand as surrogate escapes in the package's
    strings; it shows them as UTF-8 (with U+FFFD where that fails), and so
    do we."""
    if isinstance(value, str):
        return value.encode("utf-8", "surrogateescape").decode("utf-8", "replace")
    if isinstance(value, list):
        return [readable(v) for v in value]
    if isinstance(value, dict):
        return {k: readable(v) for k, v in value.items()}
    return value


def guarded(read):
    """What read() gives, or the mark of a reader failure."""
    try:
        return readable(read())
    except Exception as error:  # a peer's failure is a reading of its own
        return {"error": type(error).__name__}


def header_text(msg, name):
    value = msg.get(name)
    return None if value is None else str(value)


def mailboxes(msg, name):
    header = msg.get(name)
    if header is None:
        return None
    return [[a.display_name, a.username, a.domain] for a in header.addresses]


def utc_seconds(msg):
    header = msg.get("date")
    if header is None or header.datetime is None:
        return None
    moment = header.datetime
    if moment.tzinfo is None:  # "-0000": the zone is unknown, the time is UTC
        moment = moment.replace(tzinfo=timezone.utc)
    return int(moment.timestamp())


def trimmed_length(text):
    return len(text.rstrip())


def part_record(part):
    record = {"type": part.get_content_type()}
    if part.is_multipart():
        return record
    record["charset"] = part.get_param("charset")
    record["filename"] = guarded(part.get_filename)
    cte = part.get("content-transfer-encoding")
    record["encoding"] = None if cte is None else cte.cte
    body = part.get_payload(decode=True) or b""
    record["size"] = len(body)
    record["sha1"] = hashlib.sha1(body).hexdigest()
    if part.get_content_maintype() == "text":
        record["text"] = guarded(lambda: trimmed_length(part.get_content()))
    return record


def message_record(name, data):
    msg = email.message_from_bytes(data, policy=email.policy.default)
    return {
        "message": name,
        "subject": guarded(lambda: header_text(msg, "subject")),
        "from": guarded(lambda: mailboxes(msg, "from")),
        "to": guarded(lambda: mailboxes(msg, "to")),
        "cc": guarded(lambda: mailboxes(msg, "cc")),
        "date": guarded(lambda: utc_seconds(msg)),
        "message_id": guarded(lambda: header_text(msg, "message-id")),
        "parts": guarded(lambda: [part_record(p) for p in msg.walk()]),
    }


def main():
    root = sys.argv[1]
    for line in sys.stdin:
        name = line.rstrip("\n")
        if not name:
            continue
        with open(f"{root}/{name}", "rb") as f:
            data = f.read()
        try:
            record = message_record(name, data)
        except Exception as error:
            record = {"message": name, "parts": {"error": type(error).__name__}}
        print(json.dumps(record))


if __name__ == "__main__":
    main()
