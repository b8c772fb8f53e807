#!/usr/bin/env bash
# Makes a throwaway GnuPG home and signed and encrypted messages in it with
# the real tools (gpg, gpgsm, openssl), so that the library is checked
# against what they make and not against its own output alone.
#   make-fixtures.sh DIR
# DIR/home is the GnuPG home (OpenPGP keys of alice, eve, frank, grace and
# paula; the S/MIME certificate of bob under a test CA marked trusted),
# DIR/stranger a second home whose keys the first does not have, and
# DIR/*.eml the messages, LF line ends. DIR/fixtures.tsv lists each message
# with the verdict expected of the library and the verdict of the tool that
# checks it independently (gpg, gpgsm or openssl), tab-separated:
#   NAME  EXPECTED  TOOL  TOOL-VERDICT
# Nothing here reaches a network: the homes are told so (no dirmngr, no
# key server, no revocation lists). Stop the agents with
# "GNUPGHOME=DIR/home gpgconf --kill all" (and the same for DIR/stranger).
set -euo pipefail
trap 'echo "make-fixtures.sh: line $LINENO failed (exit status $?): $BASH_COMMAND" >&2' ERR

dir=$1
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
home=$dir/home
stranger=$dir/stranger
work=$dir/work
rm -rf "$home" "$stranger" "$work"
mkdir -m 700 "$home" "$stranger"
mkdir -p "$work"
table=$dir/fixtures.tsv
: > "$table"

# gpg.conf asks for keys from a key server (one that is not there): the
# library must not ask it. The reference checks below say --no-auto-key-retrieve.
for h in "$home" "$stranger"; do
    printf 'auto-key-retrieve\nkeyserver hkp://127.0.0.1:9\n' > "$h/gpg.conf"
    printf 'disable-crl-checks\ndisable-dirmngr\nno-common-certs-import\n' > "$h/gpgsm.conf"
    printf 'allow-loopback-pinentry\n' > "$h/gpg-agent.conf"
done

# gpg's notes (the trust database, faked times) go to a log, not to the test's output.
g() { gpg --homedir "$home" --batch --yes --quiet --no-tty "$@" 2>>"$work/gpg.log"; }
gs() { gpg --homedir "$stranger" --batch --yes --quiet --no-tty "$@" 2>>"$work/gpg.log"; }
fpr_of() { gpg --homedir "$1" --batch --with-colons --list-keys "$2" 2>>"$work/gpg.log" | awk -F: '/^fpr/ {print $10; exit}'; }

# --- keys ---------------------------------------------------------------
g --passphrase '' --quick-gen-key 'Alice Example <alice@example.org>' ed25519 sign never
alice=$(fpr_of "$home" alice@example.org)
g --passphrase '' --quick-add-key "$alice" cv25519 encr never
# A key whose passphrase the tests give through the library's provider.
g --pinentry-mode loopback --passphrase 'correct horse battery staple' \
    --quick-gen-key 'Paula Passphrase <paula@example.org>' ed25519 sign never
paula=$(fpr_of "$home" paula@example.org)
g --pinentry-mode loopback --passphrase 'correct horse battery staple' --quick-add-key "$paula" cv25519 encr never
# Made three days ago to expire a day later: expired now.
past=$(( $(date +%s) - 3 * 86400 ))
g --faked-system-time "$past!" --passphrase '' --quick-gen-key 'Eve Expired <eve@example.org>' ed25519 sign 1d
eve=$(fpr_of "$home" eve@example.org)
g --passphrase '' --quick-gen-key 'Frank Revoked <frank@example.org>' ed25519 sign never
frank=$(fpr_of "$home" frank@example.org)
# Keys of another home: dave's is unknown here, grace's known but not trusted.
gs --passphrase '' --quick-gen-key 'Dave Stranger <dave@example.com>' ed25519 sign never
gs --passphrase '' --quick-add-key "$(fpr_of "$stranger" dave@example.com)" cv25519 encr never
gs --passphrase '' --quick-gen-key 'Grace Untrusted <grace@example.com>' ed25519 sign never
gs --passphrase '' --quick-add-key "$(fpr_of "$stranger" grace@example.com)" cv25519 encr never
gs --export grace@example.com | g --import

