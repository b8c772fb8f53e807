#ifndef OSTREL_MAILBOX_H
#define OSTREL_MAILBOX_H

#include <ostrel/defect.h>
#include <ostrel/ostrel_export.h>

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

namespace Ostrel {

class Message;
class MailboxMessagePrivate;
class MailboxReaderPrivate;
class MboxWriterPrivate;
class MaildirWriterPrivate;

/**
 * One message of a mailbox, as MailboxReader hands it out: its bytes, where
 * it lies in the mailbox, its mbox envelope (the "From " line that opens it)
 * or its Maildir file name and flags, or, when it could not be read, why.
 *
 * The bytes are those of the message alone: for an mbox without the
 * envelope line and the empty line that separates it from the next
 * message, with the "From " quoting of the mbox undone; line ends as they
 * are in the mailbox (LF or CR LF).
 *
 * A message that could not be read has an error() and no content(); the
 * reader goes on with the next one where it can (see MailboxReader).
 *
 * A value type with implicitly shared data.
 *
 * \reentrant
 */
class OSTREL_EXPORT MailboxMessage
{
public:
    /** Why a message could not be read. */
    enum Error {
        NoError, ///< the message was read whole
        ReadError, ///< the operating system reported an error while reading it, or its file is gone
        SourceChanged, ///< the mailbox shrank while it was read (another program rewrote or truncated it)
        MessageTooLarge, ///< the message is larger than the reader's maximumMessageSize()
        OutOfMemory ///< there was not enough memory to hold the message
    };

    /** Constructs a null message: isNull() is true. */
    MailboxMessage();
    /** Makes a copy of \a other; the data is shared until one of them changes. */
    MailboxMessage(const MailboxMessage &other);
    /** Makes this message a copy of \a other and returns it. */
    MailboxMessage &operator=(const MailboxMessage &other);
    /** Destroys the message. */
    ~MailboxMessage();

    /** Returns whether this message was default-constructed rather than read from a mailbox. */
    bool isNull() const;

    /** Returns why the message could not be read; NoError for a message read whole. */
    Error error() const;
    /** Returns whether error() is other than NoError. */
    bool hasError() const;
    /** Returns a sentence in English on what went wrong, empty when nothing did. */
    QString errorString() const;

    /** Returns the position of the message in its mailbox, counted from 0. */
    qint64 index() const;
    /**
     * Returns where the message begins in its source, in bytes: in an mbox,
     * the offset of its "From " envelope line; 0 for a Maildir file and a
     * single message.
     */
    qint64 offset() const;
    /**
     * Returns the size of the message in bytes, as content() holds it. For a
     * message that was too large to hold, the size it has in the mailbox;
     * for other failed messages, the bytes read before the failure.
     */
    qint64 size() const;
    /** Returns the bytes of the message; empty when hasError(). */
    QByteArray content() const;
    /**
     * Returns what the reader found wrong with the message as the mailbox
     * holds it: Defect::TruncatedMessage when the mailbox ends in the
     * middle of the message's last line (a writer was stopped in its
     * append), or before the end of the body that its Content-Length
     * counts (MailboxReader::Mboxcl2). Empty for a message read whole, and
     * for one that hasError(). toMessage() adds these to the defects of
     * the message it parses.
     */
    QVector<Defect> defects() const;

    /**
     * Returns the envelope line of an mbox message without its line end,
     * for example "From alice@example.org Tue Dec  1 08:00:00 2026"; empty
     * when the message has none.
     */
    QByteArray fromLine() const;
    /** Returns the envelope sender of the fromLine() (its first word after "From "); empty when there is none. */
    QByteArray envelopeSender() const;
    /**
     * Returns the date of the fromLine(), in UTC. The envelope date is
     * written in the asctime() layout, most often without a zone; a date
     * without a zone is read as UTC. Returns an invalid date when there is
     * no envelope or its date cannot be read.
     */
    QDateTime envelopeDate() const;

