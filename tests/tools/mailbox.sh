#!/usr/bin/env bash
# Checks of the ostrel tool on mailboxes that the fixed cases cannot hold:
# FIFOs and process substitutions, names that are not UTF-8, inputs too
# large to hold, a memory limit, standard input in bounded memory, and (on
# request) an mbox of more than 2 GiB.
#   mailbox.sh TOOL SOURCE_ROOT WORK_DIR CHECK
# Exits 0 when the check holds, 77 when it is skipped, 1 otherwise.
set -uo pipefail

source "$(dirname "$0")/checks.sh" "$@"

# The peak resident memory of a command in KiB, from the kernel (wait4).
peak_kib() {
    python3 -c '
import os, subprocess, sys
child = subprocess.Popen(sys.argv[2:], stdin=open(sys.argv[1], "rb") if sys.argv[1] != "-" else None,
                         stdout=open("out", "wb"), stderr=open("err", "wb"))
_, status, usage = os.wait4(child.pid, 0)
print(usage.ru_maxrss if os.waitstatus_to_exitcode(status) == 0 else -1)
' "$@"
}

case $check in
fifo)
    # A FIFO is opened once and read as it comes.
    "$tool" scan --date iso "$data/sample.mbox" > expected || fail "scan of the file"
    mkfifo fifo
    (cat "$data/sample.mbox" > fifo &)
    run timeout 60 "$tool" scan --date iso fifo
    expect_status 0
    cmp -s out expected || fail "scan of a FIFO differs: $(cat out)"
    (cat "$data/sample.mbox" > fifo &)
    run timeout 60 "$tool" tree -m 2 fifo
    expect_status 0
    grep -q "Second message" out || fail "tree -m 2 of a FIFO: $(cat out)"
    ;;
process-substitution)
    # More than the 16 KiB that a second open of the pipe would have lost.
    python3 "$root/bench/make-mailbox" --size 2M big.mbox 2> /dev/null || fail "make-mailbox"
    "$tool" scan --date iso -j 2 big.mbox > expected || fail "scan of the file"
    run timeout 120 "$tool" scan --date iso -j 2 <(cat big.mbox)
    expect_status 0
    cmp -s out expected || fail "scan of a process substitution differs"
    run timeout 120 "$tool" scan --date iso -j 2 - < big.mbox
    cmp -s out expected || fail "scan of standard input differs"
    ;;
non-utf8-names)
    name=$(printf 'caf\xe9.eml')
    cp "$data/old.eml" "$name"
    run "$tool" tree "$name"
    expect_status 0
    grep -q "A message from the last century" out || fail "tree of a file with a Latin-1 name: $(cat out err)"
    run "$tool" tree "$(printf 'caf\xe9-missing.eml')"
    expect_status 2
    expect_one_error_line "cannot open 'caf\\\\xe9-missing.eml': No such file or directory"
    mkdir -p Maildir/cur Maildir/new Maildir/tmp
    cp "$data/old.eml" "Maildir/cur/$(printf '1796371200.M1P1.h\xf4te:2,S')"
    cp "$data/scan.eml" "Maildir/new/1796457600.M2P1.host"
    run "$tool" scan --date iso Maildir
    expect_status 0
    [ "$(wc -l < out)" = 2 ] || fail "scan of a Maildir with a Latin-1 name: $(cat out err)"
    run "$tool" scan --json Maildir
    grep -q '"file":"cur/1796371200.M1P1.h\\\\xf4te:2,S"' out || fail "scan --json names the file: $(cat out)"
    run "$tool" headers -m 1 Maildir
    grep -q "Kim Example" out || fail "headers -m 1 of the Maildir: $(cat out err)"
    ;;