# S/MIME: a CA and bob's certificate made with openssl, the CA marked
# trusted in trustlist.txt (the "relax" flag: a test CA without CRLs).
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/ca.key" -out "$dir/ca.pem" -days 3650 \
    -subj "/CN=Ostrel Test CA/O=Ostrel Tests" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=emailProtection\nsubjectAltName=email:bob@example.net\n' \
    > "$work/bob.ext"
make_bob() {
    # what a failed import may have stored of the certificate before the key
    gpgsm --homedir "$home" --batch --yes --delete-keys bob@example.net >/dev/null 2>&1 || true
    openssl req -newkey rsa:2048 -nodes -keyout "$dir/bob.key" -out "$work/bob.csr" \
        -subj "/CN=Bob Example/O=Ostrel Tests/emailAddress=bob@example.net" 2>/dev/null
    openssl x509 -req -in "$work/bob.csr" -CA "$dir/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
        -out "$dir/bob.pem" -days 3650 -extfile "$work/bob.ext" 2>/dev/null
    # gpgsm reads PKCS#12 with the older ciphers only.
    openssl pkcs12 -export -inkey "$dir/bob.key" -in "$dir/bob.pem" -out "$work/bob.p12" -passout pass: \
        -certpbe PBE-SHA1-3DES -keypbe PBE-SHA1-3DES -macalg sha1
    echo '' | gpgsm --homedir "$home" --batch --quiet --pinentry-mode loopback --passphrase-fd 0 \
        --import "$work/bob.p12" 2>>"$work/gpg.log"
}
gpgsm --homedir "$home" --batch --quiet --import "$dir/ca.pem" 2>>"$work/gpg.log"
# gpgsm fails to read one or two in a hundred of the PKCS#12 files that
# openssl writes ("decryption failed", "error parsing or decrypting the
# PKCS#12 file"), whatever the passphrase: bob gets a new key then.
make_bob || make_bob || make_bob
echo "$(openssl x509 -in "$dir/ca.pem" -noout -fingerprint -sha1 | cut -d= -f2) S relax" > "$home/trustlist.txt"

# --- helpers --------------------------------------------------------------
# canon FILE: the entity of FILE as it is signed: CR LF line ends, and the
# line break at its end left to the delimiter that follows it.
canon() { sed 's/$/\r/' "$1" | head -c -2; }

record() { printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" >> "$table"; }

# The verdict in gpg's or gpgsm's status lines, in the library's words.
status_verdict() {
    local s=$1
    case $s in
    *'BADSIG '*) echo bad ;;
    *'EXPKEYSIG '*) echo "expired key" ;;
    *'REVKEYSIG '*) echo "revoked key" ;;
    *'NO_PUBKEY '* | *'ERRSIG '*) echo "no public key" ;;
    *'GOODSIG '*)
        case $s in
        *TRUST_ULTIMATE* | *TRUST_FULLY*) echo valid ;;
        *) echo "key not trusted" ;;
        esac ;;
    *) echo error ;;
    esac
}
gpg_verdict() { status_verdict "$(gpg --homedir "$home" --batch --no-auto-key-retrieve --status-fd 1 --verify "$1" "$2" 2>/dev/null || true)"; }
gpgsm_verdict() { status_verdict "$(gpgsm --homedir "$home" --batch --status-fd 1 --verify "$1" "$2" 2>/dev/null || true)"; }
gpg_decrypt_verdict() {
    local s
    s=$(gpg --homedir "$home" --batch --no-auto-key-retrieve --status-fd 1 --pinentry-mode loopback --passphrase 'correct horse battery staple' \
        -o /dev/null --decrypt "$1" 2>/dev/null || true)
    case $s in
    *DECRYPTION_OKAY*) echo decrypted ;;
    *NO_SECKEY*) echo "no secret key" ;;
    *) echo failed ;;
    esac
}

