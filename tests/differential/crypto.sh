#!/usr/bin/env bash
# The differential check of signed and encrypted mail: the verdicts of
# Ostrel (ostrel decrypt --json), GMime 3 (gmime_crypto) and the tool that
# checks each fixture on its own (gpg, gpgsm or openssl), on the messages
# of tests/crypto/make-fixtures.sh, with the same keys. Prints the table;
# fails where Ostrel differs from that tool, or from GMime without a reason
# given below. Skipped (77) where GMime's program is absent.
#   crypto.sh OSTREL GMIME_CRYPTO SOURCE_DIR
set -euo pipefail
ostrel=$1
gmime=$2
source_dir=$3
[ -n "$gmime" ] && [ -x "$gmime" ] || { echo "GMime 3 is absent: skipped"; exit 77; }
# shellcheck source=../crypto/fixture-env.sh
. "$source_dir/tests/crypto/fixture-env.sh" "$source_dir"

# Where GMime reads otherwise, and why.
declare -A reasons=(
    [pgp-signed-nested]="GMime checks the nested multipart as it writes it anew, not as read: the transport padding after a delimiter line is lost (gpg agrees with Ostrel)"
    [smime-signed-gpgsm]="GMime checks the nested multipart as it writes it anew, not as read: the transport padding after a delimiter line is lost (gpgsm agrees with Ostrel)"
    [pgp-encrypted-deep]="Ostrel opens 8 layers one inside another and no more; GMime has no limit"
)
# Ostrel's verdict in gmime_crypto's words: each layer, outer first.
ostrel_verdict() {
    { "$ostrel" decrypt --json "$1" 2>/dev/null || true; } | jq -r '
        [.layers[] | if .kind == "encrypted" then
            (if .outcome == "done" then "decrypted" elif .outcome == "no secret key" then "no secret key"
             elif .outcome == "too deep" then "too deep" else "failed" end), (.signatures[] | .status)
         else (if .outcome == "done" then (.signatures[] | .status) else "error" end) end] | join("; ")'
}

failures=0
printf '%-30s %-28s %-30s %-30s %s\n' FIXTURE REFERENCE OSTREL GMIME ""
while IFS=$'\t' read -r name expected tool reference; do
    # GMime is given no passphrase here: the fixture for the passphrase provider is the library's.
    [ "$name" = pgp-encrypted-passphrase ] && continue
    ours=$(ostrel_verdict "$work/$name.eml")
    theirs=$("$gmime" "$work/$name.eml")
    note=""
    reference_ok=1
    if [ "$name" = pgp-encrypted-deep ]; then
        [[ $ours == "decrypted; decrypted; decrypted; decrypted; decrypted; decrypted; decrypted; decrypted; too deep" ]] \
            || reference_ok=0
    elif [ "$ours" != "$reference" ]; then
        reference_ok=0
    fi
    if [ "$reference_ok" = 0 ]; then
        note="OSTREL DIFFERS FROM $tool"
        failures=$((failures + 1))
    elif [ "$ours" != "$theirs" ]; then
        if [ -n "${reasons[$name]+set}" ]; then
            note="(${reasons[$name]})"
        else
            note="OSTREL DIFFERS FROM GMIME"
            failures=$((failures + 1))
        fi
    fi
    printf '%-30s %-28s %-30s %-30s %s\n' "$name" "$tool: $reference" "$ours" "$theirs" "$note"
done < "$work/fixtures.tsv"
[ "$failures" = 0 ] || { echo "$failures fixtures differ"; exit 1; }
echo "crypto verdicts: Ostrel agrees with gpg, gpgsm and openssl, and with GMime where no reason says otherwise"
