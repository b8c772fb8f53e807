// ostrel verify, decrypt, sign and encrypt: signed and encrypted mail
// through libostrel-crypto, with the keys of GnuPG's home (GNUPGHOME).

#include "cryptocommands.h"

#include "commandline.h"
#include "defectreport.h"
#include "displaytext.h"
#include "filewriting.h"
#include "headerview.h"
#include "inputfile.h"
#include "jsonwriter.h"
#include "output.h"
#include "partwalk.h"
#include "verificationhook.h"

#include <ostrel/content.h>
#include <ostrel/crypto.h>

#include <QJsonArray>
#include <QJsonObject>

namespace OstrelTool {

namespace {

using Ostrel::Crypto::Layer;
using Ostrel::Crypto::Protocol;
using Ostrel::Crypto::Report;
using Ostrel::Crypto::Signature;

// An index whose text is empty is shown as the root path, so the path column is not left blank.
QString pathOf(const Layer &layer)
{
    const QString path = layer.index().toString();
    return path.isEmpty() ? rootPath() : path;
}

QString protocolName(Protocol protocol)
{
    return protocol == Protocol::SMime ? QStringLiteral("smime") : QStringLiteral("openpgp");
}

// There is no default label, so compilers that check switches over enums can point out a newly
// added outcome. NotSupported, like a value outside the list, reaches the return below the switch.
QString outcomeName(Layer::Outcome outcome)
{
    switch (outcome) {
    case Layer::Done:
        return QStringLiteral("done");
    case Layer::NoSecretKey:
        return QStringLiteral("no secret key");
    case Layer::Failed:
        return QStringLiteral("failed");
    case Layer::Malformed:
        return QStringLiteral("malformed");
    case Layer::TooDeep:
        return QStringLiteral("too deep");
    case Layer::NotSupported:
        break;
    }
    return QStringLiteral("not supported");
}

// Shows the time in the local zone with the offset that was in force at that moment, not today's.
// In a zone with summer time of +02:00, a signature made at 12:00 UTC in July reads 14:00 +02:00
// even when it is listed in December.
QString timeText(const QDateTime &time)
{
    return time.isValid() ? dateWithOffset(time.toOffsetFromUtc(time.toLocalTime().offsetFromUtc()))
                          : QStringLiteral("(no time)");
}

// PATH  STATUS  SIGNER  FINGERPRINT  TIME, and the marks.
QString signatureLine(const Layer &layer, const Signature &signature)
{
    // The first five fields are present in every line, with a placeholder in parentheses where a
    // value is missing, so scripts can count on their positions; the marks follow only where they
    // apply.
    QStringList fields;
    fields << pathOf(layer) << Signature::statusName(signature.status());
    fields << (signature.userIds().isEmpty() ? QStringLiteral("(unknown signer)") : readableLine(signature.signer()));
    fields << (signature.fingerprint().isEmpty() ? QStringLiteral("(no fingerprint)")
                                                 : QString::fromLatin1(signature.fingerprint()));
    fields << timeText(signature.creationTime());
    // Without user IDs the line already says "(unknown signer)", so this mark is kept for signers
    // that are known but not listed as the sender.
    if (!signature.userIds().isEmpty() && !signature.isSenderListed()) {
        fields << QStringLiteral("[not the sender]");
    }
    // Two cases count as encrypted: the signature belongs to the encrypted layer itself, or its
    // layer lies inside another one that is encrypted. signatureJson() uses the same condition and
    // has to stay in step.
    if (layer.kind() == Layer::Encrypted || layer.isInsideEncryption()) {
        fields << QStringLiteral("[encrypted]");
    }
    return fields.join(QStringLiteral("  "));
}

// A signed layer without a signature to show: PATH  error  (why).
QString failedLayerLine(const Layer &layer)
{
    // The arg() call with two strings fills both places in one pass, so a "%1" inside the error
    // text is not taken for a place to fill.
    return QStringLiteral("%1  error  (%2)").arg(pathOf(layer), readableLine(layer.errorString()));
}

// Unlike signatureLine(), this passes the texts on unchanged, because JsonWriter escapes control
// characters itself. Missing values keep their key, so readers find the same members in every
// signature.
QJsonObject signatureJson(const Layer &layer, const Signature &signature)
{
    QJsonObject object;
    object.insert(QStringLiteral("path"), pathOf(layer));
    object.insert(QStringLiteral("status"), Signature::statusName(signature.status()));
    object.insert(QStringLiteral("signer"), signature.signer());
    object.insert(QStringLiteral("userIds"), QJsonArray::fromStringList(signature.userIds()));
    object.insert(QStringLiteral("fingerprint"), QString::fromLatin1(signature.fingerprint()));
    // An unknown time becomes null instead of being left out. A known one is written in the zone
    // it is held in, without the change to local time that timeText() makes.
    object.insert(QStringLiteral("time"), signature.creationTime().isValid()
                                              ? QJsonValue(signature.creationTime().toString(Qt::ISODate))
                                              : QJsonValue());
    object.insert(QStringLiteral("hash"), signature.hashAlgorithm());
    object.insert(QStringLiteral("senderListed"), signature.isSenderListed());
    object.insert(QStringLiteral("encrypted"), layer.kind() == Layer::Encrypted || layer.isInsideEncryption());
    object.insert(QStringLiteral("protocol"), protocolName(layer.protocol()));
    object.insert(QStringLiteral("error"), signature.errorString());
    return object;
}

QJsonObject layerJson(const Layer &layer)
{
    QJsonArray signatures;
    for (const Signature &signature : layer.signatures()) {
        signatures.append(signatureJson(layer, signature));
    }
    QJsonObject object;
    object.insert(QStringLiteral("signatures"), signatures);
    object.insert(QStringLiteral("path"), pathOf(layer));
    object.insert(QStringLiteral("kind"), layer.kind() == Layer::Signed ? QStringLiteral("signed")
                                                                        : QStringLiteral("encrypted"));
    object.insert(QStringLiteral("protocol"), protocolName(layer.protocol()));
    object.insert(QStringLiteral("outcome"), outcomeName(layer.outcome()));
    object.insert(QStringLiteral("depth"), layer.depth());
    object.insert(QStringLiteral("insideEncryption"), layer.isInsideEncryption());
    object.insert(QStringLiteral("error"), layer.errorString());
    return object;
}

// {"fullyVerified", "layers", "signatures"}: what "verify --json" and "json --verify" write.
QJsonObject reportJson(const Report &report)
{
    // Each signature goes in twice, under its layer and in a flat list across all layers. Both
    // come from signatureJson(), so the two entries have the same members, and the flat list
    // follows the order of the layers.
    QJsonArray layers;
    QJsonArray signatures;
    for (const Layer &layer : report.layers()) {
        layers.append(layerJson(layer));
        for (const Signature &signature : layer.signatures()) {
            signatures.append(signatureJson(layer, signature));
        }
    }
    QJsonObject object;
    object.insert(QStringLiteral("fullyVerified"), report.isFullyVerified());
    object.insert(QStringLiteral("layers"), layers);
    object.insert(QStringLiteral("signatures"), signatures);
    return object;
}

// Works on a copy of members and adds the two keys that identify the document; they would replace
// members of the same name. QJsonObject sorts its keys, so "format" does not come first in the
// output.
void writeJsonDocument(const QString &format, const QJsonObject &members)
{
    JsonWriter writer(&writeOutputBytes, JsonWriter::Layout::Indented);
    QJsonObject document = members;
    document.insert(QStringLiteral("format"), format);
    document.insert(QStringLiteral("version"), 1);
    writer.writeValue(document);
    writer.finish();
}

// Reports the layers that could not be opened, on standard error; returns how many.
int reportUnopenedEncryption(const Report &report)
{
    int unopened = 0;
    for (const Layer &layer : report.layers()) {
        // Any outcome but Done counts as unopened, a missing secret key as well as a malformed
        // part. Of three encrypted layers with one lacking its key, one is reported and 1 is
        // returned. Signed layers are passed over.
        if (layer.kind() == Layer::Encrypted && layer.outcome() != Layer::Done) {
            reportError(QStringLiteral("part %1: cannot decrypt: %2").arg(pathOf(layer), layer.errorString()));
            ++unopened;
        }
    }
    return unopened;
}

// Reads the command's message frozen (for verify, decrypt) or as usual.
int loadMessage(const CommandLine &commandLine, bool frozen, std::unique_ptr<Ostrel::Message> &message)
{
    // Follows the convention of CommandLine::parse(): -1 to go on, otherwise the exit status, with
    // the error for input that holds no message already reported here.
    InputMessage input;
    const int loaded = loadInputMessage(commandLine, input);
    if (loaded >= 0) {
        return loaded;
    }
    // A signature covers exact bytes, so verify and decrypt ask for the frozen parse. Signing and
    // encrypting change the message and assemble it again, and take the usual one.
    message = frozen ? parseFrozenMessage(input.bytes) : parseMessage(input.bytes);
    if (holdsNoMessage(message.get())) {
        reportError(noMessageError(input.name));
        return ExitFailure;
    }
    return -1;
}

// Prints the reason itself, so callers just return ExitFailure.
bool engineThere(Protocol protocol)
{
    if (Ostrel::Crypto::Context::isAvailable(protocol)) {
        return true;
    }
    reportError(protocol == Protocol::SMime ? QStringLiteral("gpgsm cannot be used (is GnuPG's gpgsm installed?)")
                                            : QStringLiteral("gpg cannot be used (is GnuPG installed?)"));
    return false;
}

// FILE, -m N, --mbox and --json: what verify and decrypt read.
void addReadingOptions(CommandLine &commandLine)
{
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("json"), QStringLiteral("Write JSON (docs/ostrel.md).")));
}