# pgp_signed NAME ENTITY SIGNER [FROM] [GPG...]: a multipart/signed message.
pgp_signed() {
    local name=$1 entity=$2 signer=$3 from=${4:-'Alice Example <alice@example.org>'}
    shift 4 || shift $#
    canon "$entity" > "$work/$name.signed"
    gpg --homedir "${SIGN_HOME:-$home}" --batch --yes --quiet --no-tty "$@" --digest-algo SHA256 \
        -u "$signer" --armor --detach-sign -o "$work/$name.sig" "$work/$name.signed" 2>>"$work/gpg.log"
    {
        printf 'From: %s\nTo: Bob Example <bob@example.net>\nSubject: %s\nDate: Mon, 1 Jan 2024 12:00:00 +0000\n' \
            "$from" "$name"
        printf 'MIME-Version: 1.0\nContent-Type: multipart/signed; micalg=pgp-sha256;\n'
        printf ' protocol="application/pgp-signature"; boundary="=-signed-boundary"\n\n'
        printf 'This is an OpenPGP/MIME signed message (RFC 3156).\n--=-signed-boundary\n'
        cat "$entity"
        printf -- '--=-signed-boundary\nContent-Type: application/pgp-signature; name="signature.asc"\n'
        printf 'Content-Disposition: attachment; filename="signature.asc"\n\n'
        cat "$work/$name.sig"
        printf -- '--=-signed-boundary--\n'
    } > "$dir/$name.eml"
}

# pgp_encrypted NAME ENTITY RECIPIENT [GPG...]: a multipart/encrypted message.
pgp_encrypted() {
    local name=$1 entity=$2 recipient=$3
    shift 3
    canon "$entity" > "$work/$name.plain"
    gpg --homedir "${ENCRYPT_HOME:-$home}" --batch --yes --quiet --no-tty --trust-model always "$@" \
        -r "$recipient" --armor -o "$work/$name.asc" --encrypt "$work/$name.plain" 2>>"$work/gpg.log"
    {
        printf 'From: Alice Example <alice@example.org>\nTo: %s\nSubject: %s\n' "$recipient" "$name"
        printf 'Date: Mon, 1 Jan 2024 12:00:00 +0000\nMIME-Version: 1.0\n'
        pgp_encrypted_body "$work/$name.asc"
    } > "$dir/$name.eml"
}

# The MIME fields and body of a multipart/encrypted of an armoured OpenPGP message.
pgp_encrypted_body() {
    printf 'Content-Type: multipart/encrypted; protocol="application/pgp-encrypted";\n'
    printf ' boundary="=-encrypted-boundary"\n\nThis is an OpenPGP/MIME encrypted message (RFC 3156).\n'
    printf -- '--=-encrypted-boundary\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n\n'
    printf -- '--=-encrypted-boundary\nContent-Type: application/octet-stream; name="encrypted.asc"\n'
    printf 'Content-Disposition: inline; filename="encrypted.asc"\n\n'
    cat "$1"
    printf -- '--=-encrypted-boundary--\n'
}

# --- entities ---------------------------------------------------------------
cat > "$work/text.entity" <<'T'
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: quoted-printable

Hello Bob,

this text is signed. Gr=C3=BC=C3=9Fe, with a trailing space=20
=46rom here on it stays as it is.
T
# A nested multipart with transport padding after a delimiter (RFC 2046
# section 5.1.1), a preamble and an epilogue: only the bytes as read verify.
cat > "$work/nested.entity" <<'T'
Content-Type: multipart/mixed; boundary="inner-boundary"

A preamble.
--inner-boundary   
Content-Type: text/plain; charset=us-ascii

The text of a signed multipart.
--inner-boundary
Content-Type: application/octet-stream; name="data.bin"
Content-Transfer-Encoding: base64
Content-Disposition: attachment; filename="data.bin"

