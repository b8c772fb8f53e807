/* Reads messages with GMime 3 and prints one JSON record per message, the
 * reading that the differential check compares:
 *
 *     gmime_reader ROOT < list-of-relative-paths
 *
 * The record holds what GMime reads with its default parser options,
 * unnormalized; scripts/differential normalizes the three readers' records
 * in one place. */
#include <gmime/gmime.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>

/* A JSON string: UTF-8 passes through, a byte that is no valid UTF-8
 * becomes U+FFFD, control characters are escaped. */
static void print_string(const char *text)
{
    /* A null pointer prints as JSON null and an empty string as "", so a value that is absent
       stays distinct from one that is present but empty. */
    if (!text) {
        fputs("null", stdout);
        return;
    }
    putchar('"');
    const char *p = text;
    while (*p) {
        const unsigned char c = (unsigned char)*p;
        if (c == '"' || c == '\\') {
            printf("\\%c", c);
            ++p;
        } else if (c < 0x20) {
            printf("\\u%04x", c);
            ++p;
        } else if (c < 0x80) {
            putchar(c);
            ++p;
        } else {
            /* This step is taken from the lead byte alone, so it may be used only after the check
               below has accepted the whole character. */
            const char *next = g_utf8_next_char(p);
            if (g_utf8_get_char_validated(p, -1) >= 0x80000000u) {
                fputs("\\ufffd", stdout);
                ++p;
            } else {
                fwrite(p, 1, (size_t)(next - p), stdout);
                p = next;
            }
        }
    }
    putchar('"');
}

/* Prints each mailbox as [name, local, domain]. The caller's first flag is passed down through
   nested groups and cleared only when an entry is printed, so an empty group leaves no stray comma
   and the members of a group join the outer list. */
static void print_mailboxes(InternetAddressList *list, gboolean *first)
{
    const int count = list ? internet_address_list_length(list) : 0;
    for (int i = 0; i < count; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            print_mailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), first);
            continue;
        }
        InternetAddressMailbox *mailbox = INTERNET_ADDRESS_MAILBOX(address);
        const char *addr = mailbox->addr ? mailbox->addr : "";
        /* The at field is the index of the '@' in addr, negative when there is none. For "a@b" it
           is 1, which gives local "a" and domain "b"; without an '@' the whole address becomes the
           local part and the domain is empty. Both branches allocate, so the g_free() below fits
           either. */
        gchar *local = mailbox->at >= 0 ? g_strndup(addr, (gsize)mailbox->at) : g_strdup(addr);
        const char *domain = mailbox->at >= 0 ? addr + mailbox->at + 1 : "";
        fputs(*first ? "[" : ",[", stdout);
        *first = FALSE;
        /* A mailbox without a display name prints "", not null. */
        print_string(internet_address_get_name(address) ? internet_address_get_name(address) : "");
        putchar(',');
        print_string(local);
        putchar(',');
        print_string(domain);
        putchar(']');
        g_free(local);
    }
}

/* null when the message has no such header, else the list (groups flattened). */
static void print_address_field(GMimeMessage *message, const char *header, InternetAddressList *list)
{
    /* Presence is asked of the header itself, because the list alone cannot tell a missing header
       from one that names nobody. The latter prints []. */
    if (!g_mime_object_get_header(GMIME_OBJECT(message), header)) {
        fputs("null", stdout);
        return;
    }
    gboolean first = TRUE;
    putchar('[');
    print_mailboxes(list, &first);
    putchar(']');
}

/* The transfer-decoded bytes of a leaf. */
static GByteArray *decoded_body(GMimePart *part)
{
    /* Writing the content through its data wrapper undoes the transfer encoding. A part without
       content yields an empty array. The caller owns the result and must unref it. */
    GMimeStream *stream = g_mime_stream_mem_new();
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (content) {
        g_mime_data_wrapper_write_to_stream(content, stream);
    }
    /* The memory stream owns its byte array and frees it along with itself, so the bytes are
       copied before the stream is released. */
    GByteArray *bytes = g_byte_array_new();
    GByteArray *held = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    g_byte_array_append(bytes, held->data, held->len);
    g_object_unref(stream);
    return bytes;
}

/* The number of characters of the text, trailing white space not counted. */
static long trimmed_length(const char *text)
{
    /* The text must be valid UTF-8, which print_leaf() checks first. The end moves back one whole
       character at a time: "ab \n" counts as 2, and text of white space alone ends up at 0. */
    const char *end = text + strlen(text);
    while (end > text) {
        const char *previous = g_utf8_find_prev_char(text, end);
        if (!previous || !g_unichar_isspace(g_utf8_get_char(previous))) {
            break;
        }
        end = previous;
    }
    return g_utf8_strlen(text, end - text);
}