// Reads the message frozen and examines it; -1 when report holds what was
// found, else the status to exit with.
int examineInput(const CommandLine &commandLine, std::unique_ptr<Ostrel::Message> &message, Report &report)
{
    const int loaded = loadMessage(commandLine, true, message);
    if (loaded >= 0) {
        return loaded;
    }
    if (!engineThere(Protocol::OpenPGP)) {
        return ExitFailure;
    }
    // The context ends with this function while the report is used after it. The message is handed
    // out through the caller's pointer, so it too stays alive while the caller reads the report.
    Ostrel::Crypto::Context context;
    report = context.examine(message.get());
    return -1;
}

// Appended to the help of all four commands. Their own descriptions therefore end with a line end,
// which puts this note on a line of its own.
const QString gnupgNote = QStringLiteral("Keys come from GnuPG's home (GNUPGHOME, or GnuPG's default); "
                                         "nothing is fetched from a network.");

} // namespace

// Collects everything in a Report first and prints afterwards, so an input that cannot be read or
// examined leaves standard output empty. The exit status comes from the report alone and is the
// same with and without --json.
int runVerify(const QStringList &arguments)
{
    CommandLine commandLine(
        QStringLiteral("verify"),
        QStringLiteral("Checks every signature of the message (PGP/MIME and S/MIME), also those inside\n"
                       "encrypted parts, and prints a line per signature: the part path, the status\n"
                       "(valid, bad, no public key, expired key, revoked key, key not trusted, expired\n"
                       "signature, error), the signer, the fingerprint and the time; [not the sender]\n"
                       "when the From address is not the signer's, [encrypted] inside encryption.\n"
                       "Exit status 0 when there is a signature and every one is valid, 1 when one is\n"
                       "not or there is none, 2 on an error.\n")
            + gnupgNote);
    addReadingOptions(commandLine);
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    std::unique_ptr<Ostrel::Message> message;
    Report report;
    const int examined = examineInput(commandLine, message, report);
    if (examined >= 0) {
        return examined;
    }
    // The JSON form prints no hints on standard error: the outcome of each layer and an empty
    // "signatures" array carry the same facts.
    if (commandLine.isSet(QStringLiteral("json"))) {
        writeJsonDocument(QStringLiteral("ostrel-verify"), reportJson(report));
    } else {
        for (const Layer &layer : report.layers()) {
            // Such a layer has nothing for the loop below to print, so without this line a signed
            // part whose check failed would not show up in the listing.
            if (layer.kind() == Layer::Signed && layer.signatures().isEmpty()) {
                writeOutput(failedLayerLine(layer) + QLatin1Char('\n'));
            }
            for (const Signature &signature : layer.signatures()) {
                writeOutput(signatureLine(layer, signature) + QLatin1Char('\n'));
            }
        }
        if (report.signatures().isEmpty()) {
            reportError(QStringLiteral("no signature found"));
        }
        // The count is not needed here; the call is made for its messages, which tell the user
        // that signatures may be hidden in parts that stayed closed.
        reportUnopenedEncryption(report);
    }
    // ExitNotFound covers both a signature that is not valid and a message with none.
    return report.isFullyVerified() ? ExitSuccess : ExitNotFound;
}