AAECAwQFBgcICQ==
--inner-boundary--
An epilogue.
T
cat > "$work/secret.entity" <<'T'
Content-Type: multipart/mixed; boundary="secret-boundary"

--secret-boundary
Content-Type: text/plain; charset=utf-8

The secret text.
--secret-boundary
Content-Type: text/plain; charset=us-ascii; name="plan.txt"
Content-Disposition: attachment; filename="plan.txt"

The attached plan.
--secret-boundary--
T

# --- OpenPGP signatures -----------------------------------------------------
pgp_signed pgp-signed "$work/text.entity" alice@example.org
record pgp-signed valid gpg "$(gpg_verdict "$work/pgp-signed.sig" "$work/pgp-signed.signed")"

sed 's/this text is signed/this text is changed/' "$dir/pgp-signed.eml" > "$dir/pgp-signed-tampered.eml"
sed 's/this text is signed/this text is changed/' "$work/pgp-signed.signed" > "$work/tampered.signed"
record pgp-signed-tampered bad gpg "$(gpg_verdict "$work/pgp-signed.sig" "$work/tampered.signed")"

pgp_signed pgp-signed-nested "$work/nested.entity" alice@example.org
record pgp-signed-nested valid gpg "$(gpg_verdict "$work/pgp-signed-nested.sig" "$work/pgp-signed-nested.signed")"

SIGN_HOME=$stranger pgp_signed pgp-signed-unknown-key "$work/text.entity" dave@example.com \
    'Dave Stranger <dave@example.com>'
record pgp-signed-unknown-key "no public key" gpg \
    "$(gpg_verdict "$work/pgp-signed-unknown-key.sig" "$work/pgp-signed-unknown-key.signed")"

pgp_signed pgp-signed-expired-key "$work/text.entity" eve@example.org 'Eve Expired <eve@example.org>' \
    --faked-system-time "$(( past + 3600 ))!"
record pgp-signed-expired-key "expired key" gpg \
    "$(gpg_verdict "$work/pgp-signed-expired-key.sig" "$work/pgp-signed-expired-key.signed")"

pgp_signed pgp-signed-revoked-key "$work/text.entity" frank@example.org 'Frank Revoked <frank@example.org>'
sed 's/^:-----/-----/' "$home/openpgp-revocs.d/$frank.rev" | g --import
record pgp-signed-revoked-key "revoked key" gpg \
    "$(gpg_verdict "$work/pgp-signed-revoked-key.sig" "$work/pgp-signed-revoked-key.signed")"

SIGN_HOME=$stranger pgp_signed pgp-signed-untrusted "$work/text.entity" grace@example.com \
    'Grace Untrusted <grace@example.com>'
record pgp-signed-untrusted "key not trusted" gpg \
    "$(gpg_verdict "$work/pgp-signed-untrusted.sig" "$work/pgp-signed-untrusted.signed")"

# Signed by alice, sent as someone else: valid, but not the sender's key.
pgp_signed pgp-signed-from-mismatch "$work/text.entity" alice@example.org 'Mallory <mallory@example.com>'
record pgp-signed-from-mismatch "valid, sender not listed" gpg \
    "$(gpg_verdict "$work/pgp-signed-from-mismatch.sig" "$work/pgp-signed-from-mismatch.signed")"

# --- S/MIME signatures --------------------------------------------------------
openssl smime -sign -in "$work/text.entity" -signer "$dir/bob.pem" -inkey "$dir/bob.key" -md sha256 \
    -from 'Bob Example <bob@example.net>' -to 'Alice Example <alice@example.org>' -subject smime-signed-openssl \
    -out "$dir/smime-signed-openssl.eml" 2>/dev/null
record smime-signed-openssl valid openssl \
    "$(openssl smime -verify -CAfile "$dir/ca.pem" -in "$dir/smime-signed-openssl.eml" -out /dev/null 2>&1 \
        | grep -q 'Verification successful' && echo valid || echo bad)"

