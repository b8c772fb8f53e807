#ifndef OSTREL_CRYPTO_H
#define OSTREL_CRYPTO_H

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <ostrel/contentindex.h>

#include <functional>
#include <memory>

#if defined(OSTREL_BUILDING_CRYPTO)
#define OSTREL_CRYPTO_EXPORT Q_DECL_EXPORT
#else
#define OSTREL_CRYPTO_EXPORT Q_DECL_IMPORT
#endif

namespace Ostrel {

class Content;
class Message;

/**
 * Signed and encrypted messages: OpenPGP (PGP/MIME, RFC 3156) and S/MIME
 * (RFC 8551), checked, opened and made through GnuPG (GPGME). This is the
 * separate library libostrel-crypto (CMake target Ostrel::Crypto,
 * pkg-config ostrel-crypto); the core library does not depend on it.
 *
 * Keys and certificates come from GnuPG's home directory (GNUPGHOME, or
 * GnuPG's default): nothing is fetched from a network, no key server and
 * no certificate revocation service is asked.
 */
namespace Crypto {

/** The two ways of signing and encrypting MIME entities. */
enum class Protocol {
    OpenPGP, ///< PGP/MIME (RFC 3156), through gpg
    SMime ///< S/MIME with CMS (RFC 8551), through gpgsm
};

/**
 * Returns how many signed and encrypted layers are taken apart inside one
 * another: 8. A layer below that many is reported as Layer::TooDeep and
 * left as it is, so that a crafted message cannot make a reader decrypt
 * and verify without end. \threadsafe
 */
OSTREL_CRYPTO_EXPORT int maximumLayerDepth();

/**
 * Returns the bytes that the signature of a multipart/signed covers, for
 * its first member \a signedPart: the member as it stands in the message,
 * from the line after the delimiter line up to the line break before the
 * next one, with every line ended by CR LF (RFC 3156 section 5, RFC 8551
 * section 3.1.1). Returns an empty array for null.
 *
 * The bytes are those the node writes (Content::encodedContent()): for a
 * node that the program did not change since it was read, the bytes it was
 * read from, nested delimiter lines and their transport padding included;
 * decoding its text for reading changes nothing. A frozen node
 * (Content::setFrozen()) writes them even after the program changed it.
 */
OSTREL_CRYPTO_EXPORT QByteArray signedBytes(Content *signedPart);

class SignaturePrivate;

/**
 * The verdict on one signature: its status, who made it, when and with
 * which hash. A value type (implicitly shared).
 *
 * \reentrant
 */
class OSTREL_CRYPTO_EXPORT Signature
{
public:
    /** What the check of a signature found. */
    enum Status {
        Valid, ///< the bytes are as signed, by a key that is valid and trusted
        Bad, ///< the bytes are not those that were signed (or the signature is broken)
        NoPublicKey, ///< the signer's key or certificate is not in the keyring
        KeyExpired, ///< the signature is good, but the signer's key has expired
        KeyRevoked, ///< the signature is good, but the signer's key was revoked
        KeyNotTrusted, ///< the signature is good, but nothing says that the key is its owner's
        SignatureExpired, ///< the signature is good, but it has expired
        Error ///< the signature could not be checked (see errorString())
    };

    /** Makes a signature with status Error and nothing known about it. */
    Signature();
    /** Makes a copy of \a other (shared). */
    Signature(const Signature &other);
    /** Makes this a copy of \a other (shared). */
    Signature &operator=(const Signature &other);
    /** Destroys the signature. */
    ~Signature();

    /** Returns the status. */
    Status status() const;
    /** Returns whether the status is Valid. */
    bool isValid() const;
    /**
     * Returns the status as the ostrel command writes it: "valid", "bad",
     * "no public key", "expired key", "revoked key", "key not trusted",
     * "expired signature" or "error". \threadsafe
     */
    static QString statusName(Status status);
    /**
     * Returns the fingerprint of the signing key (OpenPGP) or certificate
     * (S/MIME, SHA-1) in upper-case hex; when the key is not in the
     * keyring, what the signature names of it (a key id, or empty).
     */
    QByteArray fingerprint() const;
    /**
     * Returns the user ids of the signing key: "Name <address>" for
     * OpenPGP, the subject and the addresses of the certificate for
     * S/MIME. Empty when the key is not in the keyring.
     */
    QStringList userIds() const;
    /** Returns the signer as a line: the first user id, else the fingerprint. */
    QString signer() const;
    /** Returns when the signature was made (UTC); invalid when not known. */
    QDateTime creationTime() const;
    /** Returns the name of the hash algorithm used, such as "SHA256"; empty when not known. */
    QString hashAlgorithm() const;
    /**
     * Returns whether an address of the From header of the message that
     * holds the signed part is among the addresses of the key's user ids,
     * ignoring case. False when there is no From or no key: a good
     * signature by someone other than the sender is a thing to show.
     */
    bool isSenderListed() const;
    /** Returns GnuPG's words for what went wrong; empty for a valid signature. */
    QString errorString() const;

private:
    QSharedDataPointer<SignaturePrivate> d;
    friend class SignaturePrivate;
};

class LayerPrivate;

/**
 * One signed or encrypted node of a message, and what came of checking or
 * opening it: a multipart/signed (RFC 3156 section 5, RFC 8551 section
 * 3.5), a multipart/encrypted (RFC 3156 section 4), or an
 * application/pkcs7-mime signed-data or enveloped-data entity (RFC 8551
 * sections 3.3 and 3.5.2). A value type (implicitly shared).
 *
 * \reentrant
 */
class OSTREL_CRYPTO_EXPORT Layer
{
public:
    /** Whether the layer signs or encrypts. */
    enum Kind {
        Signed, ///< multipart/signed or signed-data
        Encrypted ///< multipart/encrypted or enveloped-data
    };
    /** What came of checking or opening the layer. */
    enum Outcome {
        Done, ///< verified (see signatures()) or decrypted (see content())
        NoSecretKey, ///< encrypted to keys of which none is in the keyring
        Failed, ///< the engine refused or failed (see errorString())
        Malformed, ///< the layer lacks a part it needs, or holds one it cannot read
        TooDeep, ///< below maximumLayerDepth() other layers: left alone
        NotSupported ///< a protocol or a kind of CMS data that is not handled
    };

