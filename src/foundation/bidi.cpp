// Guards against unbalanced Unicode embedding and override controls
// (Unicode Standard Annex #9, explicit directional formatting).
#include <ostrel/util.h>

#include "foundation/logging_p.h"

namespace Ostrel {
namespace {

constexpr ushort leftToRightEmbedding = 0x202A;
constexpr ushort rightToLeftEmbedding = 0x202B;
constexpr ushort popDirectionalFormatting = 0x202C;
constexpr ushort leftToRightOverride = 0x202D;
constexpr ushort rightToLeftOverride = 0x202E;

// Only these four raise the depth that balanceBidiState() tracks; U+202C lowers it.
inline bool opensEmbedding(ushort u)
{
    return u == leftToRightEmbedding || u == rightToLeftEmbedding
        || u == leftToRightOverride || u == rightToLeftOverride;
}

} // namespace

// Returns a copy in which each opener has its own U+202C. One pass drops every pop that comes
// while nothing is open, then the missing pops are added at the end. Balanced input comes back
// unchanged.
QString balanceBidiState(const QString &input)
{
    QString result = input;
    int openCount = 0;
    int removed = 0;
    for (int i = 0, size = input.size(); i < size; ++i) {
        const ushort u = input.at(i).unicode();
        if (opensEmbedding(u)) {
            ++openCount;
        } else if (u == popDirectionalFormatting) {
            if (openCount > 0) {
                --openCount;
            } else {
                qCWarning(OSTREL_LOG) << "Possible Unicode spoofing (unexpected PDF) detected in" << input;
                // The loop indexes the untouched input, while result has already lost removed
                // characters, so the position shifts left by that many. With pops at 0 and 2 and
                // nothing open, the second is removed at 2 - 1 = 1.
                result.remove(i - removed, 1);
                ++removed;
            }
        }
    }
    if (openCount > 0) {
        qCWarning(OSTREL_LOG) << "Possible Unicode spoofing detected in" << input;
        const QChar pdf(popDirectionalFormatting);
        const QChar quote(QLatin1Char('"'));
        for (int i = 0; i < openCount; ++i) {
            // keep a quoted display name's closing quote last
            if (result.endsWith(quote)) {
                // The quote stays last after each insertion, so with two openers left both pops
                // land before it.
                result.insert(result.size() - 1, pdf);
            } else {
                result += pdf;
            }
        }
    }
    return result;
}

// Takes out the four openers only; a U+202C in the input stays.
QString removeBidiControlChars(const QString &input)
{
    QString result = input;
    result.remove(QChar(leftToRightOverride));
    result.remove(QChar(rightToLeftOverride));
    result.remove(QChar(leftToRightEmbedding));
    result.remove(QChar(rightToLeftEmbedding));
    return result;
}

} // namespace Ostrel
