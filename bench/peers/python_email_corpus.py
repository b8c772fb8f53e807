#!/usr/bin/env python3
"""The corpus workloads with Python's email package (standard library).

    python_email_corpus.py --policy default|compat32 [--retain | --load-only] WORKLOAD LISTFILE ITERATIONS

The contract of bench/README.md: one untimed warm-up pass, ITERATIONS timed
passes, then the line "name workload messages bytes seconds MB/s msgs/s" and
the counters of one pass. What each workload does, through the package's API:

- structure: message_from_bytes, the decoded Subject, every mailbox of From
  and To (name and address, groups flattened), the Date as a timestamp, and
  for every part that walk() visits its media type with its charset,
  boundary and name parameters.
  With the default policy the header objects do the decoding (RFC 2047,
  RFC 2231). With compat32 the package's older helpers do it: decode_header
  and make_header for the Subject and the display names, getaddresses,
  parsedate_to_datetime, get_param with collapse_rfc2231_value.
- full: also get_payload(decode=True) of every leaf, and every text leaf as
  str (get_content with the default policy; bytes.decode of the payload in
  its charset with compat32; unknown charsets as Latin-1).
- roundtrip: parse and as_bytes().
As in our harness, CR LF is made LF first.
"""

import datetime
import email
import email.header
import email.policy
import email.utils
import os
import sys
import time

UTC = datetime.timezone.utc
COUNTER_NAMES = ["parts", "mailboxes", "dates", "subject", "params", "decoded", "text", "written"]
WORKLOADS = ["structure", "full", "roundtrip"]


class Counters:
    def __init__(self):
        for name in COUNTER_NAMES:
            setattr(self, name, 0)
        self.sink = 0

    def copy(self):
        other = Counters()
        other.__dict__.update(self.__dict__)
        return other


def decoded_words(value):
    """compat32: a header value with its RFC 2047 encoded-words decoded."""
    try:
        return str(email.header.make_header(email.header.decode_header(value)))
    except (email.errors.HeaderParseError, LookupError, UnicodeError, ValueError):
        return str(value)


def timestamp(moment):
    if moment.tzinfo is None:
        moment = moment.replace(tzinfo=UTC)  # "-0000": the time is UTC, the zone unknown
    return int(moment.timestamp())


def text_of(payload, charset):
    try:
        return payload.decode(charset or "us-ascii", "replace")
    except LookupError:
        return payload.decode("latin-1")


class Reader:
    """What both policies read of a message; each policy says how it reads
    a field through the hooks below."""

    def envelope(self, message, counters):
        subject = self.subject(message)
        if subject is not None:
            counters.subject += len(subject)
        for field in ("from", "to"):
            for name, address in self.mailboxes(message, field):
                counters.sink += len(name) + len(address)
                counters.mailboxes += 1
        date = self.date(message)
        if date is not None:
            counters.sink += timestamp(date)
            counters.dates += 1

    def part_type(self, part, counters):
        if part["content-type"] is None:
            return
        media_type, charset, boundary, name = self.content_type(part)
        counters.sink += len(media_type) + len(charset or "")
        for value in (boundary, name):
            if value:
                counters.sink += len(value)
                counters.params += 1


class DefaultPolicy(Reader):
    name = "python-email-default"
    policy = email.policy.default

    def subject(self, message):
        header = message["subject"]
        return None if header is None else str(header)

    def mailboxes(self, message, field):
        header = message[field]
        addresses = header.addresses if header is not None else ()
        return [(address.display_name, address.addr_spec) for address in addresses]

    def date(self, message):
        header = message["date"]
        return None if header is None else header.datetime

    def content_type(self, part):
        header = part["content-type"]
        params = header.params
        return header.content_type, params.get("charset"), params.get("boundary"), params.get("name")

    def text(self, part):
        try:
            return part.get_content()
        except LookupError:
            return part.get_payload(decode=True).decode("latin-1")