    /**
     * Returns the file name of a Maildir message as the file system holds
     * it (bytes, not necessarily UTF-8), without its folder; empty for other
     * messages.
     */
    QByteArray fileName() const;
    /** Returns the Maildir folder the file lies in, "cur" or "new"; empty for other messages. */
    QByteArray subfolder() const;
    /**
     * Returns the flags of a Maildir message: the letters after ":2," in
     * its file name (for example "RS", replied and seen); empty when there
     * are none.
     */
    QByteArray maildirFlags() const;

    /**
     * Returns the message parsed: its line ends converted to LF and its
     * tree built. Returns a null pointer when hasError(), or when memory ran
     * out while parsing; a mailbox reader can then go on with the next
     * message.
     */
    QSharedPointer<Message> toMessage() const;

private:
    friend class MailboxMessagePrivate;
    QSharedDataPointer<MailboxMessagePrivate> d;
};

/**
 * Reads the messages of a mailbox one at a time: an mbox file (in one of
 * its variants), a Maildir folder, or a file or stream that holds a single
 * message.
 *
 * The reader never holds more than one message: it reads the mailbox in
 * blocks of a fixed size with read() and pread(), and never maps it into
 * memory, so a mailbox that another program truncates while it is read
 * gives an error for the message concerned (MailboxMessage::SourceChanged)
 * rather than a crash. An mbox that grows while it is read is read as far
 * as it reached when it was opened. Its size is taken then under a shared
 * fcntl() lock, which the write lock of a writer in the middle of an
 * append (MboxWriter) excludes, so that the reader never hands out a
 * message that is still being written; open() waits up to ten seconds for
 * such a writer, and then reads the mbox as it stands, with a warning on
 * the "ostrel" logging category. A last message that the end of the mbox
 * cuts short carries a defect (MailboxMessage::defects()). Mailboxes
 * larger than 2 GiB, pipes, FIFOs and standard input are read like any
 * file.
 *
 * A message larger than maximumMessageSize() is handed out as a message
 * with the error MailboxMessage::MessageTooLarge, and so is one for which
 * memory runs out (MailboxMessage::OutOfMemory); in an mbox the reader then
 * goes on with the message after it.
 *
 * \snippet walkmailbox.cpp read
 *
 * Readers on different threads may read at once, each its own mailbox or
 * the same one.
 *
 * \reentrant
 */
class OSTREL_EXPORT MailboxReader
{
public:
    /** What kind of mailbox the reader has open. */
    enum Format {
        NoFormat, ///< nothing is open
        MboxFormat, ///< an mbox: the data begins with a "From " line
        MaildirFormat, ///< a Maildir folder: the files of its cur and new folders
        SingleMessageFormat ///< any other file or stream: one message
    };

    /**
     * How an mbox marks where messages begin and how it quotes body lines
     * that begin with "From ".
     */
    enum MboxVariant {
        /**
         * Every line that begins with "From " starts a message; a body line
         * that matches ">*From " was written with one ">" more, which is
         * taken away again. The default.
         */
        Mboxrd,
        /**
         * Every line that begins with "From " starts a message; a body line
         * ">From " was written for "From " and is read back so. Other lines
         * are kept as they are.
         */
        Mboxo,
        /**
         * Nothing is quoted; the Content-Length header of each message gives
         * the size of its body. It is honoured when it is consistent: the
         * body it counts ends at the end of the mailbox or just before the
         * next "From " line (an empty line between them allowed). Otherwise,
         * and when a message has no Content-Length, lines that begin with
         * "From " start messages.
         */
        Mboxcl2
    };

    /** Why the mailbox could not be opened. */
    enum Error {
        NoError, ///< the mailbox is open
        OpenError, ///< the operating system refused to open or read it
        NotAMaildir ///< the directory has neither a cur nor a new folder
    };

