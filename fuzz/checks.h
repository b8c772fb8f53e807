// Property checks over hostile input, shared by the libFuzzer targets and
// the replay test. Each check feeds its bytes to one family of entry points
// and aborts (after printing what broke) when a property does not hold.
#ifndef OSTREL_FUZZ_CHECKS_H
#define OSTREL_FUZZ_CHECKS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace OstrelFuzz {

using Check = void (*)(const QByteArray &data);

/** A whole message: parse, walk, decode, classify, address, assemble, parse again. */
void checkMessage(const QByteArray &data);
/** One of the 28 named headers (chosen by the first byte) through the factory. */
void checkHeader(const QByteArray &data);
/** The header grammar entry points (chosen by the first byte). */
void checkGrammar(const QByteArray &data);
/** The codec layer: every decoder on the bytes, and round trips of the encoders. */
void checkCodec(const QByteArray &data);
/** The in-body file finders: the first line is the Subject, the rest a text body. */
void checkFinders(const QByteArray &data);
/** The mailbox reader (selector byte: mbox variant, block size), and the mbox writer giving its messages back. */
void checkMailbox(const QByteArray &data);
/** Readable text: HTML or format=flowed text (chosen by the first byte) as plain text. */
void checkReadable(const QByteArray &data);

/** The check of a target name ("message", "header", "grammar", "codec", "finders", "mailbox", "readable"); null when unknown. */
Check checkForTarget(const QString &target);
QStringList targetNames();

/** Drops the library's log output (diagnostics stay switched on, so their code runs). */
void quietLogging();

} // namespace OstrelFuzz

#endif
