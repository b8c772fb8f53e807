#!/usr/bin/env bash
# Checks of what the ostrel tool writes that the fixed cases cannot hold:
# JSON that strict readers take, no half document on standard output when
# memory runs out, files and directories named in any encoding, and no
# binary written to a terminal.
#   output.sh TOOL SOURCE_ROOT WORK_DIR CHECK
# Exits 0 when the check holds, 77 when it is skipped, 1 otherwise.
set -uo pipefail

source "$(dirname "$0")/checks.sh" "$@"

# Every string of every JSON document in the file (one per line with --lines)
# is Unicode text: no lone surrogate (Python's strict UTF-8 codec refuses
# them) and no noncharacter (RFC 7493 section 2.1).
strict_json() {
    python3 - "$@" <<'PYTHON' || fail "$1 is not strict JSON"
import json, sys

def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, list):
        for element in value:
            yield from strings(element)
    elif isinstance(value, dict):
        for key, element in value.items():
            yield key
            yield from strings(element)

raw = open(sys.argv[1], "rb").read()
text = raw.decode("utf-8")  # strict: no surrogate in the bytes
documents = text.splitlines() if len(sys.argv) > 2 else [text]
for document in documents:
    for s in strings(json.loads(document)):
        s.encode("utf-8")  # strict: no surrogate written as an escape
        for c in s:
            code = ord(c)
            if 0xFDD0 <= code <= 0xFDEF or (code & 0xFFFE) == 0xFFFE:
                sys.exit("noncharacter U+%04X in %r" % (code, s))
PYTHON
    jq -e . "$1" > /dev/null || fail "jq refuses $1"
}

case $check in
strict-json)
    # The Subject's UTF-7 encoded-word decodes to half a surrogate pair.
    run "$tool" json "$data/not-unicode.eml"
    expect_status 0
    strict_json out
    grep -q '"subject": "\\ufffd half a pair\|"subject": "� half a pair' out || fail "the Subject: $(grep subject out)"
    grep -q '"kind": "invalid-unicode"' out || fail "no defect says what was replaced"
    run "$tool" scan --json "$data/not-unicode.eml" "$data/sample.mbox"
    expect_status 0
    strict_json out --lines
    run "$tool" lint --json "$data/not-unicode.eml"
    strict_json out
    ;;
out-of-memory)
    # A message of many small parts, then a base64 part of 48 MiB: it is
    # read and parsed within the limit, but its decoding (for the part's
    # SHA-256) is not, after the document has begun.
    python3 - <<'PYTHON' || fail "cannot make the message"
import base64
parts = ["--b\nContent-Type: text/plain; name=\"part-%d.txt\"\n\nsmall part %d\n" % (i, i) for i in range(400)]
large = base64.encodebytes(b"\x00\x01\x02" * (16 * 1024 * 1024)).decode()
parts.append("--b\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n\n" + large)
head = ("From: a@example.org\nDate: Tue, 1 Dec 2026 08:00:00 +0000\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n")
open("large-last.eml", "w").write(head + "".join(parts) + "--b--\n")
PYTHON
    base=$(least_address_space)
    [ "$base" -gt 0 ] || fail "the tool does not start under any limit"
    size_kib=$(( $(stat -c %s large-last.eml) / 1024 ))
    limit=$((base + size_kib * 3 / 2))
    for command in json lint; do
        status=0
        (ulimit -v "$limit" && exec "$tool" "$command" large-last.eml) > out 2> err || status=$?
        [ "$status" = 2 ] || fail "$command: exit status $status under the limit, expected 2"
        [ ! -s out ] || fail "$command wrote $(wc -c < out) bytes to standard output before it ran out of memory"
        expect_one_error_line "memory"
    done
    # Without the limit the document is whole, and far longer than one piece of output.
    run "$tool" json large-last.eml
    expect_status 0
    [ "$(wc -c < out)" -gt 262144 ] || fail "the whole document has only $(wc -c < out) bytes"
    python3 -c 'import json, sys; json.load(open("out"))' || fail "the whole document is no JSON"
    ;;
non-utf8-save)
    directory=$(printf 'saved-\xe9')
    run "$tool" attachments "$root/examples/welcome.eml" --save "$(printf "$directory/in-\xff")"
    expect_status 0
    [ -f "$(printf "$directory/in-\xff")/Übersicht für Renée.pdf" ] || fail "not saved where asked: $(ls -R)"
    grep -q -- '-> saved-\\xe9/in-\\xff/Übersicht für Renée.pdf$' out || fail "the listing: $(cat out)"
    [ "$(find . -name '*\?*' | wc -l)" = 0 ] || fail "a name lost its bytes: $(find .)"
    # Saved again: the names are taken, the new files numbered.
    run "$tool" attachments "$root/examples/welcome.eml" --save "$(printf "$directory/in-\xff")"
    expect_status 0
    [ -f "$(printf "$directory/in-\xff")/Übersicht für Renée-1.pdf" ] || fail "not numbered: $(ls -R)"
    ;;
non-utf8-output)
    name=$(printf 'part-\xe9.pdf')
    run "$tool" extract "$root/examples/welcome.eml" 2 -o "$name"
    expect_status 0
    [ "$(ls)" = "$(printf 'err\nout\npart-\xe9.pdf')" ] || fail "files: $(ls | od -c)"
    run "$tool" extract "$root/examples/welcome.eml" 2
    cmp -s out "$name" || fail "the file differs from the part"
    # Replaced at once when it exists; its mode is kept.
    chmod 0640 "$name"
    run "$tool" extract "$root/examples/welcome.eml" 1.1 -o "$name"
    expect_status 0
    [ "$(stat -c %a "$name")" = 640 ] || fail "mode $(stat -c %a "$name") after the replacement"
    run "$tool" extract "$root/examples/welcome.eml" 2 -o "$(printf 'missing-\xff/x.pdf')"
    expect_status 2
    grep -q "cannot write 'missing-\\\\xff/x.pdf': No such file or directory" err || fail "error: $(cat err)"
    ;;
extract-terminal)
    # script(1) (bsdutils, essential in Debian) gives the tool a terminal as
    # its standard output: binary is refused there unless -o asks for it.
    command -v script > /dev/null || { echo "no script(1): skipped"; exit 77; }
    on_terminal() {
        script -qec "$1" /dev/null < /dev/null | tr -d '\r'
    }
    message=$root/examples/welcome.eml
    shown=$(on_terminal "'$tool' extract '$message' 2; echo status=\$?")
    grep -q "part 2 is binary (application/pdf)" <<< "$shown" || fail "binary not refused: $shown"
    grep -q "status=2" <<< "$shown" || fail "refused without status 2: $shown"
    shown=$(on_terminal "'$tool' extract '$message' 2 -o -")
    grep -q "%PDF-1.4" <<< "$shown" || fail "-o - did not write the part: $shown"
    shown=$(on_terminal "'$tool' extract '$message' 1.1; echo status=\$?")
    grep -q "Hello Ren" <<< "$shown" && grep -q "status=0" <<< "$shown" || fail "text not written: $shown"
    run "$tool" extract "$message" 2
    expect_status 0
    [ "$(head -c 8 out)" = "%PDF-1.4" ] || fail "redirected output lost the part"
    ;;
*)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
exit 0
