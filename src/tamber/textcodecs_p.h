// Text codecs by charset name, without the process-wide lock of Qt's registry.
#ifndef OSTREL_TAMBER_TEXTCODECS_P_H
#define OSTREL_TAMBER_TEXTCODECS_P_H

#include <QByteArray>
#include <QString>

class QTextCodec;

namespace Tamber {

/**
 * What QTextCodec::codecForName(name) returns, looked up once per thread
 * and name. Qt's registry searches its alias tables under one lock for the
 * whole process, which makes threads that decode headers in parallel wait
 * for each other; the names met before are kept in a small table of the
 * calling thread. Codecs live until the process ends, so their pointers
 * may be kept. Unknown names (a null result) are not kept, so a codec
 * registered later is still found; the table stops growing after 64
 * names, so hostile input cannot make it large.
 */
QTextCodec *textCodecForName(const QByteArray &name);

/**
 * Whether @p codec reads every byte below 0x80 as the US-ASCII character
 * of that value, whatever stands around it, and writes each such character
 * as that byte: the ISO 8859 and Windows
 * charsets, KOI8, UTF-8 and the EUC, GB and Big5 families, but not the
 * stateful ISO-2022 charsets, HZ or UTF-7 (where "ESC", "~" and "+" switch
 * modes), nor Shift_JIS as Qt reads it, UTF-16 or the EBCDIC pages.
 */
bool keepsAsciiAsIs(QTextCodec *codec);

/**
 * What codec->toUnicode() returns for the @p size bytes at @p data; text
 * of US-ASCII bytes in a charset that keeps them as they are becomes a
 * string through Latin-1, without the codec's own converter (ICU's, for
 * most charsets, which costs several instructions a byte).
 */
QString toUnicode(QTextCodec *codec, const char *data, int size);
QString toUnicode(QTextCodec *codec, const QByteArray &bytes);

} // namespace Tamber

#endif