    /** Makes an empty layer (Failed, no node). */
    Layer();
    /** Makes a copy of \a other (shared). */
    Layer(const Layer &other);
    /** Makes this a copy of \a other (shared). */
    Layer &operator=(const Layer &other);
    /** Destroys the layer; the content() it holds stays alive while another holder keeps it. */
    ~Layer();

    /** Returns whether the layer signs or encrypts. */
    Kind kind() const;
    /** Returns the protocol of the layer. */
    Protocol protocol() const;
    /** Returns what came of it. */
    Outcome outcome() const;
    /** Returns what went wrong, in words; empty when the outcome is Done. */
    QString errorString() const;
    /**
     * Returns the node of the layer: a node of the message, or of the
     * content() of an outer layer. Not owned; it lives as long as its tree.
     */
    Content *node() const;
    /**
     * Returns the path of the node in the message with every encrypted and
     * opaque-signed layer above it replaced by what it holds (the path that
     * the node has in what Report::unwrappedContent() writes, when no
     * opaque-signed layer lies above it). Empty for the top level.
     */
    ContentIndex index() const;
    /** Returns how many layers hold this one, itself counted: 1 for a layer of the message itself. */
    int depth() const;
    /** Returns whether an encrypted layer holds this one. */
    bool isInsideEncryption() const;
    /**
     * Returns the signatures of a signed layer, or those that an encrypted
     * layer was signed with inside its encryption (RFC 3156 section 6.2).
     */
    QVector<Signature> signatures() const;
    /**
     * Returns the entity that an encrypted or opaque-signed layer holds,
     * parsed (and frozen, so that a signature inside it can be checked);
     * null for a multipart/signed, whose content is its first member, and
     * when the layer could not be opened. The message the layer came from
     * is not changed.
     */
    QSharedPointer<Message> content() const;
    /** Returns the key ids (OpenPGP) or certificate serials (S/MIME) that an encrypted layer names. */
    QByteArrayList recipients() const;

private:
    QSharedDataPointer<LayerPrivate> d;
    friend class LayerPrivate;
};

class ReportPrivate;

/**
 * Every signed and encrypted layer of one message, as Context::examine()
 * found them, outer ones first, with the entities that the encrypted ones
 * hold. A value type (implicitly shared) that keeps the decrypted
 * entities alive; the message itself must outlive it.
 *
 * \reentrant
 */
class OSTREL_CRYPTO_EXPORT Report
{
public:
    /** Makes an empty report. */
    Report();
    /** Makes a copy of \a other (shared). */
    Report(const Report &other);
    /** Makes this a copy of \a other (shared). */
    Report &operator=(const Report &other);
    /** Destroys the report. */
    ~Report();

