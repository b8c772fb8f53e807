// Deterministic inputs of the micro-benchmarks.
#ifndef OSTREL_BENCH_BENCHDATA_H
#define OSTREL_BENCH_BENCHDATA_H

#include <QByteArray>
#include <QString>

namespace OstrelBench {

constexpr int OneMiB = 1024 * 1024;

/** @p size pseudo-random bytes (a fixed seed: the same bytes every run). */
QByteArray randomBytes(int size);
/** @p size bytes of Latin-1 prose in "\n"-ended lines, about one byte in twenty above 0x7F. */
QByteArray latinText(int size);

/** A header value of about 60 characters with words outside US-ASCII. */
QString mixedHeaderText();
/** A Subject value made of several B and Q encoded-words and plain words. */
QByteArray encodedWordValue();
/** An address-list value of @p count addresses: plain, named, quoted, commented, a group. */
QByteArray addressListValue(int count);
/** A Content-Type parameter list with RFC 2231 continuations and charsets. */
QByteArray parameterListValue();
/** A header line of about @p size bytes of words, unfolded. */
QByteArray longHeaderLine(int size);
/** A message head of about forty fields (Received, addresses, MIME fields, X- fields). */
QByteArray typicalHead();

/** A small text mail: a typical head and a two-kilobyte quoted-printable body. */
QByteArray smallTextMail();
/** A multipart/mixed mail with a text part and a base64 attachment of @p decodedSize bytes. */
QByteArray attachmentMail(int decodedSize);
/** A multipart/mixed mail of @p count small text parts. */
QByteArray multipartMail(int count);

} // namespace OstrelBench

#endif
