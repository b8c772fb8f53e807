// Test input in a buffer of exactly its size, with no NUL after it, so a
// read past the end is a read past the allocation (visible to ASan).
#ifndef OSTREL_TESTS_GRAMMAR_EXACTINPUT_H
#define OSTREL_TESTS_GRAMMAR_EXACTINPUT_H

#include <QByteArray>

#include <vector>

class ExactInput
{
public:
    explicit ExactInput(const QByteArray &bytes)
        : m_bytes(bytes.constBegin(), bytes.constEnd())
        , cursor(m_bytes.data())
        , end(m_bytes.data() + m_bytes.size())
    {
    }

    QByteArray remainder() const { return QByteArray(cursor, int(end - cursor)); }

private:
    std::vector<char> m_bytes;

public:
    const char *cursor;
    const char *const end;
};

#endif
