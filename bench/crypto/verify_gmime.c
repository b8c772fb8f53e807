/* Times GMime 3's check of the signature of one multipart/signed message,
 * read and parsed anew each time, as a mail reader opens it.
 *   gmime-crypto-verify FILE ITERATIONS   (GnuPG's home from GNUPGHOME)
 * Prints the median seconds per message and the verdict. */
#include <gmime/gmime.h>

#include <stdio.h>
#include <stdlib.h>

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a, y = *(const double *)b;
    /* Compares instead of subtracting: a difference such as 0.004 - 0.002 would become 0 as an int
       and the times would count as equal. */
    return x < y ? -1 : x > y;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fputs("usage: gmime-crypto-verify FILE ITERATIONS\n", stderr);
        return 2;
    }
    g_mime_init();
    gchar *raw = NULL;
    gsize size = 0;
    if (!g_file_get_contents(argv[1], &raw, &size, NULL)) {
        fprintf(stderr, "gmime-crypto-verify: cannot open %s\n", argv[1]);
        return 2;
    }
    int iterations = atoi(argv[2]);
    if (iterations < 1) {
        /* atoi gives 0 for text that is no number; at least one pass must run, or the median below
           would read an element never written. */
        iterations = 1;
    }
    double *seconds = g_new(double, iterations);
    int valid = 1;
    for (int i = 0; i < iterations; ++i) {
        const gint64 start = g_get_monotonic_time();
        GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw, size);
        GMimeParser *parser = g_mime_parser_new_with_stream(stream);
        GMimeMessage *message = g_mime_parser_construct_message(parser, NULL);
        /* The part is borrowed from the message, so it gets no unref of its own; a failed parse
           leaves it NULL and counts as not valid. */
        GMimeObject *part = message ? g_mime_message_get_mime_part(message) : NULL;
        GMimeSignatureList *signatures = NULL;
        if (part && GMIME_IS_MULTIPART_SIGNED(part)) {
            signatures = g_mime_multipart_signed_verify(GMIME_MULTIPART_SIGNED(part), 0, NULL);
        }
        /* One failed pass keeps the verdict false for the rest of the run; a message with two
           signatures fails as well. */
        valid = valid && signatures && g_mime_signature_list_length(signatures) == 1
            && (g_mime_signature_get_status(g_mime_signature_list_get_signature(signatures, 0))
                & (GMIME_SIGNATURE_STATUS_VALID | GMIME_SIGNATURE_STATUS_GREEN));
        if (signatures) {
            g_object_unref(signatures);
        }
        if (message) {
            g_object_unref(message);
        }
        g_object_unref(parser);
        g_object_unref(stream);
        /* The clock stops after the unrefs, so freeing the objects is timed too; microseconds
           become seconds. */
        seconds[i] = (double)(g_get_monotonic_time() - start) / 1e6;
    }
    qsort(seconds, (size_t)iterations, sizeof(double), compare);
    /* With 5 passes this is element 2, the middle one; with 4 it is also element 2, the upper of
       the two middle times. */
    printf("%.4f %s\n", seconds[iterations / 2], valid ? "valid" : "NOT VALID");
    g_free(seconds);
    g_free(raw);
    g_mime_shutdown();
    return valid ? 0 : 1;
}
