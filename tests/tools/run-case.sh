#!/usr/bin/env bash
# Runs the ostrel tool once for one test case and compares what it writes
# with the expected files.
#   run-case.sh TOOL SOURCE_ROOT CASE WORK_DIR lf|crlf
#
# A case is cases/CASE.args (the arguments, one per line), cases/CASE.out
# (the expected standard output) and, when they are not empty or 0,
# cases/CASE.err (standard error) and cases/CASE.status (the exit status).
# Optional: cases/CASE.stdin names a file fed to standard input;
# cases/CASE.pre is run by bash in the directory @OUT@ before the tool.
#
# The tool runs in a copy of tests/tools/data that also holds examples/;
# with crlf, every line end of those files becomes CR LF first. An argument
# @OUT@ is replaced by a fresh empty directory; the files the tool leaves
# there are listed after its output, one line each: name, size, SHA-256.
# On a mismatch CASE.actual (and CASE.err.actual) are written to WORK_DIR.
set -euo pipefail

tool=$1
root=$2
case=$3
work=$4
mode=$5

cases=$root/tests/tools/cases
run=$work/$case.$mode
rm -rf "$run"
mkdir -p "$run/data" "$run/out"

cp -R "$root/tests/tools/data/." "$run/data/"
mkdir -p "$run/data/examples"
cp "$root"/examples/* "$run/data/examples/"
if [ "$mode" = crlf ]; then
    find "$run/data" -type f ! -name '.keep' -print0 | while IFS= read -r -d '' f; do
        sed -i 's/$/\r/' "$f"
    done
fi

args=()
while IFS= read -r line || [ -n "$line" ]; do
    args+=("${line//@OUT@/$run/out}")
done < "$cases/$case.args"

if [ -f "$cases/$case.pre" ]; then
    (cd "$run/out" && bash "$cases/$case.pre")
fi

stdin=/dev/null
if [ -f "$cases/$case.stdin" ]; then
    stdin=$run/data/$(cat "$cases/$case.stdin")
fi

status=0
(cd "$run/data" && env TZ=UTC LC_ALL=C.UTF-8 LANG=C.UTF-8 LANGUAGE= \
    "$tool" "${args[@]}" < "$stdin" > "$run/stdout" 2> "$run/stderr") || status=$?

if grep -q '@OUT@' "$cases/$case.args"; then
    (cd "$run/out" && find . -mindepth 1 -print0 | LC_ALL=C sort -z | while IFS= read -r -d '' f; do
        if [ -L "$f" ]; then
            printf '%s -> %s\n' "${f#./}" "$(readlink "$f")"
        elif [ -d "$f" ]; then
            printf '%s/\n' "${f#./}"
        else
            printf '%s %s %s\n' "${f#./}" "$(stat -c %s "$f")" "$(sha256sum < "$f" | cut -d' ' -f1)"
        fi
    done) >> "$run/stdout"
    sed -i "s|$run/out|@OUT@|g" "$run/stdout" "$run/stderr"
fi

expected_status=0
[ -f "$cases/$case.status" ] && expected_status=$(cat "$cases/$case.status")
expected_err=/dev/null
[ -f "$cases/$case.err" ] && expected_err=$cases/$case.err

failed=0
if ! diff -u --text "$cases/$case.out" "$run/stdout"; then
    cp "$run/stdout" "$work/$case.actual"
    failed=1
fi
if ! diff -u --text "$expected_err" "$run/stderr"; then
    cp "$run/stderr" "$work/$case.err.actual"
    failed=1
fi
if [ "$status" != "$expected_status" ]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
if [ "$failed" = 0 ]; then
    rm -rf "$run"
fi
exit "$failed"
