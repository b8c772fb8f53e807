// Quoted strings, RFC 2822 section 3.2.5: quoting and unquoting of phrase
// and parameter text.
#include <ostrel/util.h>

#include "foundation/charclasses_p.h"

namespace Ostrel {
namespace {

inline bool needsQuotes(char c)
{
    return isQuotingSpecial(static_cast<unsigned char>(c));
}

inline bool needsQuotes(QChar c)
{
    // The range test must come before the cast, which keeps only the low byte: U+0122 would
    // otherwise turn into 0x22, the double quote.
    return c.unicode() < 0x80 && isQuotingSpecial(static_cast<unsigned char>(c.unicode()));
}

inline bool needsBackslash(char c)
{
    return c == '"' || c == '\\';
}

inline bool needsBackslash(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\\');
}

// Builds the result in one pass and learns on the way whether quotes are needed, so the opening
// one is prepended last. With forceQuotes, a"b gains a backslash before its quote and then the
// outer pair. Text that is already quoted is not recognised: its quotes are escaped like other
// characters.
template<typename String, typename Char>
void addQuotesImpl(String &str, bool forceQuotes, Char quote, Char backslash)
{
    bool quotes = forceQuotes;
    String result;
    result.reserve(str.size() + 2);
    for (const auto c : qAsConst(str)) {
        if (needsQuotes(c)) {
            quotes = true;
        }
        if (needsBackslash(c)) {
            result += backslash;
        }
        result += c;
    }
    if (quotes) {
        result.prepend(quote);
        result += quote;
    }
    str = result;
}

// Quotes toggle a state wherever they stand, not just at the ends: a "b c" d gives a b c d.
// Outside quotes a backslash is kept as text; inside, one that ends the input is dropped. A
// missing closing quote is tolerated.
template<typename String, typename Char>
void removeQuotesImpl(String &str, Char quote, Char backslash)
{
    String result;
    result.reserve(str.size());
    bool inQuotes = false;
    const int size = str.size();
    for (int i = 0; i < size; ++i) {
        const auto c = str.at(i);
        if (c == quote) {
            inQuotes = !inQuotes;
        } else if (inQuotes && c == backslash) {
            // quoted-pair: the next character stands for itself
            if (++i < size) {
                result += str.at(i);
            }
        } else {
            result += c;
        }
    }
    str = result;
}

} // namespace

bool isUsAscii(const QString &s)
{
    for (const QChar c : s) {
        const ushort u = c.unicode();
        // NUL counts as outside US-ASCII here; an empty string passes.
        if (u == 0 || u > 127) {
            return false;
        }
    }
    return true;
}

void addQuotes(QByteArray &str, bool forceQuotes)
{
    addQuotesImpl(str, forceQuotes, '"', '\\');
}

void addQuotes(QString &str, bool forceQuotes)
{
    addQuotesImpl(str, forceQuotes, QLatin1Char('"'), QLatin1Char('\\'));
}

void removeQuotes(QByteArray &str)
{
    removeQuotesImpl(str, '"', '\\');
}

void removeQuotes(QString &str)
{
    removeQuotesImpl(str, QChar(QLatin1Char('"')), QChar(QLatin1Char('\\')));
}

} // namespace Ostrel
