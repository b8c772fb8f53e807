#!/usr/bin/env bash
# The ostrel command's verify, decrypt, sign and encrypt, and json --verify,
# on messages that gpg, gpgsm and openssl made in a throwaway GnuPG home.
#   tool.sh OSTREL SOURCE_DIR
set -euo pipefail
tool=$1
source_dir=$2
# shellcheck source=fixture-env.sh
. "$source_dir/tests/crypto/fixture-env.sh" "$source_dir"
export TZ=UTC LC_ALL=C.UTF-8
cd "$work"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run EXPECTED_STATUS ARGS...: the tool's output in out, its errors in err.
run() {
    local expected=$1 status=0
    shift
    "$tool" "$@" >out 2>err || status=$?
    [ "$status" = "$expected" ] || fail "ostrel $* exited with $status, not $expected: $(cat err)"
}
expect_line() { grep -qF -- "$1" "$2" || fail "no line with '$1' in $2: $(cat "$2")"; }

# verify: one line per signature, exit 0 only when every one is valid.
while IFS=$'\t' read -r name expected _ _; do
    case $name in
    pgp-signed-inside-encrypted) continue ;;
    pgp-signed* | smime-signed* | smime-opaque*) ;;
    *) continue ;;
    esac
    status=1
    [[ $expected == valid* ]] && status=0
    word=${expected%%,*}
    run "$status" verify "$name.eml"
    expect_line "0  $word  " out
    sed 's/$/\r/' "$name.eml" > crlf.eml
    run "$status" verify crlf.eml
    expect_line "0  $word  " out
done < fixtures.tsv
run 0 verify pgp-signed-from-mismatch.eml
expect_line "[not the sender]" out
run 0 verify pgp-signed-inside-encrypted.eml
expect_line "0  valid  Alice Example <alice@example.org>  $(cat alice.fpr)  " out
expect_line "[encrypted]" out
run 1 verify pgp-encrypted.eml
expect_line "no signature found" err
run 2 verify no-such-file.eml
# -m N of an mbox, and JSON.
{ echo "From alice@example.org Mon Jan  1 12:00:00 2024"; cat pgp-signed-tampered.eml; echo
  echo "From alice@example.org Mon Jan  1 12:00:00 2024"; cat pgp-signed.eml; } > two.mbox
run 1 verify two.mbox
run 0 verify -m 2 two.mbox
run 0 verify --json smime-signed-gpgsm.eml
[ "$(jq -r '.format, .fullyVerified, .signatures[0].status, .signatures[0].protocol' out | tr '\n' ' ')" \
    = "ostrel-verify true valid smime " ] || fail "verify --json: $(cat out)"

# decrypt: the message with its encrypted parts replaced.
for name in pgp-encrypted smime-encrypted-openssl smime-encrypted-gpgsm; do
    run 0 decrypt "$name.eml"
    expect_line "The secret text." out
    expect_line "Subject: $name" out
done
run 0 decrypt pgp-efail-mixed.eml -o decrypted.eml
[ ! -s out ] || fail "decrypt -o wrote to standard output"
expect_line "Text in the clear before." decrypted.eml
expect_line "The secret text." decrypted.eml
run 0 decrypt --json pgp-efail-mixed.eml
[ "$(jq -r .text out)" = "$(printf '[unencrypted part 1]\nText in the clear before.\n[encrypted part 2.1]\nThe secret text.\n[unencrypted part 3]\nText in the clear after.')" ] \
    || fail "decrypt --json text: $(cat out)"
run 1 decrypt pgp-encrypted-unknown-key.eml
expect_line "cannot decrypt" err
run 1 decrypt pgp-signed.eml
expect_line "no encrypted part" err

# sign and encrypt, then read back by the tool itself.
printf 'From: Alice Example <alice@example.org>\nTo: Bob Example <bob@example.net>\nSubject: Grüße\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\nGrüße, Bob. \nFrom here on.\n' \
    > plain.eml
run 0 sign --key alice@example.org plain.eml
cp out signed.eml
run 0 verify signed.eml
expect_line "0  valid  Alice Example <alice@example.org>  " out
run 0 sign --smime --key bob@example.net plain.eml
cp out smime-signed.eml
openssl smime -verify -CAfile ca.pem -in smime-signed.eml -out /dev/null 2>/dev/null || fail "openssl rejects the S/MIME signature"
run 0 verify smime-signed.eml
run 0 encrypt --to alice@example.org plain.eml
cp out encrypted.eml
grep -q 'From here on' encrypted.eml && fail "the encrypted message holds the text"
run 0 decrypt encrypted.eml
expect_line "=46rom here on." out # as signed and encrypted: quoted-printable
run 0 encrypt --smime --to bob@example.net --sign bob@example.net plain.eml
cp out smime-both.eml
run 0 verify smime-both.eml
expect_line "[encrypted]" out
run 2 encrypt --to nobody@example.org plain.eml
expect_line "no usable key" err
run 2 sign plain.eml

# json --verify, and the marks of tree.
run 0 json --verify pgp-signed.eml
[ "$(jq -r '.verification.fullyVerified, .verification.signatures[0].status' out | tr '\n' ' ')" = "true valid " ] \
    || fail "json --verify: $(jq .verification out)"
run 0 tree pgp-signed.eml
expect_line "[signed]" out
run 0 tree pgp-encrypted.eml
expect_line "[encrypted]" out

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "crypto commands: all passed"