    /** Constructs a reader with nothing open. */
    MailboxReader();
    /** Closes the mailbox. */
    ~MailboxReader();

    /**
     * Sets how mbox files are read to @p variant; takes effect at the next
     * open(). The default is Mboxrd.
     */
    void setMboxVariant(MboxVariant variant);
    /** Returns how mbox files are read. */
    MboxVariant mboxVariant() const;

    /**
     * Sets the size in bytes of the largest message the reader holds; a
     * larger one is handed out with the error
     * MailboxMessage::MessageTooLarge. Values beyond largestMessageSize(),
     * and values below 0, mean largestMessageSize(), the default.
     */
    void setMaximumMessageSize(qint64 bytes);
    /** Returns the size of the largest message the reader holds. */
    qint64 maximumMessageSize() const;
    /** Returns the size of the largest message a QByteArray can hold. */
    static qint64 largestMessageSize();

    /**
     * Opens the mailbox at @p path: an mbox or message file, a FIFO or
     * device, or a Maildir folder. The path is encoded for the file system
     * with QFile::encodeName(). Returns false, with error() and
     * errorString() set, when it cannot be opened; any mailbox open before
     * is closed first.
     */
    bool open(const QString &path);
    /**
     * Opens the mailbox at @p path, given as bytes as the file system
     * holds them (for names that are not in the encoding of the locale).
     * Otherwise as open().
     */
    bool openLocalPath(const QByteArray &path);
    /**
     * Reads the mailbox from the open file descriptor @p fileDescriptor
     * (standard input, a pipe, a file) from where it stands. The reader
     * does not take the descriptor over: the caller closes it after the
     * reader. A descriptor that cannot seek is read sequentially.
     */
    bool open(int fileDescriptor);
    /**
     * Reads the @p length bytes of the regular file open as
     * @p fileDescriptor that begin at @p offset as a mailbox of their own:
     * an mbox when they begin with a "From " line, one message otherwise.
     * This lets readers on several threads read the parts of one large
     * mbox at once, each part cut where a message begins (for Mboxrd and
     * Mboxo, where nextMessageStart() finds one; a part of an Mboxcl2 mbox
     * is read as Mboxcl2 reads it, whose Content-Length may reach across
     * such a line).
     *
     * The bytes are read with pread(), so the descriptor's file offset is
     * left as it stands and one descriptor serves every reader. The reader
     * does not take the descriptor over, and it does not lock the file: the
     * caller takes the size of the mbox with open() first, under the lock.
     * Offsets and position() count from @p offset. A file that ends before
     * the part does gives MailboxMessage::SourceChanged. Returns false, with
     * error() and errorString() set, when the descriptor is not a regular
     * file, or @p offset or @p length is negative.
     */
    bool openPart(int fileDescriptor, qint64 offset, qint64 length);
    /**
     * Returns the offset of the first line at or after @p from, before
     * @p end, of the regular file open as @p fileDescriptor at which a
     * reader of the whole mbox begins a message: a "From " line with a
     * sender and a date after an empty line (RFC 4155 section 2). A "From "
     * line of another kind ("From  :<x@y>", "From here on") begins none.
     * Returns 0 for @p from 0 or less, @p end when there is none. The parts
     * that openPart() reads are cut there; the file is read with pread().
     */
    static qint64 nextMessageStart(int fileDescriptor, qint64 from, qint64 end);
    /** Closes the mailbox; format() becomes NoFormat. */
    void close();
    /** Returns whether a mailbox is open. */
    bool isOpen() const;

    /** Returns why the last open() failed; NoError when it did not. */
    Error error() const;
    /**
     * Returns a sentence in English on why the last open() failed (the
     * operating system's words, such as "No such file or directory"); empty
     * when it did not.
     */
    QString errorString() const;

    /** Returns the kind of mailbox that is open, found from its contents. */
    Format format() const;