openssl smime -sign -nodetach -in "$work/nested.entity" -signer "$dir/bob.pem" -inkey "$dir/bob.key" -md sha256 \
    -from 'Bob Example <bob@example.net>' -to 'Alice Example <alice@example.org>' -subject smime-opaque-openssl \
    -out "$dir/smime-opaque-openssl.eml" 2>/dev/null
record smime-opaque-openssl valid openssl \
    "$(openssl smime -verify -CAfile "$dir/ca.pem" -in "$dir/smime-opaque-openssl.eml" -out /dev/null 2>&1 \
        | grep -q 'Verification successful' && echo valid || echo bad)"

canon "$work/nested.entity" > "$work/smime-gpgsm.signed"
gpgsm --homedir "$home" --batch --quiet -u bob@example.net --detach-sign -o "$work/smime-gpgsm.p7s" \
    "$work/smime-gpgsm.signed" 2>/dev/null
{
    printf 'From: Bob Example <bob@example.net>\nTo: Alice Example <alice@example.org>\nSubject: smime-signed-gpgsm\n'
    printf 'MIME-Version: 1.0\nContent-Type: multipart/signed; protocol="application/pkcs7-signature";\n'
    printf ' micalg=sha-256; boundary="=-smime-boundary"\n\n--=-smime-boundary\n'
    cat "$work/nested.entity"
    printf -- '--=-smime-boundary\nContent-Type: application/pkcs7-signature; name="smime.p7s"\n'
    printf 'Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename="smime.p7s"\n\n'
    base64 -w 76 "$work/smime-gpgsm.p7s"
    printf -- '--=-smime-boundary--\n'
} > "$dir/smime-signed-gpgsm.eml"
record smime-signed-gpgsm valid gpgsm "$(gpgsm_verdict "$work/smime-gpgsm.p7s" "$work/smime-gpgsm.signed")"

# --- OpenPGP encryption ---------------------------------------------------------
pgp_encrypted pgp-encrypted "$work/secret.entity" alice@example.org
record pgp-encrypted decrypted gpg "$(gpg_decrypt_verdict "$work/pgp-encrypted.asc")"

# Signed inside encrypted (RFC 3156 section 6.1): the signed message's MIME
# fields and body.
sed -n '/^Content-Type: multipart\/signed/,$p' "$dir/pgp-signed.eml" > "$work/signed.entity"
pgp_encrypted pgp-signed-inside-encrypted "$work/signed.entity" alice@example.org
record pgp-signed-inside-encrypted "decrypted; valid" gpg "$(gpg_decrypt_verdict "$work/pgp-signed-inside-encrypted.asc"); $(gpg_verdict "$work/pgp-signed.sig" "$work/pgp-signed.signed")"

# Signed and encrypted in one OpenPGP message (RFC 3156 section 6.2).
pgp_encrypted pgp-combined "$work/secret.entity" alice@example.org --sign -u alice@example.org
record pgp-combined "decrypted; valid" gpg "$(gpg_decrypt_verdict "$work/pgp-combined.asc"); $(status_verdict "$(g --no-auto-key-retrieve --status-fd 1 -o /dev/null --decrypt "$work/pgp-combined.asc" 2>/dev/null || true)")"

ENCRYPT_HOME=$stranger pgp_encrypted pgp-encrypted-unknown-key "$work/secret.entity" dave@example.com
record pgp-encrypted-unknown-key "no secret key" gpg "$(gpg_decrypt_verdict "$work/pgp-encrypted-unknown-key.asc")"

pgp_encrypted pgp-encrypted-passphrase "$work/secret.entity" paula@example.org
record pgp-encrypted-passphrase decrypted gpg "$(gpg_decrypt_verdict "$work/pgp-encrypted-passphrase.asc")"

