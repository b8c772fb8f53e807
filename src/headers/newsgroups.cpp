// Newsgroups and Followup-To (RFC 5536 sections 3.1.4 and 3.2.6).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>

#include "foundation/charsetcache_p.h"
#include "headers/namedheader_p.h"
#include "headers/newsheaders_p.h"
#include "headers/base_p.h"

namespace Ostrel {
namespace Headers {
namespace {

// SP and the bytes TAB, LF, VT, FF and CR.
inline bool isGroupWhitespace(char c)
{
    // Bytes from 0x80 up fail both tests whether char is signed or not, so UTF-8 group names are
    // not split here.
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// CFWS together with the bytes that eatCFWS leaves (VT, FF).
void skipGroupWhitespace(const char *&scursor, const char *const send, bool isCRLF)
{
    for (;;) {
        // Runs again after each VT or FF, since more blanks or a comment may follow it. Each round
        // either returns or moves on by at least one byte, so the loop ends.
        HeaderParsing::eatCFWS(scursor, send, isCRLF);
        if (scursor == send || !isGroupWhitespace(*scursor)) {
            return;
        }
        ++scursor;
    }
}

} // namespace

Newsgroups::Newsgroups()
    : Generics::Structured(new NewsgroupsPrivate)
{
}

Newsgroups::~Newsgroups()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(Newsgroups, "Newsgroups")

QByteArray Newsgroups::as7BitString(bool withHeaderType) const
{
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const Newsgroups);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    for (int i = 0; i < d->groups.size(); ++i) {
        if (i > 0) {
            // No space follows the comma: the groups a.b and c.d are written as "a.b,c.d".
            result += ',';
        }
        result += d->groups.at(i);
    }
    return result;
}

void Newsgroups::fromUnicodeString(const QString &s, const QByteArray &b)
{
    BasePrivate::get(this)->touch();
    Q_UNUSED(b)
    Q_D(Newsgroups);
    // The text goes in as raw UTF-8, not as encoded-words, and the charset argument is ignored.
    from7BitString(s.toUtf8());
    // Set after the value has been read, so that UTF-8 is what stays recorded whatever the reading
    // did to the charset.
    d->charset = internCharsetName(QByteArrayLiteral("UTF-8"));
}

QString Newsgroups::asUnicodeString() const
{
    // The names are stored as bytes, so the written value only has to be decoded as UTF-8.
    return QString::fromUtf8(as7BitString(false));
}

void Newsgroups::clear()
{
    Q_D(Newsgroups);
    d->touch();
    d->groups.clear();
}

bool Newsgroups::isEmpty() const
{
    Q_D(const Newsgroups);
    return d->groups.isEmpty();
}

// newsgroups = [FWS] newsgroup-name *( [FWS] "," [FWS] newsgroup-name ) [FWS]
bool Newsgroups::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(Newsgroups);
    // Names are appended below, so those of an earlier value must go first.
    clear();
    for (;;) {
        skipGroupWhitespace(scursor, send, isCRLF);
        // Takes at most one comma per round. "a,,b" gives "a", then an empty name, then "b", while
        // a comma at the very start or end adds no name. The comma is optional: "a b" also gives
        // two names.
        if (scursor != send && *scursor == ',') {
            ++scursor;
        }
        skipGroupWhitespace(scursor, send, isCRLF);
        // The only way out of the loop, so the result is always true; an empty value just leaves
        // the list empty.
        if (scursor == send) {
            return true;
        }
        // A comma right after a comma gives an empty name; the next round steps over it.
        const char *const start = scursor;
        // Stops at once only on a comma, which the next round takes, so an empty name cannot stall
        // the loop.
        while (scursor != send && *scursor != ',' && !isGroupWhitespace(*scursor)) {
            ++scursor;
        }
        d->groups.append(QByteArray(start, static_cast<int>(scursor - start)));
    }
}

QVector<QByteArray> Newsgroups::groups() const
{
    Q_D(const Newsgroups);
    return d->groups;
}

void Newsgroups::setGroups(const QVector<QByteArray> &groups)
{
    Q_D(Newsgroups);
    d->touch();
    d->groups = groups;
}

bool Newsgroups::isCrossposted() const
{
    Q_D(const Newsgroups);
    // Counts entries as they are stored, so repeated and empty names count as well.
    return d->groups.size() > 1;
}

OSTREL_NAMED_HEADER(FollowUpTo, "Followup-To")

} // namespace Headers
} // namespace Ostrel