// Standard output carries one thing only: the JSON document with --json, otherwise the message
// unless it went to a file. Notes about parts that stayed closed go to standard error.
int runDecrypt(const QStringList &arguments)
{
    CommandLine commandLine(
        QStringLiteral("decrypt"),
        QStringLiteral("Writes the message with each encrypted part (PGP/MIME, S/MIME) replaced by what\n"
                       "it holds, to standard output or a file; parts that cannot be decrypted stay as\n"
                       "they are (exit status 1). With --json: the layers found and the readable text,\n"
                       "each piece marked [encrypted ...] or [unencrypted ...].\n")
            + gnupgNote);
    addReadingOptions(commandLine);
    commandLine.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                                             QStringLiteral("Write the message to the file OUT (- for standard output)."),
                                             QStringLiteral("OUT")));
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    std::unique_ptr<Ostrel::Message> message;
    Report report;
    const int examined = examineInput(commandLine, message, report);
    if (examined >= 0) {
        return examined;
    }
    // Counted once, before anything is written; the "decrypted" member and the exit status below
    // both use the number.
    const int unopened = reportUnopenedEncryption(report);
    // The message rewritten with what its encrypted parts hold, made only
    // where it is written.
    const QString output = commandLine.value(QStringLiteral("output"));
    // No --output and "-" both mean standard output.
    const bool toFile = !output.isEmpty() && output != QLatin1String("-");
    // The message is built only if a file was named, thanks to the short circuit. A failed write
    // ends the command before it has put anything on standard output.
    if (toFile && !writeFile(output, report.unwrappedContent())) {
        return ExitFailure;
    }
    // JSON takes precedence over "-o -": the message is then not written at all. With "-o FILE
    // --json" both come out, the message in the file and the JSON on standard output.
    if (commandLine.isSet(QStringLiteral("json"))) {
        QJsonObject members = reportJson(report);
        // True only if there was something to decrypt and all of it opened: with two encrypted
        // parts and one opened, unopened is 1 and this is false, as it is for a message without
        // encryption.
        members.insert(QStringLiteral("decrypted"), report.hasEncryption() && unopened == 0);
        members.insert(QStringLiteral("text"), report.readableText());
        writeJsonDocument(QStringLiteral("ostrel-decrypt"), members);
    } else if (!toFile) {
        writeOutputBytes(report.unwrappedContent());
    }
    // Checked after the output, so a message without encrypted parts is still written and only the
    // status and the note tell the difference.
    if (!report.hasEncryption()) {
        reportError(QStringLiteral("the message holds no encrypted part"));
        return ExitNotFound;
    }
    return unopened == 0 ? ExitSuccess : ExitNotFound;
}

