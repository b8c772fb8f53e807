// Helpers of the property checks: failure reports and exact-size buffers.
#ifndef OSTREL_FUZZ_CHECKSUPPORT_P_H
#define OSTREL_FUZZ_CHECKSUPPORT_P_H

#include <QByteArray>

#include <memory>

namespace OstrelFuzz {

/** Prints the broken property and the bytes that broke it, then aborts. */
[[noreturn]] void fail(const char *file, int line, const char *condition, const QByteArray &detail);

/**
 * A heap copy of some bytes without a terminator or any slack, so that the
 * address sanitizer reports any read at or past the end of the range.
 */
class ExactBuffer
{
public:
    explicit ExactBuffer(const QByteArray &bytes);
    const char *begin() const { return m_data.get(); }
    const char *end() const { return m_data.get() + m_size; }
    int size() const { return m_size; }

private:
    std::unique_ptr<char[]> m_data;
    int m_size;
};

/** The first byte of @p data as a selector, and the rest as the input. */
struct Selected {
    unsigned char selector = 0;
    QByteArray input;
};
Selected select(const QByteArray &data);

/**
 * True when @p written holds a control byte (below 0x20 but HT, or DEL).
 * toEncodedWords() leaves those bytes as they are, and the grammar does not
 * read them back, so a value that holds them can lose them on the next round.
 */
bool hasControlBytes(const QByteArray &written);

/**
 * True when the text read holds what looks like the start of an RFC 2047
 * encoded-word: the writers leave US-ASCII text as it is, and the grammar
 * decodes such words wherever it meets them (quoted strings included), so
 * the next round reads other text.
 */
bool holdsEncodedWordText(const QString &text);

/**
 * True when two written forms differ only in the case of encoded-word
 * charset names: a name is read back as its canonical form ("utf-8" as
 * "UTF-8").
 */
bool onlyCharsetCaseDiffers(const QByteArray &written, const QByteArray &rewritten);

/**
 * True when @p domain holds printable US-ASCII only, as a dot-atom or the
 * text of a domain literal does. Other characters are written as they are
 * and not read back the same way.
 */
bool isPrintableAsciiDomain(const QString &domain);

/** True when the cursor stands inside [begin, end]. */
inline bool cursorInRange(const char *cursor, const ExactBuffer &buffer)
{
    return cursor >= buffer.begin() && cursor <= buffer.end();
}

} // namespace OstrelFuzz

#define FUZZ_REQUIRE(condition, detail)                                                  \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            ::OstrelFuzz::fail(__FILE__, __LINE__, #condition, (detail));               \
        }                                                                                \
    } while (false)

#endif