class Compat32Policy(Reader):
    name = "python-email-compat32"
    policy = email.policy.compat32

    def subject(self, message):
        value = message["subject"]
        return None if value is None else decoded_words(value)

    def mailboxes(self, message, field):
        values = [str(value) for value in message.get_all(field, [])]
        # a group's name leaves an empty pair behind
        return [(decoded_words(name), address) for name, address in email.utils.getaddresses(values)
                if name or address]

    def date(self, message):
        value = message["date"]
        if value is None:
            return None
        try:
            return email.utils.parsedate_to_datetime(str(value))
        except (TypeError, ValueError, IndexError, OverflowError):
            return None

    def content_type(self, part):
        name = part.get_param("name")
        if name is not None:
            name = email.utils.collapse_rfc2231_value(name)
        return part.get_content_type(), part.get_content_charset(), part.get_boundary(), name

    def text(self, part):
        return text_of(part.get_payload(decode=True), part.get_content_charset())


def walk_parts(reader, message, decode_leaves, counters):
    for part in message.walk():
        counters.parts += 1
        reader.part_type(part, counters)
        if not decode_leaves or part.is_multipart():
            continue
        payload = part.get_payload(decode=True)
        counters.decoded += len(payload) if payload is not None else 0
        if payload is not None and part.get_content_maintype() == "text":
            counters.text += len(reader.text(part))


def run_workload(reader, workload, raw, counters):
    message = email.message_from_bytes(raw.replace(b"\r\n", b"\n"), policy=reader.policy)
    if workload == "roundtrip":
        counters.written += len(message.as_bytes())
    else:
        reader.envelope(message, counters)
        walk_parts(reader, message, workload == "full", counters)
    return message


def load(list_file):
    messages = []
    with open(list_file) as handle:
        for line in handle:
            path = line.strip()
            if not path or path.startswith("#"):
                continue
            with open(path, "rb") as message:
                messages.append(message.read())
    return messages


def print_result(name, workload, messages, size, seconds, counters):
    rate = size / seconds / 1e6 if seconds > 0 else 0.0
    per_second = messages / seconds if seconds > 0 else 0.0
    print("%s %s %d %d %.6f %.2f %.1f" % (name, workload, messages, size, seconds, rate, per_second))
    if counters is not None:
        print("counters %s %s %s" % (name, workload,
                                      " ".join("%s %d" % (n, getattr(counters, n)) for n in COUNTER_NAMES)))
    sys.stdout.flush()


def usage():
    sys.stderr.write("usage: python_email_corpus.py --policy default|compat32 "
                     "[--retain | --load-only] WORKLOAD LISTFILE ITERATIONS\n")
    sys.exit(2)


def main(argv):
    if len(argv) < 2 or argv[0] != "--policy" or argv[1] not in ("default", "compat32"):
        usage()
    reader = DefaultPolicy() if argv[1] == "default" else Compat32Policy()
    argv = argv[2:]
    mode = "timed"
    if argv and argv[0] in ("--retain", "--load-only"):
        mode = argv[0][2:]
        argv = argv[1:]
    if len(argv) != 3 or argv[0] not in WORKLOADS or not argv[2].isdigit():
        usage()
    workload, list_file, iterations = argv[0], argv[1], int(argv[2])
    messages = load(list_file)
    size = sum(len(m) for m in messages)
    counters = Counters()
    if mode == "load-only":
        print_result(reader.name, workload, 0, 0, 0.0, counters)
        return
    if mode == "retain":
        start = time.perf_counter()
        trees = [run_workload(reader, workload, raw, counters) for raw in messages]
        print_result(reader.name, workload, len(messages), size, time.perf_counter() - start, counters)
        os._exit(0)  # the trees go with the process
    for raw in messages:
        run_workload(reader, workload, raw, counters)
    first_pass = counters.copy()
    start = time.perf_counter()
    for _ in range(iterations):
        for raw in messages:
            run_workload(reader, workload, raw, counters)
    seconds = time.perf_counter() - start
    print_result(reader.name, workload, len(messages) * iterations, size * iterations, seconds, first_pass)


if __name__ == "__main__":
    main(sys.argv[1:])