    /**
     * Reads the next message into @p message. Returns false when there is
     * none left; otherwise true, also for a message that could not be read
     * (MailboxMessage::hasError()). After a read error, and after the
     * mailbox changed underneath, the message concerned is the last one.
     */
    bool readNext(MailboxMessage &message);
    /**
     * Goes past the next message without holding its bytes; faster than
     * readNext() and in constant memory whatever the message's size.
     * Returns false when there is no message left.
     */
    bool skipNext();
    /**
     * Returns true when the reader knows that no message is left. It can be
     * false after the last message while the reader has not yet looked
     * past it; readNext() then returns false.
     */
    bool atEnd() const;

    /**
     * Returns the number of messages of the mailbox when it is known before
     * they are read: for a Maildir, the files found when it was opened.
     * Returns -1 otherwise.
     */
    qint64 knownCount() const;
    /** Returns the bytes read so far from an mbox or a message file, from where reading began. */
    qint64 position() const;
    /**
     * Returns the size in bytes of an mbox or message file as it was when
     * it was opened, from where reading began; -1 when it is not known (a
     * pipe, a Maildir folder).
     */
    qint64 sourceSize() const;

private:
    Q_DISABLE_COPY(MailboxReader)
    const std::unique_ptr<MailboxReaderPrivate> d_ptr;
};

/**
 * Appends messages to an mbox file, as a mail delivery agent does: each
 * message gets a "From " envelope line, its body lines that match
 * ">*From " get one ">" more (mboxrd quoting), and an empty line follows
 * it. The file is locked for each message with fcntl() and with a dot-lock
 * file (the mbox's name with ".lock" added), its data is flushed to disk
 * with fsync() before the lock is released, and when any step fails the
 * file is cut back to the length it had, so that no half-written message
 * stays in it.
 *
 * The dot-lock names its writer in three lines: the process ID, the host
 * name, and the length of the mbox before the append (after it, once the
 * message is on disk). A writer that was killed in its append leaves its
 * dot-lock behind; the next writer on the same host finds its process gone
 * (kill() gives ESRCH), takes the lock over at once, cuts the mbox back to
 * the length recorded there and says so in a warning on the "ostrel"
 * logging category, so that a killed append leaves nothing behind. The
 * lock of a live process is waited for; one of another host, or one that
 * names no process (another program's), is taken to be stale once it is
 * five minutes old, as procmail and mutt take it.
 *
 * Where the folder lets no dot-lock be made (EACCES, EROFS: a mail spool
 * such as /var/mail, where the mbox is the user's but the folder is not),
 * the writer locks with fcntl() alone, as mail delivery agents do there,
 * and says so in a warning, once for each open(); RequireDotLock makes
 * such an append fail instead.
 *
 * The fcntl() locks are those of the open file description (open file
 * description locks where the system has them), so writers on different
 * threads of one process exclude each other as writers in different
 * processes do. The writer does not change signal dispositions: a process
 * that limits its file size (RLIMIT_FSIZE) should ignore SIGXFSZ to get
 * an error instead of being stopped.
 *
 * \snippet mailboxcopy.cpp append
 *
 * \reentrant
 */
class OSTREL_EXPORT MboxWriter
{
public:
    /** How the mbox is locked while a message is appended. */
    enum LockMethod {
        NoLock = 0x0, ///< not locked
        FcntlLock = 0x1, ///< a write lock on the whole file with fcntl()
        DotLock = 0x2, ///< a file NAME.lock, made with O_EXCL, beside the mbox
        /**
         * With DotLock: an append fails when the folder lets no dot-lock be
         * made, rather than going on with the fcntl() lock alone. Without
         * FcntlLock the dot-lock is always required.
         */
        RequireDotLock = 0x4
    };
    /** A combination of LockMethod values. */
    Q_DECLARE_FLAGS(LockMethods, LockMethod)