namespace {

void addProtocolOption(CommandLine &commandLine)
{
    commandLine.addOption(QCommandLineOption(QStringLiteral("smime"),
                                             QStringLiteral("Use S/MIME (gpgsm) instead of OpenPGP (gpg).")));
}

// OpenPGP is the default. runSign() and runEncrypt() pass this protocol to the operation, and
// composeAndWrite() checks the engine for the same one.
Protocol protocolOf(const CommandLine &commandLine)
{
    return commandLine.isSet(QStringLiteral("smime")) ? Protocol::SMime : Protocol::OpenPGP;
}

// Reads the message, runs the operation on its top level and writes it; the status to exit with.
int composeAndWrite(const CommandLine &commandLine,
                    const std::function<bool(Ostrel::Crypto::Context &, Ostrel::Message *)> &operation)
{
    // The operation changes the message in place and returns false on failure, with the reason in
    // the context it was given. Output starts only after it succeeded, so a failure leaves nothing
    // on standard output.
    std::unique_ptr<Ostrel::Message> message;
    const int loaded = loadMessage(commandLine, false, message);
    if (loaded >= 0) {
        return loaded;
    }
    if (!engineThere(protocolOf(commandLine))) {
        return ExitFailure;
    }
    Ostrel::Crypto::Context context;
    if (!operation(context, message.get())) {
        reportError(context.errorString());
        return ExitFailure;
    }
    // The operation has changed the message in memory, so it is assembled before its encoded form
    // is taken.
    message->assemble();
    writeOutputBytes(message->encodedContent());
    return ExitSuccess;
}

} // namespace

