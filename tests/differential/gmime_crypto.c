/* Checks the signatures and opens the encrypted parts of one message with
 * GMime 3 (through GPGME, on the GnuPG home of GNUPGHOME) and prints its
 * verdict in the words of crypto.sh:
 *
 *     gmime_crypto FILE
 *
 * One verdict per layer, outer first, joined by "; ": a signature's status
 * ("valid", "bad", "no public key", "expired key", "revoked key", "key not
 * trusted", "expired signature", "error"), "decrypted", "no secret key" or
 * "failed" for an encrypted layer. */
#include <gmime/gmime.h>

#include <stdio.h>
#include <string.h>

/* Walks the MIME tree of one message and collects a word for each signature or encrypted layer it
   meets. main() parses the file, creates this string and starts walk(), which calls itself for
   children and goes through walk_decrypted() for opened content. All of them append through add(),
   so the string must exist before the walk starts and be printed before it is freed. Words are
   added before the walk goes deeper, which puts outer layers first. */
static GString *verdict;

/* The separator goes in only when a word is already there: "decrypted" followed by "valid" gives
   "decrypted; valid", with none at either end. */
static void add(const char *word)
{
    if (verdict->len > 0) {
        g_string_append(verdict, "; ");
    }
    g_string_append(verdict, word);
}

/* Several status bits can be set at once and the first match wins, so the order is the rule: a
   revoked key with an expired signature gives "revoked key". The error mask also covers the
   specific bits tested above it, so it has to come after them, or they would all read "error". */
static const char *signature_word(GMimeSignature *signature)
{
    const GMimeSignatureStatus status = g_mime_signature_get_status(signature);
    GMimeCertificate *certificate = g_mime_signature_get_certificate(signature);
    if (status & GMIME_SIGNATURE_STATUS_RED) {
        return "bad";
    }
    if (status & GMIME_SIGNATURE_STATUS_KEY_MISSING) {
        return "no public key";
    }
    if (status & GMIME_SIGNATURE_STATUS_KEY_REVOKED) {
        return "revoked key";
    }
    if (status & GMIME_SIGNATURE_STATUS_KEY_EXPIRED) {
        return "expired key";
    }
    if (status & GMIME_SIGNATURE_STATUS_SIG_EXPIRED) {
        return "expired signature";
    }
    if (status & GMIME_SIGNATURE_STATUS_ERROR_MASK) {
        return "error";
    }
    /* Good, neither red nor with an error: GPGME's summary says green or
     * valid only for a key of known validity. */
    const GMimeValidity validity = certificate ? g_mime_certificate_get_id_validity(certificate)
                                               : GMIME_VALIDITY_UNKNOWN;
    /* Any one of the three is enough. Without a certificate the validity is unknown, and then only
       the VALID bit can give "valid". */
    return (status & GMIME_SIGNATURE_STATUS_VALID) || validity == GMIME_VALIDITY_FULL
            || validity == GMIME_VALIDITY_ULTIMATE
        ? "valid"
        : "key not trusted";
}

/* A missing or empty list still adds one word, "error", so a signed layer that could not be
   checked does not vanish from the verdict. */
static void add_signatures(GMimeSignatureList *signatures)
{
    if (!signatures || g_mime_signature_list_length(signatures) == 0) {
        add("error");
        return;
    }
    for (int i = 0; i < g_mime_signature_list_length(signatures); ++i) {
        add(signature_word(g_mime_signature_list_get_signature(signatures, i)));
    }
}

static void add_decryption_failure(GError *error)
{
    /* The reason is told from the message text, in either spelling. A null error stops at the
       first operand and gives "failed". */
    const gboolean no_key = error && (strstr(error->message, "secret key") || strstr(error->message, "Secret key"));
    add(no_key ? "no secret key" : "failed");
}

/* Declared ahead because walk() and walk_decrypted() call each other. */
static void walk(GMimeObject *object);

/* Takes over the reference to decrypted and releases it after the walk; result stays with the
   caller, who releases it. */
