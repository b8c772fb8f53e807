# Sourced by the crypto scripts of the test suite: checks that the tools
# are there (else exits 77), makes a throwaway GnuPG home with the fixtures
# of make-fixtures.sh in $work, and removes it, its agents stopped, at exit.
#   . fixture-env.sh SOURCE_DIR
for needed in gpg gpgsm gpgconf openssl jq; do
    command -v "$needed" >/dev/null || { echo "$needed is missing: skipped"; exit 77; }
done
work=$(mktemp -d /tmp/ostrel-crypto-XXXXXX)
cleanup() {
    local status=$?
    # A failure while the fixtures were made shows what the tools said.
    if [ "$status" -ne 0 ] && [ -s "$work/work/gpg.log" ]; then
        echo "exit status $status; the tools' log:" >&2
        tail -n 20 "$work/work/gpg.log" >&2
    fi
    GNUPGHOME=$work/home gpgconf --kill all 2>/dev/null || true
    GNUPGHOME=$work/stranger gpgconf --kill all 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
bash "$1/tests/crypto/make-fixtures.sh" "$work"
export GNUPGHOME=$work/home
