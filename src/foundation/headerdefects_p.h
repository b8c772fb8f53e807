// The defects of header lines as the head is cut into them: names that are
// no field names, lines without a colon, and the raw bytes of a head.
#ifndef OSTREL_HEADERDEFECTS_P_H
#define OSTREL_HEADERDEFECTS_P_H

#include <ostrel/defect.h>

#include <QByteArray>
#include <QVector>

namespace Ostrel {
namespace Headers {
class Base;
}

/**
 * Whether the @p length bytes at @p name are a field name (RFC 5322
 * section 3.6.8): one or more printable US-ASCII characters but the colon.
 */
bool isValidFieldName(const char *name, int length);

/**
 * Tells the thread's defect sink, if any, that the header line starting at
 * @p pos of @p head, whose name runs to @p colon, is read into @p header
 * now, and records what is wrong with its name. White space between the
 * name and the colon is the obsolete form of RFC 5322 section 4.5.
 */
void noteHeaderLine(const QByteArray &head, int pos, int colon, const Headers::Base *header);

/**
 * Records that the line at @p pos of @p head, which has no colon, was
 * dropped, when it holds more than white space; a run of such lines is one
 * defect that counts them.
 */
void noteLineWithoutColon(const QByteArray &head, int pos);

/** Records NUL bytes, bare CRs and lines over 998 octets of @p head in @p defects. */
void checkHeadBytes(const QByteArray &head, QVector<Defect> &defects);

} // namespace Ostrel

#endif
