// A run of bytes kept as a range of a shared buffer.
#ifndef OSTREL_BYTESLICE_P_H
#define OSTREL_BYTESLICE_P_H

#include <QByteArray>

namespace Ostrel {

/**
 * Bytes held as a range of a buffer that other slices may share: the nodes
 * of a parsed message all point into the one input they were read from, so
 * that no level copies the bytes of the levels below it. A slice keeps its
 * buffer alive, so a node taken out of its tree keeps its bytes.
 */
class ByteSlice
{
public:
    ByteSlice() = default;
    /** All of @p bytes, shared without a copy (implicit: an array is a slice of itself). */
    ByteSlice(const QByteArray &bytes)
        : m_buffer(bytes)
        , m_size(bytes.size())
    {
    }
    /** The @p size bytes of @p buffer from @p offset, which must lie inside it. */
    ByteSlice(const QByteArray &buffer, int offset, int size)
        : m_buffer(size > 0 ? buffer : QByteArray())
        , m_offset(size > 0 ? offset : 0)
        , m_size(size > 0 ? size : 0)
    {
    }

    const char *constData() const { return m_buffer.constData() + m_offset; }
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    char at(int i) const { return constData()[i]; }
    bool startsWith(char c) const { return m_size > 0 && at(0) == c; }
    bool endsWith(char c) const { return m_size > 0 && at(m_size - 1) == c; }

    /** The buffer the slice points into, and where in it the slice starts. */
    const QByteArray &buffer() const { return m_buffer; }
    int offset() const { return m_offset; }

    /** @p size bytes from @p offset of this slice, sharing its buffer. */
    ByteSlice mid(int offset, int size) const { return ByteSlice(m_buffer, m_offset + offset, size); }

    /**
     * The bytes as an array of their own: the buffer itself when the slice
     * covers all of it, else a copy.
     */
    QByteArray toByteArray() const
    {
        if (m_offset == 0 && m_size == m_buffer.size()) {
            return m_buffer;
        }
        return QByteArray(constData(), m_size);
    }

    /**
     * The bytes without a copy, for reading them while this slice stays
     * as it is: the array must not outlive it nor be kept.
     */
    QByteArray view() const { return m_size > 0 ? QByteArray::fromRawData(constData(), m_size) : QByteArray(); }

    void clear() { *this = ByteSlice(); }

private:
    QByteArray m_buffer;
    int m_offset = 0;
    int m_size = 0;
};

} // namespace Ostrel

#endif
