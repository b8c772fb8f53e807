#!/usr/bin/env bash
# Runs one example program on a message of examples/ and checks what it
# printed or wrote; what an example writes must also pass `ostrel lint`.
#   check-example.sh NAME BUILD_DIR EXAMPLES_DIR [OSTREL_TOOL]
set -euo pipefail
name=$1 bin=$2 examples=$3 ostrel=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-example.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "examples.$name: $*" >&2; exit 1; }
expect() { # expect FILE TEXT: the file holds the text on some line
    grep -qF -- "$2" "$1" || { cat "$1" >&2; fail "no line with: $2"; }
}
lint() { # the message must read without anything tolerated
    [ -z "$ostrel" ] && return 0
    "$ostrel" lint "$1" >"$work/lint.txt" 2>&1 || { cat "$work/lint.txt" >&2; fail "ostrel lint: $1"; }
}
pydefects() { # Python's email package (policy=default) must find no defect either
    command -v python3 >/dev/null || return 0
    python3 "$examples/../scripts/pydefects.py" "$1" >"$work/pydefects.txt" 2>&1 \
        || { cat "$work/pydefects.txt" >&2; fail "Python's email finds defects in $1"; }
}
header() { # header FILE NAME: the unfolded value of the first header NAME
    tr -d '\r' <"$1" | awk -v name="$2:" '
        /^$/ { exit } /^[ \t]/ { if (found == 1) { sub(/^[ \t]+/, " "); value = value $0 }; next }
        found == 1 { found = 2 } found == 0 && index($0, name) == 1 { found = 1; value = substr($0, length(name) + 1) }
        END { sub(/^ +/, "", value); print value }'
}
summary() { "$bin/example-summary" "$1" >"$2" || fail "summary cannot read $1"; }

case $name in
summary)
    summary "$examples/welcome.eml" "$work/out.txt"
    expect "$work/out.txt" "Subject: Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out.txt" "Attachments: 1"
    expect "$work/out.txt" "    1.1  text/plain  "
    expect "$work/out.txt" "5 nodes"
    ;;
saveattachments)
    mkdir "$work/saved"
    "$bin/example-saveattachments" "$examples/welcome.eml" "$work/saved" >"$work/out.txt"
    [ -s "$work/saved/Übersicht für Renée.pdf" ] || fail "the attachment was not written"
    head -c 5 "$work/saved/Übersicht für Renée.pdf" | grep -q '%PDF-' || fail "the attachment is not the decoded PDF"
    # A second run must not overwrite what is there.
    "$bin/example-saveattachments" "$examples/welcome.eml" "$work/saved" >"$work/again.txt" 2>&1
    expect "$work/again.txt" "not saved"
    ;;
compose)
    printf 'Zeile eins\nZeile zwei\n' >"$work/notes.txt"
    "$bin/example-compose" "$work/notes.txt" "$work/composed.eml"
    grep -q $'\r$' "$work/composed.eml" || fail "no CR LF line ends"
    lint "$work/composed.eml"
    pydefects "$work/composed.eml"
    summary "$work/composed.eml" "$work/out.txt"
    expect "$work/out.txt" "Subject: Die Übersicht für Renée"
    expect "$work/out.txt" "Attachments: 1"
    expect "$work/out.txt" "3 nodes"
    mkdir "$work/saved"
    "$bin/example-saveattachments" "$work/composed.eml" "$work/saved" >/dev/null
    cmp -s "$work/notes.txt" "$work/saved/notes.txt" || fail "the attachment does not come back as it went in"
    ;;
reply)
    "$bin/example-reply" "$examples/welcome.eml" "$work/reply.eml"
    lint "$work/reply.eml"
    [ "$(header "$work/reply.eml" In-Reply-To)" = "<welcome.20261201091500@mail.example.org>" ] || fail "In-Reply-To"
    [ "$(header "$work/reply.eml" References)" = "<welcome.20261201091500@mail.example.org>" ] || fail "References"
    summary "$work/reply.eml" "$work/out.txt"
    expect "$work/out.txt" "Subject: Re: Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out.txt" "From: Renée Dupré"
    # Replying to the reply: "Re:" once, the thread grows by one identifier.
    "$bin/example-reply" "$work/reply.eml" "$work/reply2.eml"
    lint "$work/reply2.eml"
    summary "$work/reply2.eml" "$work/out2.txt"
    expect "$work/out2.txt" "Subject: Re: Willkommen"
    grep -q "Re: Re:" "$work/out2.txt" && fail "a second Re:"
    first_id=$(header "$work/reply.eml" Message-ID)
    [ "$(header "$work/reply2.eml" References)" = "<welcome.20261201091500@mail.example.org> $first_id" ] || fail "References of the second reply"
    [ "$(header "$work/reply2.eml" In-Reply-To)" = "$first_id" ] || fail "In-Reply-To of the second reply"
    ;;
editheader)
    "$bin/example-editheader" "$examples/welcome.eml" "$work/edited.eml"
    lint "$work/edited.eml"
    [ "$(header "$work/edited.eml" X-Checked-By)" = "editheader" ] || fail "X-Checked-By"
    grep -q "^Return-Path:" "$work/edited.eml" && fail "Return-Path is still there"
    summary "$work/edited.eml" "$work/out.txt"
    expect "$work/out.txt" "Subject: [geprüft] Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out.txt" "5 nodes"
    # The attachment's bytes are those of the original.
    mkdir "$work/a" "$work/b"
    "$bin/example-saveattachments" "$examples/welcome.eml" "$work/a" >/dev/null
    "$bin/example-saveattachments" "$work/edited.eml" "$work/b" >/dev/null
    cmp -s "$work/a/Übersicht für Renée.pdf" "$work/b/Übersicht für Renée.pdf" || fail "the attachment changed"
    ;;
mailboxcopy)
    # Two messages into an mbox, the mbox into a Maildir, the Maildir into an mbox again.
    "$bin/example-mailboxcopy" "$examples/welcome.eml" "$work/copy.mbox" >"$work/out1.txt"
    "$bin/example-mailboxcopy" "$examples/signed.eml" "$work/copy.mbox" >>"$work/out1.txt"
    "$bin/example-mailboxcopy" "$work/copy.mbox" "$work/Maildir/" >"$work/out2.txt"
    expect "$work/out2.txt" "1  Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out2.txt" "2  Ostrel 5.24.3 released"
    "$bin/example-mailboxcopy" "$work/Maildir" "$work/again.mbox" >"$work/out3.txt"
    [ "$(wc -l <"$work/out3.txt")" = 2 ] || fail "the Maildir does not hold two messages"
    [ "$(ls "$work/Maildir/new" | wc -l)" = 2 ] && [ -z "$(ls "$work/Maildir/tmp")" ] || fail "the Maildir's new and tmp"
    grep -c '^From ' "$work/copy.mbox" | grep -qx 2 || fail "two envelope lines in the mbox"
    if [ -n "$ostrel" ]; then
        "$ostrel" extract -m 1 "$work/copy.mbox" 0 >"$work/first.eml"
        tr -d '\r' <"$examples/welcome.eml" | cmp -s - "$work/first.eml" || fail "the first message changed on the way"
    fi
    ;;
*)
    fail "no such example"
    ;;
esac
echo "examples.$name: passed"
