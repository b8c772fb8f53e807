#!/usr/bin/env python3
"""Signs every message of the corpus with DKIM (RFC 6376), saves it with
Ostrel (no edit, and one header added), and verifies the saved message,
with simple and with relaxed canonicalisation. A signature made over what
Ostrel did not change must still verify.

    dkim_check.py RESAVE CORPUS_DIR [--show]

python3-dkim signs and verifies; the key is made for the run and handed
to the verifier, so that no DNS is asked. Exits 77 when dkim or the
corpus is missing.
"""

import base64
import os
import subprocess
import sys
import tempfile

try:
    import dkim
except ImportError:
    # Debian's python3-dkim serves the system's interpreter, which need not
    # be the first python3 on PATH.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") \
            and not os.environ.get("OSTREL_DKIM_REEXEC"):
        os.environ["OSTREL_DKIM_REEXEC"] = "1"
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("python3-dkim is not installed: skipped")
    sys.exit(77)

SIGNED_HEADERS = [b"from", b"to", b"cc", b"subject", b"date", b"message-id", b"mime-version",
                  b"content-type", b"content-transfer-encoding"]
SKIPPED_NAMES = ("LICENSE", "COPYING", "README")

# Messages whose signature cannot survive a save, with the reason: none.
EXCEPTIONS = {}


def make_key():
    """A 2048-bit RSA key in PEM and its DKIM key record."""
    pem = subprocess.run(["openssl", "genrsa", "2048"], check=True, capture_output=True).stdout
    der = subprocess.run(["openssl", "rsa", "-pubout", "-outform", "DER"], input=pem, check=True,
                         capture_output=True).stdout
    return pem, b"v=DKIM1; k=rsa; p=" + base64.b64encode(der)


def corpus_messages(corpus):
    for root, dirs, files in os.walk(corpus):
        dirs.sort()
        if os.path.basename(root) == "LICENSES":
            continue
        for name in sorted(files):
            if name.endswith((".json", ".md")) or name.startswith(SKIPPED_NAMES) or "-LICENSE" in name:
                continue
            yield os.path.join(root, name)


def as_crlf(data):
    # An mbox envelope line is no part of the message.
    if data.startswith(b"From "):
        data = data.split(b"\n", 1)[1] if b"\n" in data else b""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    resave, corpus = sys.argv[1], sys.argv[2]
    show = "--show" in sys.argv
    if not os.path.isdir(corpus):
        print("no corpus at %s: skipped" % corpus)
        return 77
    key, record = make_key()

    def dns(name, timeout=5):
        return record

    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for canonicalisation in (b"simple", b"relaxed"):
            signed_dir = os.path.join(work, "signed-" + canonicalisation.decode())
            os.mkdir(signed_dir)
            names = {}
            for path in corpus_messages(corpus):
                data = as_crlf(open(path, "rb").read())
                try:
                    signature = dkim.sign(data, b"test", b"example.org", key,
                                          canonicalize=(canonicalisation, canonicalisation),
                                          include_headers=SIGNED_HEADERS)
                except Exception:
                    continue  # no From to sign, or a head python3-dkim cannot read
                if not dkim.verify(signature + data, dnsfunc=dns):
                    continue
                name = "%04d.eml" % len(names)
                names[name] = os.path.relpath(path, corpus)
                open(os.path.join(signed_dir, name), "wb").write(signature + data)
            for edit in ("none", "add-header"):
                saved_dir = os.path.join(work, "saved-%s-%s" % (canonicalisation.decode(), edit))
                os.mkdir(saved_dir)
                subprocess.run([resave, edit, signed_dir, saved_dir], check=True)
                verified = 0
                for name, source in sorted(names.items()):
                    if dkim.verify(open(os.path.join(saved_dir, name), "rb").read(), dnsfunc=dns):
                        verified += 1
                    elif source not in EXCEPTIONS:
                        failures += 1
                        print("FAIL %s, %s: %s no longer verifies" % (canonicalisation.decode(), edit, source))
                    elif show:
                        print("expected: %s (%s)" % (source, EXCEPTIONS[source]))
                print("%s canonicalisation, %s: %d of %d signatures verify after the save (%.1f %%)"
                      % (canonicalisation.decode(), "no edit" if edit == "none" else "a header added",
                         verified, len(names), 100.0 * verified / max(len(names), 1)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
