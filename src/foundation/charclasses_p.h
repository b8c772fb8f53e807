// Character classes of the header grammar, as 128-bit tables: one bit per
// 7-bit byte value. NUL and bytes of 0x80 and above are never members.
#ifndef OSTREL_CHARCLASSES_P_H
#define OSTREL_CHARCLASSES_P_H

namespace Ostrel {
namespace CharClasses {

struct BitTable {
    unsigned char bits[16];
};

constexpr void addMember(BitTable &table, unsigned char c)
{
    table.bits[c >> 3] |= static_cast<unsigned char>(1u << (c & 7));
}

// A table holding the bytes of `members` (a NUL-terminated literal), plus
// the letters and digits when `withAlphaNumerics` is set.
constexpr BitTable makeTable(const char *members, bool withAlphaNumerics)
{
    BitTable table{};
    if (withAlphaNumerics) {
        for (unsigned char c = 'A'; c <= 'Z'; ++c) {
            addMember(table, c);
            addMember(table, static_cast<unsigned char>(c + ('a' - 'A')));
        }
        for (unsigned char c = '0'; c <= '9'; ++c) {
            addMember(table, c);
        }
    }
    for (const char *p = members; *p; ++p) {
        addMember(table, static_cast<unsigned char>(*p));
    }
    return table;
}

constexpr bool isMember(const BitTable &table, unsigned char c)
{
    return c != 0 && c < 0x80 && (table.bits[c >> 3] & (1u << (c & 7))) != 0;
}

// atext, RFC 2822 section 3.2.4
inline constexpr BitTable atomTable = makeTable("!#$%&'*+-/=?^_`{|}~", true);
// token, RFC 2045 section 5.1: printable ASCII except SPACE and tspecials
inline constexpr BitTable tokenTable = makeTable("!#$%&'*+-.^_`{|}~", true);
// CFWS skipping: HT, LF, CR, SP
inline constexpr BitTable headerWhitespaceTable = makeTable("\t\n\r ", false);
// WSP, RFC 2822 section 2.2.3: what may follow a line end in a fold
inline constexpr BitTable foldingWhitespaceTable = makeTable("\t ", false);
// Characters that make a phrase or parameter value need quotes
// (specials of RFC 2822 section 3.2.1 plus "=", without SPACE)
inline constexpr BitTable quotingSpecialTable = makeTable("\"\\=][:;,.@<>)(", false);
// RFC 2822 specials plus "=": they end an encoded run in address text
inline constexpr BitTable encodedWordSpecialTable = makeTable("\"()<>@,.;:\\[]=", false);
// tspecials of RFC 2045 plus SP and ESC: escaped in RFC 2231 values
inline constexpr BitTable parameterSpecialTable = makeTable("\"()<>@,;:/[]?.= \x1b", false);

} // namespace CharClasses

inline bool isAtomChar(unsigned char c)
{
    return CharClasses::isMember(CharClasses::atomTable, c);
}

inline bool isTokenChar(unsigned char c)
{
    return CharClasses::isMember(CharClasses::tokenTable, c);
}

inline bool isHeaderWhitespace(unsigned char c)
{
    return CharClasses::isMember(CharClasses::headerWhitespaceTable, c);
}

inline bool isFoldingWhitespace(unsigned char c)
{
    return CharClasses::isMember(CharClasses::foldingWhitespaceTable, c);
}

inline bool isQuotingSpecial(unsigned char c)
{
    return CharClasses::isMember(CharClasses::quotingSpecialTable, c);
}

inline bool isEncodedWordSpecial(unsigned char c)
{
    return CharClasses::isMember(CharClasses::encodedWordSpecialTable, c);
}

inline bool isParameterSpecial(unsigned char c)
{
    return CharClasses::isMember(CharClasses::parameterSpecialTable, c);
}

// Escaped in RFC 2231 values: the parameter specials and the backslash, a
// tspecial of RFC 2045 and so no attribute-char (RFC 2231 section 7) either.
inline bool isSpecialInExtendedValue(unsigned char c)
{
    return c == '\\' || isParameterSpecial(c);
}

} // namespace Ostrel

#endif
