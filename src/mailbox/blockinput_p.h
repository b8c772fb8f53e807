#ifndef OSTREL_BLOCKINPUT_P_H
#define OSTREL_BLOCKINPUT_P_H

#include <QByteArray>

#include <cstdlib>
#include <memory>

namespace Ostrel {
namespace MailboxInternal {

/**
 * Reads a file descriptor in blocks of a fixed size with read(), never
 * through a mapping, so that a file cut short while it is read gives an
 * error rather than SIGBUS. Every read() lands on a page boundary of the
 * buffer: on some systems the kernel copies into an address that is not
 * page aligned several times slower (seen here: 1 GiB from the page cache
 * in 0.40 s instead of 0.075 s). A regular file is read as far as it reached
 * when reading began (what is appended later is not read), and reaching
 * its end before that is reported as Shrank.
 *
 * The caller takes views of the data with next() and hands back the part
 * of a view it did not use with unread(); bytes can be looked at ahead of
 * the position with peek().
 */
class BlockInput
{
public:
    enum Status {
        Ok, // a view of at least one byte
        End, // nothing left
        Failed, // read() failed: errorNumber() says why
        Shrank // a regular file ended before the size it had at start()
    };

    static const int blockSize = 128 * 1024;

    explicit BlockInput(int fileDescriptor);
    BlockInput(const BlockInput &) = delete;
    BlockInput &operator=(const BlockInput &) = delete;

    // Looks at the descriptor: a regular file's size from where it stands. False when fstat() fails.
    bool start();
    // Reads length bytes of a regular file from offset with pread(), leaving
    // the descriptor's file offset alone; the file ending before them is Shrank.
    void startPart(qint64 offset, qint64 length);

    // The next bytes, valid until the next call of any other function.
    Status next(const char *&data, qint64 &length);
    // The last length bytes of the last view are handed out again.
    void unread(qint64 length);

    // Copies up to count bytes that lie distance bytes after position() into
    // out (fewer at the end of the input). On a descriptor that cannot seek,
    // what lies before them is read ahead and held. Status as for next().
    Status peek(qint64 distance, int count, QByteArray &out);

    // The bytes handed out so far (minus those given back).
    qint64 position() const { return m_position; }
    // The size of a regular file from where reading began; -1 otherwise.
    qint64 size() const { return m_size; }
    bool isSeekable() const { return m_size >= 0; }
    int errorNumber() const { return m_errorNumber; }

private:
    struct FreeBuffer {
        void operator()(char *data) const { std::free(data); }
    };

    // Reads one more block behind the bytes held.
    Status fill();
    // Room for want more bytes behind those held, at a page boundary.
    void makeRoom(qint64 want);
    qint64 available() const { return m_end - m_begin; }

    int m_fd;
    qint64 m_start = 0; // the offset of a regular file where reading began
    qint64 m_size = -1;
    qint64 m_fileRead = 0; // bytes read from the descriptor so far
    bool m_positional = false; // read with pread() from m_start + m_fileRead
    qint64 m_position = 0;
    int m_errorNumber = 0;
    // The bytes read and not yet handed out: m_data[m_begin, m_end). One block
    // in the common case; more only after a peek ahead on a pipe.
    std::unique_ptr<char, FreeBuffer> m_data;
    qint64 m_capacity = 0;
    qint64 m_begin = 0;
    qint64 m_end = 0;
};

} // namespace MailboxInternal
} // namespace Ostrel

#endif