static void walk_decrypted(GMimeObject *decrypted, GMimeDecryptResult *result, GError *error)
{
    if (!decrypted) {
        add_decryption_failure(error);
        return;
    }
    add("decrypted");
    GMimeSignatureList *signatures = result ? g_mime_decrypt_result_get_signatures(result) : NULL;
    /* Encrypted content need not be signed, so an empty list is skipped here; add_signatures()
       would report it as "error". */
    if (signatures && g_mime_signature_list_length(signatures) > 0) {
        add_signatures(signatures);
    }
    walk(decrypted);
    g_object_unref(decrypted);
}

static void walk(GMimeObject *object)
{
    GError *error = NULL;
    /* Signed and encrypted multiparts are multiparts too in GMime's type system, so they must be
       tested before the plain GMIME_IS_MULTIPART branch, which would otherwise take them and add
       no word. */
    if (GMIME_IS_MULTIPART_SIGNED(object)) {
        GMimeSignatureList *signatures = g_mime_multipart_signed_verify(GMIME_MULTIPART_SIGNED(object), 0, &error);
        add_signatures(signatures);
        if (signatures) {
            g_object_unref(signatures);
        }
        /* Only the content part is followed, whatever the verdict was, so layers inside a bad
           signature are still listed. */
        walk(g_mime_multipart_get_part(GMIME_MULTIPART(object), GMIME_MULTIPART_SIGNED_CONTENT));
    } else if (GMIME_IS_MULTIPART_ENCRYPTED(object)) {
        GMimeDecryptResult *result = NULL;
        GMimeObject *decrypted =
            g_mime_multipart_encrypted_decrypt(GMIME_MULTIPART_ENCRYPTED(object), 0, NULL, &result, &error);
        walk_decrypted(decrypted, result, error);
        if (result) {
            g_object_unref(result);
        }
    } else if (GMIME_IS_APPLICATION_PKCS7_MIME(object)) {
        GMimeApplicationPkcs7Mime *pkcs7 = GMIME_APPLICATION_PKCS7_MIME(object);
        /* Every type other than signed-data goes the way of encrypted data. */
        if (g_mime_application_pkcs7_mime_get_smime_type(pkcs7) == GMIME_SECURE_MIME_TYPE_SIGNED_DATA) {
            GMimeObject *entity = NULL;
            GMimeSignatureList *signatures = g_mime_application_pkcs7_mime_verify(pkcs7, 0, &entity, &error);
            add_signatures(signatures);
            /* The entity is handed over to this function, so it is released here once its own
               layers are walked. */
            if (entity) {
                walk(entity);
                g_object_unref(entity);
            }
        } else {
            GMimeDecryptResult *result = NULL;
            GMimeObject *decrypted = g_mime_application_pkcs7_mime_decrypt(pkcs7, 0, NULL, &result, &error);
            walk_decrypted(decrypted, result, error);
            if (result) {
                g_object_unref(result);
            }
        }
    } else if (GMIME_IS_MULTIPART(object)) {
        for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i) {
            walk(g_mime_multipart_get_part(GMIME_MULTIPART(object), i));
        }
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *message = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (message) {
            walk(g_mime_message_get_mime_part(message));
        }
    }
    /* One error variable serves all branches; clearing does nothing when it is still NULL. */
    g_clear_error(&error);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: gmime_crypto FILE\n", stderr);
        return 2;
    }
    g_mime_init();
    GMimeStream *stream = g_mime_stream_file_open(argv[1], "r", NULL);
    if (!stream) {
        fprintf(stderr, "gmime_crypto: cannot open %s\n", argv[1]);
        return 2;
    }
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, NULL);
    verdict = g_string_new(NULL);
    if (message) {
        walk(g_mime_message_get_mime_part(message));
        g_object_unref(message);
    }
    /* "none" stands for a message without any layer and also for one that could not be parsed; the
       exit status is 0 in both cases. */
    puts(verdict->len ? verdict->str : "none");
    g_string_free(verdict, TRUE);
    g_object_unref(parser);
    g_object_unref(stream);
    g_mime_shutdown();
    return 0;
}
