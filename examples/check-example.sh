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
without() { # without FILE NAME...: the message, LF line ends, without the head's fields NAME
    tr -d '\r' <"$1" | awk -v names=" ${*:2} " '
        head && /^$/ { head = 0 } head && /^[ \t]/ { if (!skip) print; next }
        head { split($0, field, ":"); skip = index(names, " " field[1] " ") > 0; if (!skip) print; next }
        { print }' head=1
}

case $name in
verify)
    # A throwaway GnuPG home with messages that gpg signed and encrypted.
    bash "$examples/../tests/crypto/make-fixtures.sh" "$work/crypto" >/dev/null
    trap 'GNUPGHOME=$work/crypto/home gpgconf --kill all; GNUPGHOME=$work/crypto/stranger gpgconf --kill all; rm -rf "$work"' EXIT
    GNUPGHOME=$work/crypto/home "$bin/example-verify" "$work/crypto/pgp-signed.eml" >"$work/out.txt" \
        || fail "the signature is not valid"
    expect "$work/out.txt" "0: valid, Alice Example <alice@example.org>, "
    expect "$work/out.txt" "[unencrypted part 1]"
    status=0
    GNUPGHOME=$work/crypto/home "$bin/example-verify" "$work/crypto/pgp-signed-tampered.eml" >"$work/bad.txt" || status=$?
    [ "$status" = 1 ] || fail "a tampered message verifies"
    expect "$work/bad.txt" "0: bad, "
    GNUPGHOME=$work/crypto/home "$bin/example-verify" "$work/crypto/pgp-signed-inside-encrypted.eml" >"$work/enc.txt" \
        || fail "the signature inside the encryption is not valid"
    expect "$work/enc.txt" "[encrypted part 1]"
    ;;
summary)
    summary "$examples/welcome.eml" "$work/out.txt"
    expect "$work/out.txt" "Subject: Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out.txt" "Attachments: 1"
    expect "$work/out.txt" "    1.1  text/plain  "
    expect "$work/out.txt" "5 nodes"
    expect "$work/out.txt" "Defects: 0"
    # A message with faults: each is listed with its part and where it lies.
    summary "$examples/broken.eml" "$work/broken.txt"
    expect "$work/broken.txt" "Defects: 5"
    expect "$work/broken.txt" "    0  missing-closing-delimiter  body: "
    expect "$work/broken.txt" "    0  unencoded-8bit-header  Subject: "
    expect "$work/broken.txt" "    1  undeclared-8bit-text  body: "
    expect "$work/broken.txt" "    2  invalid-base64-character  body byte 8: "
    ;;
readabletext)
    "$bin/example-readabletext" "$examples/welcome.eml" >"$work/plain.txt"
    expect "$work/plain.txt" "a subject with umlauts, names in three scripts, a text in two versions"
    expect "$work/plain.txt" "Schöne Grüße,"
    # The HTML version as plain text: one line per paragraph, no markup.
    "$bin/example-readabletext" --html "$examples/welcome.eml" >"$work/html.txt"
    expect "$work/html.txt" "welcome to Ostrel! This message carries what everyday mail carries: a subject with umlauts"
    expect "$work/html.txt" "ostrel text --html examples/welcome.eml"
    grep -q '<' "$work/html.txt" && fail "markup in the text of the HTML version"
    cmp -s "$work/plain.txt" "$work/html.txt" && fail "--html printed the plain version"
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
    expect "$work/out.txt" "Defects: 0"
    mkdir "$work/saved"
    "$bin/example-saveattachments" "$work/composed.eml" "$work/saved" >/dev/null
    cmp -s "$work/notes.txt" "$work/saved/notes.txt" || fail "the attachment does not come back as it went in"
    # Binary data (NUL, CR, bytes over 0x7F, no final line end) travels too.
    printf '\000\001\r\n\377\376 data\r' >"$work/data.bin"
    "$bin/example-compose" "$work/data.bin" "$work/binary.eml"
    lint "$work/binary.eml"
    pydefects "$work/binary.eml"
    mkdir "$work/binary"
    "$bin/example-saveattachments" "$work/binary.eml" "$work/binary" >/dev/null
    cmp -s "$work/data.bin" "$work/binary/data.bin" || fail "the binary attachment does not come back as it went in"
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
    # Every other byte is the original's.
    [ "$(without "$work/edited.eml" Subject X-Checked-By)" = "$(without "$examples/welcome.eml" Subject Return-Path)" ] \
        || fail "more than the edited headers changed"
    summary "$work/edited.eml" "$work/out.txt"
    expect "$work/out.txt" "Subject: [geprüft] Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out.txt" "5 nodes"
    # The attachment's bytes are those of the original.
    mkdir "$work/a" "$work/b"
    "$bin/example-saveattachments" "$examples/welcome.eml" "$work/a" >/dev/null
    "$bin/example-saveattachments" "$work/edited.eml" "$work/b" >/dev/null
    cmp -s "$work/a/Übersicht für Renée.pdf" "$work/b/Übersicht für Renée.pdf" || fail "the attachment changed"
    ;;