/* Continues the object that print_parts() has opened, which is why every field here starts with a
   comma. */
static void print_leaf(GMimePart *part)
{
    GMimeObject *object = GMIME_OBJECT(part);
    fputs(",\"charset\":", stdout);
    print_string(g_mime_object_get_content_type_parameter(object, "charset"));
    fputs(",\"filename\":", stdout);
    print_string(g_mime_part_get_filename(part));
    fputs(",\"encoding\":", stdout);
    print_string(g_mime_content_encoding_to_string(g_mime_part_get_content_encoding(part)));

    GByteArray *body = decoded_body(part);
    gchar *sha1 = g_compute_checksum_for_data(G_CHECKSUM_SHA1, body->data, body->len);
    printf(",\"size\":%u,\"sha1\":\"%s\"", body->len, sha1);
    g_free(sha1);
    g_byte_array_unref(body);

    if (GMIME_IS_TEXT_PART(part)) {
        fputs(",\"text\":", stdout);
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        /* The GLib calls in trimmed_length() need valid UTF-8, so text that fails the check prints
           null. A part that is no text part gets no "text" key at all. */
        if (text && g_utf8_validate(text, -1, NULL)) {
            printf("%ld", trimmed_length(text));
        } else {
            fputs("null", stdout);
        }
        g_free(text);
    }
}

/* Writes the tree as a flat list in depth-first order. A container's object is closed before its
   children are visited, so a multipart holding a and b gives three sibling entries: the multipart,
   a, b. */
static void print_parts(GMimeObject *object, gboolean *first)
{
    if (!object) {
        return;
    }
    fputs(*first ? "{" : ",{", stdout);
    *first = FALSE;
    gchar *type = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    fputs("\"type\":", stdout);
    print_string(type);
    g_free(type);
    /* Containers carry the type only; the leaf fields belong to GMimePart objects. */
    if (GMIME_IS_PART(object)) {
        print_leaf(GMIME_PART(object));
    }
    putchar('}');

    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            print_parts(g_mime_multipart_get_part(multipart, i), first);
        }
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        /* An attached message adds its own entry and then the parts of the message inside it, but
           not that message's headers. */
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        if (inner) {
            print_parts(g_mime_message_get_mime_part(inner), first);
        }
    }
}

static void print_record(const char *name, GMimeMessage *message)
{
    fputs("{\"message\":", stdout);
    print_string(name);
    /* With no message, "parts" is an object holding an error instead of an array, so the input
       path still gets its record. */
    if (!message) {
        fputs(",\"parts\":{\"error\":\"no message\"}}\n", stdout);
        return;
    }
    fputs(",\"subject\":", stdout);
    print_string(g_mime_message_get_subject(message));
    fputs(",\"from\":", stdout);
    print_address_field(message, "From", g_mime_message_get_from(message));
    fputs(",\"to\":", stdout);
    print_address_field(message, "To", g_mime_message_get_to(message));
    fputs(",\"cc\":", stdout);
    print_address_field(message, "Cc", g_mime_message_get_cc(message));
    fputs(",\"date\":", stdout);
    GDateTime *date = g_mime_message_get_date(message);
    /* The date belongs to the message and is not released here. It prints as seconds since the
       epoch, so the sender's zone offset does not show. */
    if (date) {
        printf("%" G_GINT64_FORMAT, g_date_time_to_unix(date));
    } else {
        fputs("null", stdout);
    }
    fputs(",\"message_id\":", stdout);
    print_string(g_mime_message_get_message_id(message));
    fputs(",\"parts\":[", stdout);
    gboolean first = TRUE;
    print_parts(g_mime_message_get_mime_part(message), &first);
    fputs("]}\n", stdout);
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fputs("usage: gmime_reader ROOT < list-of-relative-paths\n", stderr);
        return 2;
    }
    g_mime_init();
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
        /* Cuts at the line feed if there is one, so a last line without it works too. */
        line[strcspn(line, "\n")] = '\0';
        if (!line[0]) {
            continue;
        }
        gchar *path = g_build_filename(argv[1], line, NULL);
        GMimeStream *stream = g_mime_stream_fs_open(path, O_RDONLY, 0, NULL);
        GMimeMessage *message = NULL;
        /* A file that cannot be opened leaves message null, which print_record() reports. */
        if (stream) {
            GMimeParser *parser = g_mime_parser_new_with_stream(stream);
            g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
            message = g_mime_parser_construct_message(parser, NULL);
            /* The parser holds a reference of its own to the stream, so both are released here. */
            g_object_unref(parser);
            g_object_unref(stream);
        }
        /* The strings and lists that get printed belong to the message, so it is released only
           afterwards. */
        print_record(line, message);
        if (message) {
            g_object_unref(message);
        }
        g_free(path);
    }
    g_mime_shutdown();
    return 0;
}