too-large)
    # 2.5 GB in one message: refused at once, from its size, in one line.
    truncate -s 2500000000 huge.eml
    run "$tool" tree huge.eml
    expect_status 2
    expect_one_error_line "cannot read 'huge.eml': the message has 2500000000 bytes, more than"
    # In a Maildir, the scan says which message failed and goes on with the others.
    mkdir -p Maildir/cur Maildir/new
    cp "$data/old.eml" Maildir/cur/1796371200.M1P1.host:2,S
    cp huge.eml Maildir/new/1796457600.M2P1.host
    cp "$data/scan.eml" Maildir/new/1796544000.M3P1.host
    run "$tool" scan --date iso -j 2 Maildir
    expect_status 2
    expect_one_error_line "cannot read message 2 of 'Maildir', file new/1796457600.M2P1.host: the message has 2500000000 bytes"
    [ "$(wc -l < out)" = 3 ] || fail "scan lists every message: $(cat out)"
    grep -q '^   2 .*(unreadable)$' out || fail "scan marks the unreadable message: $(cat out)"
    ;;
memory-limit)
    base=$(least_address_space)
    [ "$base" -gt 0 ] || fail "the tool does not start under any limit"
    limit=$((base + 40960))
    truncate -s 100M large.eml
    status=0
    (ulimit -v "$limit" && exec "$tool" tree large.eml) > out 2> err || status=$?
    expect_status 2
    expect_one_error_line "memory"
    # A scan fails the one message that does not fit, and goes on.
    mkdir -p Maildir/cur
    cp "$data/old.eml" Maildir/cur/1
    cp large.eml Maildir/cur/2
    cp "$data/scan.eml" Maildir/cur/3
    status=0
    (ulimit -v "$limit" && exec "$tool" scan --date iso -j 1 Maildir) > out 2> err || status=$?
    expect_status 2
    expect_one_error_line "cannot read message 2 of 'Maildir', file cur/2: .*memory"
    [ "$(wc -l < out)" = 3 ] || fail "scan under a memory limit lists every message: $(cat out)"
    ;;
stdin-memory)
    # 96 MiB through a pipe: memory stays far below the size of the input.
    python3 "$root/bench/make-mailbox" --size 96M big.mbox 2> made || fail "make-mailbox"
    messages=$(awk '{ print $2 }' made)
    peak=$(peak_kib big.mbox "$tool" scan -j 2 -)
    [ "$peak" -gt 0 ] || fail "scan of standard input failed: $(head -c 500 err)"
    [ "$(wc -l < out)" = "$messages" ] || fail "scan listed $(wc -l < out) of $messages messages"
    [ "$peak" -lt 65536 ] || fail "scan of 96 MiB from standard input took $peak KiB"
    ;;
beyond-2gib)
    # Opt-in (OSTREL_LARGE_TESTS=1): writes and reads an mbox of 2.2 GiB.
    if [ -z "${OSTREL_LARGE_TESTS:-}" ]; then
        echo "skipped: set OSTREL_LARGE_TESTS=1 to read an mbox of more than 2 GiB"
        exit 77
    fi
    python3 "$root/bench/make-mailbox" --size 2200M big.mbox 2> made || fail "make-mailbox"
    messages=$(awk '{ print $2 }' made)
    run "$tool" scan -j 4 big.mbox
    expect_status 0
    [ "$(wc -l < out)" = "$messages" ] || fail "scan listed $(wc -l < out) of $messages messages"
    peak=$(peak_kib - "$tool" scan --json -j 4 big.mbox)
    [ "$(wc -l < out)" = "$messages" ] || fail "scan --json listed $(wc -l < out) of $messages messages"
    [ "$peak" -lt 65536 ] || fail "scan of 2.2 GiB took $peak KiB"
    last=$(tail -n 1 out | python3 -c 'import json, sys; print(json.load(sys.stdin)["offset"])')
    [ "$last" -gt 2147483648 ] || fail "the last message lies at $last, not past 2 GiB"
    run "$tool" headers -m "$messages" big.mbox
    expect_status 0
    rm -f big.mbox
    ;;
*)
    fail "unknown check $check"
    ;;
esac
echo "ok: $check"
exit 0
