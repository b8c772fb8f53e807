#!/usr/bin/env bash
# Runs every command of the ostrel tool on every file of the corpus of real
# messages and fails when one of them ends other than with a status of 0, 1
# or 2 (a crash, an abort, a hang), or when "ostrel scan" over the whole
# corpus gives different output on one thread and on all cores.
#   corpus.sh TOOL CORPUS_DIR WORK_DIR
# Exits with 77 (skipped) when the corpus is absent.
set -uo pipefail

tool=$1
corpus=$2
work=$3

if [ ! -d "$corpus" ]; then
    echo "no corpus at $corpus: skipped"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"
export TZ=UTC LC_ALL=C.UTF-8

failures=0
runs=0
jq=$(command -v jq || true) # when it is there, the JSON output is checked too
# What HTML left in readable text would look like: tags, comments and entities.
markup='<(/?)(html|head|body|div|p|br|span|table|tbody|tr|td|th|img|a|font|style|script|meta|b|i|u|center|ul|ol|li|h[1-6]|!--|!doctype)([ />]|$)|&(nbsp|amp|lt|gt|quot|#[0-9]+|#x[0-9a-f]+);'
html_only_runs=0

# Runs the tool; any status but 0, 1 and 2 is a failure.
check() {
    local status=0
    timeout 120 "$tool" "$@" > "$work/stdout" 2> "$work/stderr" < /dev/null || status=$?
    runs=$((runs + 1))
    if [ "$status" -gt 2 ]; then
        echo "FAIL (status $status): ostrel $*"
        head -n 5 "$work/stderr"
        failures=$((failures + 1))
    fi
    return 0
}

mapfile -d '' files < <(find "$corpus" -type f ! -name '*.json' ! -name 'LICENSE*' ! -name 'COPYING*' \
                        ! -name 'README*' ! -name '*.md' ! -name 'MIT-LICENSE' ! -path '*/LICENSES/*' -print0 |
                        LC_ALL=C sort -z)

for file in "${files[@]}"; do
    for command in tree headers lint attachments; do
        check "$command" "$file"
    done
    check json "$file"
    html_only=
    if [ -n "$jq" ]; then
        if ! "$jq" -e '.version == 1' "$work/stdout" > /dev/null 2>&1; then
            echo "FAIL: 'ostrel json' wrote no valid JSON for $file"
            failures=$((failures + 1))
        fi
        if "$jq" -e '[.parts[].mimeType] | (index("text/plain") == null) and (index("text/html") != null)' \
               "$work/stdout" > /dev/null 2>&1; then
            html_only=1
        fi
    fi
    check headers --raw "$file"
    check text "$file"
    # A message of HTML only reads as text without markup.
    if [ -n "$html_only" ]; then
        html_only_runs=$((html_only_runs + 1))
        if grep -q -i -E "$markup" "$work/stdout"; then
            echo "FAIL: 'ostrel text' left markup in the text of $file:"
            grep -i -E "$markup" "$work/stdout" | head -n 3
            failures=$((failures + 1))
        fi
    fi
    check text --html "$file"
    rm -rf "$work/saved"
    check attachments "$file" --save "$work/saved"
    # Every part the tree shows, extracted and its headers read.
    timeout 120 "$tool" tree "$file" 2> /dev/null | tail -n +2 | awk '{ print $1 }' > "$work/paths"
    while IFS= read -r path; do
        check extract "$file" "$path" -o "$work/part"
        check headers "$file" "$path"
    done < "$work/paths"
done

# Parallel and sequential scans of the whole corpus give the same lines in the same order.
"$tool" scan --date iso --jobs 1 "${files[@]}" > "$work/scan-1" 2> "$work/scan-1.err"
"$tool" scan --date iso "${files[@]}" > "$work/scan-all" 2> "$work/scan-all.err"
runs=$((runs + 2))
if ! cmp -s "$work/scan-1" "$work/scan-all"; then
    echo "FAIL: 'ostrel scan' differs between --jobs 1 and all cores"
    diff "$work/scan-1" "$work/scan-all" | head -n 20
    failures=$((failures + 1))
fi
if [ "$(wc -l < "$work/scan-1")" -lt "${#files[@]}" ]; then
    echo "FAIL: 'ostrel scan' listed fewer messages than there are files"
    failures=$((failures + 1))
fi

[ -n "$jq" ] || echo "no jq: the text of messages of HTML only was not checked for markup"
echo "$runs runs over ${#files[@]} files ($html_only_runs of HTML only), $failures failures"
[ "$failures" = 0 ]