    /** Constructs a writer with nothing open, locking with FcntlLock and DotLock. */
    MboxWriter();
    /** Closes the mbox. */
    ~MboxWriter();

    /**
     * Opens the mbox at @p path for appending, creating it (mode 0600) when
     * it does not exist. Returns false, with errorString() set, when it
     * cannot be opened or is not a regular file.
     */
    bool open(const QString &path);
    /** As open(), the path given as bytes as the file system holds them. */
    bool openLocalPath(const QByteArray &path);
    /** Closes the mbox. */
    void close();
    /** Returns whether an mbox is open. */
    bool isOpen() const;

    /** Sets how the mbox is locked to @p methods; FcntlLock | DotLock by default. */
    void setLockMethods(LockMethods methods);
    /** Returns how the mbox is locked. */
    LockMethods lockMethods() const;
    /** Sets how long append() waits for the locks, in milliseconds; 10 000 by default. */
    void setLockTimeout(int milliseconds);
    /** Returns how long append() waits for the locks, in milliseconds. */
    int lockTimeout() const;

    /**
     * Appends @p message, with an envelope line naming @p envelopeSender
     * and @p date. An empty sender is written as MAILER-DAEMON; white space
     * and control characters in it are written as "_", so that it stays
     * one word of one line. An invalid date is written as the current time.
     * The date is written in UTC. Line ends of the message are kept; a last
     * line without a line end gets one.
     *
     * Returns false, with errorString() set, when the mbox cannot be locked
     * in time or the message cannot be written; the file then has the
     * length it had before.
     */
    bool append(const QByteArray &message, const QByteArray &envelopeSender = QByteArray(),
                const QDateTime &date = QDateTime());

    /** Returns a sentence in English on why the last open() or append() failed; empty when it did not. */
    QString errorString() const;

private:
    Q_DISABLE_COPY(MboxWriter)
    const std::unique_ptr<MboxWriterPrivate> d_ptr;
};

/**
 * Delivers messages into a Maildir folder: each message is written into a
 * new file in tmp, flushed to disk, and then moved into new under the same
 * name, so that a reader never sees a message half written. The names are
 * unique as the Maildir convention makes them: the time in seconds, then
 * the microseconds, the process, a count of deliveries and random digits,
 * then the host name ("1796371200.M123456P4242Q1R6c3f0a1b2c3d4e5f.host").
 *
 * \snippet mailboxcopy.cpp deliver
 *
 * \reentrant
 */
class OSTREL_EXPORT MaildirWriter
{
public:
    /** Constructs a writer with nothing open. */
    MaildirWriter();
    /** Closes the folder. */
    ~MaildirWriter();

    /**
     * Opens the Maildir folder at @p path, creating it and its tmp, new and
     * cur folders (mode 0700) where they are missing. Returns false, with
     * errorString() set, when that fails.
     */
    bool open(const QString &path);
    /** As open(), the path given as bytes as the file system holds them. */
    bool openLocalPath(const QByteArray &path);
    /** Closes the folder. */
    void close();
    /** Returns whether a folder is open. */
    bool isOpen() const;

    /**
     * Writes @p message into a new file of the folder's new folder, as it
     * is (no envelope, no quoting). Stores the file's name in @p fileName
     * when it is not null. Returns false, with errorString() set, when it
     * fails; no file is then left behind, in tmp or in new.
     */
    bool deliver(const QByteArray &message, QByteArray *fileName = nullptr);

    /** Returns a sentence in English on why the last open() or deliver() failed; empty when it did not. */
    QString errorString() const;

private:
    Q_DISABLE_COPY(MaildirWriter)
    const std::unique_ptr<MaildirWriterPrivate> d_ptr;
};

} // namespace Ostrel

Q_DECLARE_OPERATORS_FOR_FLAGS(Ostrel::MboxWriter::LockMethods)
Q_DECLARE_TYPEINFO(Ostrel::MailboxMessage, Q_MOVABLE_TYPE);

#endif