walkmailbox)
    "$bin/example-walkmailbox" "$examples/inbox.mbox" >"$work/out.txt"
    [ "$(wc -l <"$work/out.txt")" = 3 ] || { cat "$work/out.txt" >&2; fail "not three messages"; }
    expect "$work/out.txt" "1  0  alice@example.org  Reading an mbox with Ostrel  attachments: 0"
    expect "$work/out.txt" "  bob@example.net  Re: Reading an mbox with Ostrel  attachments: 1"
    expect "$work/out.txt" "  renee@example.net  Grüße aus Lyon  attachments: 0"
    # Each offset is that of the message's envelope line.
    offsets=$(grep -b '^From ' "$examples/inbox.mbox" | cut -d: -f1 | tr '\n' ' ')
    [ "$(awk '{ printf "%s ", $2 }' "$work/out.txt")" = "$offsets" ] || fail "the offsets are not those of the From lines"
    # A single message file is a mailbox of one.
    "$bin/example-walkmailbox" "$examples/welcome.eml" >"$work/one.txt"
    expect "$work/one.txt" "1  0    Willkommen bei Ostrel – schöne Grüße aus Köln  attachments: 1"
    ;;
mailboxcopy)
    # Messages into an mbox, the mbox into a Maildir, the Maildir into an mbox again.
    "$bin/example-mailboxcopy" "$examples/welcome.eml" "$work/copy.mbox"
    "$bin/example-mailboxcopy" "$examples/inbox.mbox" "$work/copy.mbox"
    "$bin/example-mailboxcopy" "$work/copy.mbox" "$work/Maildir/"
    [ "$(ls "$work/Maildir/new" | wc -l)" = 4 ] && [ -z "$(ls "$work/Maildir/tmp")" ] || fail "the Maildir's new and tmp"
    # The mbox quoting is undone in the Maildir and done again in the mbox.
    grep -l '^From now on' "$work/Maildir/new/"* >/dev/null || fail "the quoted From line was not read back"
    "$bin/example-mailboxcopy" "$work/Maildir" "$work/again.mbox"
    grep -c '^From ' "$work/again.mbox" | grep -qx 4 || fail "four envelope lines in the mbox"
    grep -qx '>From now on.*' "$work/again.mbox" || fail "the From line in the body was not quoted"
    "$bin/example-walkmailbox" "$work/copy.mbox" >"$work/out.txt"
    expect "$work/out.txt" "1  0  MAILER-DAEMON  Willkommen bei Ostrel – schöne Grüße aus Köln"
    expect "$work/out.txt" "  bob@example.net  Re: Reading an mbox with Ostrel"
    # The Maildir has no envelopes and no order: the subjects and attachments, sorted, are the same.
    "$bin/example-walkmailbox" "$work/again.mbox" >"$work/again.txt"
    subjects() { sed -E 's/^[0-9]+  [0-9]+  [^ ]*  //' "$1" | sort; }
    [ "$(subjects "$work/out.txt")" = "$(subjects "$work/again.txt")" ] || fail "the messages changed on the way"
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