int runSign(const QStringList &arguments)
{
    CommandLine commandLine(
        QStringLiteral("sign"),
        QStringLiteral("Writes the message signed (multipart/signed, RFC 3156 or RFC 8551) to standard\n"
                       "output: its content, in a form that transport keeps, and the signature.\n")
            + gnupgNote);
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("key"),
                                             QStringLiteral("The signing key: a fingerprint or an e-mail address "
                                                            "(may be given more than once)."),
                                             QStringLiteral("KEY")));
    addProtocolOption(commandLine);
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    const QStringList keys = commandLine.values(QStringLiteral("key"));
    // QCommandLineParser knows no required options, so a missing key is caught here, before any
    // input is read.
    if (keys.isEmpty()) {
        return usageError(commandLine.command(), QStringLiteral("no signing key: give --key KEY"));
    }
    const Protocol protocol = protocolOf(commandLine);
    // Captures by reference are enough, because composeAndWrite() calls the function before it
    // returns and keys and protocol live until then.
    return composeAndWrite(commandLine, [&](Ostrel::Crypto::Context &context, Ostrel::Message *message) {
        return context.sign(message, keys, protocol);
    });
}

int runEncrypt(const QStringList &arguments)
{
    CommandLine commandLine(
        QStringLiteral("encrypt"),
        QStringLiteral("Writes the message encrypted (multipart/encrypted for OpenPGP, application/\n"
                       "pkcs7-mime for S/MIME) to standard output; its own headers stay readable.\n")
            + gnupgNote);
    commandLine.addPositional(QStringLiteral("FILE"), QStringLiteral("The message, or - for standard input."));
    addMessageOptions(commandLine);
    commandLine.addOption(QCommandLineOption(QStringLiteral("to"),
                                             QStringLiteral("A recipient: a fingerprint or an e-mail address "
                                                            "(may be given more than once)."),
                                             QStringLiteral("KEY")));
    commandLine.addOption(QCommandLineOption(QStringLiteral("sign"),
                                             QStringLiteral("Sign with KEY first, then encrypt the signed message."),
                                             QStringLiteral("KEY")));
    addProtocolOption(commandLine);
    const int status = commandLine.parse(arguments, 1, 1);
    if (status >= 0) {
        return status;
    }
    const QStringList recipients = commandLine.values(QStringLiteral("to"));
    // As with the signing key, a missing recipient is a usage error that is found before the
    // message is read.
    if (recipients.isEmpty()) {
        return usageError(commandLine.command(), QStringLiteral("no recipient: give --to KEY"));
    }
    const QStringList signers = commandLine.values(QStringLiteral("sign"));
    const Protocol protocol = protocolOf(commandLine);
    // Without --sign the message is only encrypted. With it, one call does both, the signature
    // first, so that it ends up inside the encryption and is not visible from outside.
    return composeAndWrite(commandLine, [&](Ostrel::Crypto::Context &context, Ostrel::Message *message) {
        return signers.isEmpty() ? context.encrypt(message, recipients, protocol)
                                 : context.signAndEncrypt(message, signers, recipients, protocol);
    });
}

// Registers the function that adds a verification report to a JSON document being written
// elsewhere. It writes a single value, with no "format" or "version" and no finish(), because the
// surrounding document belongs to the caller, which has to be at a place where a value may follow.
// Each call makes its own context, so nothing is carried over between messages.
void installCryptoHooks()
{
    setVerificationWriter([](Ostrel::Message *message, JsonWriter &writer) {
        Ostrel::Crypto::Context context;
        writer.writeValue(reportJson(context.examine(message)));
    });
}

} // namespace OstrelTool