    /** Returns the message that was examined; null for an empty report. */
    Message *message() const;
    /** Returns the layers, depth first, each before those it holds. */
    QVector<Layer> layers() const;
    /** Returns every signature of every layer, in the order of layers(). */
    QVector<Signature> signatures() const;
    /** Returns whether there is at least one signature and every signature is Signature::Valid. */
    bool isFullyVerified() const;
    /** Returns whether some layer is encrypted. */
    bool hasEncryption() const;
    /**
     * Returns whether \a node lies inside an encrypted layer that was
     * opened (in a decrypted entity), or is such a layer's content.
     */
    bool isDecryptedNode(const Content *node) const;
    /**
     * Returns the message with each encrypted layer that was opened
     * replaced by the entity it holds, lines ended by "\n": at the top
     * level the message's own headers stay and the MIME headers and body
     * become the decrypted entity's. Unchanged nodes are written as read.
     * Layers that could not be opened stay as they are.
     */
    QByteArray unwrappedContent() const;
    /**
     * Returns the text of the message as a person reads it, each piece
     * introduced by a line that says whether it was encrypted: a piece
     * that came out of an encrypted layer begins with
     * "[encrypted part PATH]" and one that did not with
     * "[unencrypted part PATH]", so that a reader never takes text that
     * travelled in the clear for part of an encrypted message (the EFAIL
     * attacks mix both). Of a multipart/alternative the plain-text member
     * is taken; attachments are left out. Content::readableText() of the
     * message is not affected: it never holds decrypted text.
     */
    QString readableText() const;

private:
    QSharedDataPointer<ReportPrivate> d;
    friend class ReportPrivate;
};

class ContextPrivate;

/**
 * Checks, opens and makes signed and encrypted messages with the keys of
 * one GnuPG home directory. Engines run offline: a key that is not in the
 * keyring is not looked for anywhere else, and certificates are not
 * checked against revocation lists that would have to be fetched.
 *
 * Reading a message:
 *
 * \snippet verify.cpp verify
 *
 * Errors are results: a layer that cannot be checked or opened says why
 * (Layer::outcome(), Signature::status()), and a composing operation that
 * fails returns false and leaves the node as it was (errorString()).
 * Neither passphrases nor decrypted text are written to any log.
 *
 * \reentrant
 */
class OSTREL_CRYPTO_EXPORT Context
{
public:
    /**
     * The function asked for the passphrase of a secret key: \a hint names
     * the key, \a retry says that the previous answer was wrong. Return an
     * empty array to cancel.
     */
    using PassphraseProvider = std::function<QByteArray(const QString &hint, bool retry)>;

    /** Makes a context on GnuPG's home of GNUPGHOME, or its default. */
    Context();
    /** Makes a context on the GnuPG home \a homeDirectory (empty: as Context()). */
    explicit Context(const QString &homeDirectory);
    /** Destroys the context. */
    ~Context();

    /** Returns the GnuPG home the context uses; empty for GnuPG's own choice. */
    QString homeDirectory() const;
    /** Returns whether the engine of \a protocol (gpg, gpgsm) is installed and usable. \threadsafe */
    static bool isAvailable(Protocol protocol);
    /**
     * Sets the function asked for passphrases to \a provider (GnuPG's
     * loopback pinentry); without one, GnuPG's agent asks in its own way.
     * The passphrase goes to the agent and nowhere else.
     */
    void setPassphraseProvider(const PassphraseProvider &provider);

    /**
     * Checks every signature and opens every encrypted layer of
     * \a message, down to maximumLayerDepth() layers, and returns what was
     * found. A signed part is checked over the bytes it writes (see
     * signedBytes()): those it was read from, unless the program changed
     * it; freeze the message to keep them whatever changes. The message is
     * not changed; the report holds the decrypted entities.
     */
    Report examine(Message *message);
    /**
     * Checks the multipart/signed or signed-data \a node alone; the
     * layers inside it are not looked at. Returns a layer of outcome
     * NotSupported for a node of another kind.
     */
    Layer verify(Content *node);
    /**
     * Opens the multipart/encrypted or enveloped-data \a node alone,
     * checking a signature inside the encryption (RFC 3156 section 6.2);
     * layers inside the decrypted entity are not looked at. Returns a layer
     * of outcome NotSupported for a node of another kind.
     */
    Layer decrypt(Content *node);

    /**
     * Makes \a node into a multipart/signed (RFC 3156 section 5, RFC 8551
     * section 3.5) signed by the keys \a signers (fingerprints or e-mail
     * addresses, each naming a secret key of the keyring): its content
     * moves into the first member, written first in a form that keeps the
     * signature valid in transport (7bit, quoted-printable or base64 for
     * 8-bit bytes, long lines, trailing white space and lines that begin
     * with "From ", CR LF line ends), and the signature becomes the
     * second; micalg names the hash used. At the top of a message the
     * message's own headers stay where they are. Returns false and leaves
     * the node as it was when a key is missing or signing fails.
     */
    bool sign(Content *node, const QStringList &signers, Protocol protocol);
    /**
     * Makes \a node into a multipart/encrypted (OpenPGP, RFC 3156 section
     * 4) or an application/pkcs7-mime enveloped-data entity (S/MIME, RFC
     * 8551 section 3.3) that only the keys \a recipients (fingerprints or
     * e-mail addresses) can open. Returns false and leaves the node as it
     * was when a recipient has no usable key or encrypting fails.
     */
    bool encrypt(Content *node, const QStringList &recipients, Protocol protocol);
    /**
     * Signs \a node as sign() does, then encrypts the signed entity as
     * encrypt() does (RFC 3156 section 6.1, RFC 8551 section 3.6).
     */
    bool signAndEncrypt(Content *node, const QStringList &signers, const QStringList &recipients,
                        Protocol protocol);
    /** Returns why the last sign(), encrypt() or signAndEncrypt() failed; empty after success. */
    QString errorString() const;

private:
    Q_DISABLE_COPY(Context)
    std::unique_ptr<ContextPrivate> d;
};

} // namespace Crypto

} // namespace Ostrel

#endif