# Text in the clear around an encrypted part, as the EFAIL attacks build it.
canon "$work/secret.entity" > "$work/efail.plain"
g --trust-model always -r alice@example.org --armor -o "$work/efail.asc" --encrypt "$work/efail.plain"
{
    printf 'From: Alice Example <alice@example.org>\nTo: Bob Example <bob@example.net>\nSubject: pgp-efail-mixed\n'
    printf 'MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary="=-mixed"\n\n--=-mixed\n'
    printf 'Content-Type: text/plain\n\nText in the clear before.\n--=-mixed\n'
    pgp_encrypted_body "$work/efail.asc"
    printf -- '--=-mixed\nContent-Type: text/plain\n\nText in the clear after.\n--=-mixed--\n'
} > "$dir/pgp-efail-mixed.eml"
record pgp-efail-mixed decrypted gpg "$(gpg_decrypt_verdict "$work/efail.asc")"

# Ten encryptions one inside another: deeper than the library goes.
cp "$work/secret.entity" "$work/deep.entity"
for level in 1 2 3 4 5 6 7 8 9 10; do
    canon "$work/deep.entity" > "$work/deep.plain"
    g --trust-model always -r alice@example.org --armor -o "$work/deep.asc" --encrypt "$work/deep.plain"
    pgp_encrypted_body "$work/deep.asc" > "$work/deep.entity"
done
{
    printf 'From: Alice Example <alice@example.org>\nTo: Bob Example <bob@example.net>\nSubject: pgp-encrypted-deep\n'
    printf 'MIME-Version: 1.0\n'
    cat "$work/deep.entity"
} > "$dir/pgp-encrypted-deep.eml"
record pgp-encrypted-deep "decrypted 8 layers; too deep" gpg "$(gpg_decrypt_verdict "$work/deep.asc")"

# --- S/MIME encryption ------------------------------------------------------------
openssl smime -encrypt -aes256 -in "$work/secret.entity" -from 'Alice Example <alice@example.org>' \
    -to 'Bob Example <bob@example.net>' -subject smime-encrypted-openssl -out "$dir/smime-encrypted-openssl.eml" \
    "$dir/bob.pem" 2>/dev/null
record smime-encrypted-openssl decrypted openssl \
    "$(openssl smime -decrypt -in "$dir/smime-encrypted-openssl.eml" -recip "$dir/bob.pem" -inkey "$dir/bob.key" \
        -out /dev/null 2>/dev/null && echo decrypted || echo failed)"

canon "$work/secret.entity" > "$work/smime-gpgsm.plain"
gpgsm --homedir "$home" --batch --quiet -r bob@example.net -o "$work/smime-gpgsm.p7m" --encrypt \
    "$work/smime-gpgsm.plain" 2>/dev/null
{
    printf 'From: Alice Example <alice@example.org>\nTo: Bob Example <bob@example.net>\nSubject: smime-encrypted-gpgsm\n'
    printf 'MIME-Version: 1.0\nContent-Type: application/pkcs7-mime; smime-type=enveloped-data; name="smime.p7m"\n'
    printf 'Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename="smime.p7m"\n\n'
    base64 -w 76 "$work/smime-gpgsm.p7m"
} > "$dir/smime-encrypted-gpgsm.eml"
record smime-encrypted-gpgsm decrypted gpgsm \
    "$(gpgsm --homedir "$home" --batch -o /dev/null --decrypt "$work/smime-gpgsm.p7m" 2>/dev/null && echo decrypted || echo failed)"

# openssl writes the entity it signed with CR LF inside a message of LF lines.
for made in "$dir"/smime-*-openssl.eml; do
    sed -i 's/\r$//' "$made"
done

printf '%s\n' "$alice" > "$dir/alice.fpr"
printf '%s\n' "$paula" > "$dir/paula.fpr"
printf '%s\n' "$eve" > "$dir/eve.fpr"
gpgsm --homedir "$home" --batch --with-colons --list-secret-keys bob@example.net 2>/dev/null \
    | awk -F: '/^fpr/ {print $10; exit}' > "$dir/bob.fpr"

# The agent forgets the passphrases it was given above: the tests give them.
gpgconf --homedir "$home" --reload gpg-agent
