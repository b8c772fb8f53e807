#!/usr/bin/env python3
"""The defects that Python's email package (policy=default) finds in a message.

As a program: scripts/pydefects.py FILE prints one line per defect (part
number in walk order, header or "part", defect class, text) and exits with
1 when there is any, 0 when there is none. As a module: python_defects().
"""
import email
import email.policy
import sys


def message_bytes(data):
    """The message of a file: without an mbox "From " line, and only the first of an mbox."""
    if data.startswith(b'From '):
        data = data.split(b'\n', 1)[1] if b'\n' in data else b''
        end = data.find(b'\nFrom ')
        if end >= 0:
            data = data[:end + 1]
    return data


def python_defects(data):
    """(part, where, class name, text) for every defect, headers and payloads read."""
    message = email.message_from_bytes(message_bytes(data), policy=email.policy.default)
    found = []
    for number, part in enumerate(message.walk()):
        for name, value in part.items():  # reading a header parses it
            for defect in getattr(value, 'defects', ()):
                found.append((number, name, type(defect).__name__, str(defect)))
        if not part.is_multipart():
            part.get_payload(decode=True)  # decoding adds the payload's defects
        for defect in part.defects:
            found.append((number, 'part', type(defect).__name__, str(defect)))
    return found


def main():
    if len(sys.argv) != 2:
        sys.stderr.write('usage: pydefects.py FILE\n')
        return 2
    with open(sys.argv[1], 'rb') as f:
        found = python_defects(f.read())
    for number, where, kind, text in found:
        print(number, where, kind, text, sep='\t')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
