// Text codecs by charset name, without the process-wide lock of Qt's registry.
#ifndef OSTREL_TAMBER_TEXTCODECS_P_H
#define OSTREL_TAMBER_TEXTCODECS_P_H

#include <QByteArray>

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

} // namespace Tamber

#endif
