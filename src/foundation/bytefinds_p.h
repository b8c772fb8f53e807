// Counting faulty bytes and lines in raw message text (LF line ends).
#ifndef OSTREL_BYTEFINDS_P_H
#define OSTREL_BYTEFINDS_P_H

#include <QtGlobal>

namespace Ostrel {

// RFC 5322 section 2.1.1: a line holds at most 998 characters before its CRLF.
constexpr int maximumWireLineLength = 998;

// Where the first of some faults lies and how many there are.
struct ByteFind {
    qsizetype first = -1; // offset from the start of the range; -1 when none
    int count = 0;

    bool isFound() const { return count > 0; }
    void note(qsizetype at)
    {
        if (count++ == 0) {
            first = at;
        }
    }
};

// The bytes equal to @p c.
ByteFind findByte(const char *begin, const char *end, char c);

// The CRs that no LF follows (RFC 5322 section 2.3: CR and LF only as a pair).
ByteFind findBareCarriageReturns(const char *begin, const char *end);

// The lines longer than @p maximum bytes; first is the offset of the first
// byte past the limit. A line ends at an LF, which it does not include.
ByteFind findLongLines(const char *begin, const char *end, int maximum);

// The bytes of 0x80 and above.
ByteFind findEightBitBytes(const char *begin, const char *end);

// The first control byte of [begin, end), CR and LF included but not HT
// (RFC 5322 section 3.2.5 lets HT stand in text), or DEL; end when none.
const char *firstControlByte(const char *begin, const char *end);

} // namespace Ostrel

#endif
