// Every named header class, through the factory, from hostile bytes.
#include "checks.h"
#include "checksupport_p.h"

#include <ostrel/defect.h>
#include <ostrel/headers.h>

#include "foundation/defectsink_p.h"

#include <cstring>
#include <memory>

namespace OstrelFuzz {
namespace {

using namespace Ostrel::Headers;

const char *const headerNames[] = {
    "Subject", "Content-Description", "Content-Location", "Organization", "User-Agent",
    "MIME-Version", "Message-ID", "Content-ID", "Supersedes", "In-Reply-To", "References",
    "Sender", "To", "Cc", "Bcc", "Reply-To", "Mail-Copies-To", "From", "Return-Path",
    "Content-Transfer-Encoding", "Content-Type", "Content-Disposition", "Keywords", "Date",
    "Newsgroups", "Followup-To", "Lines", "Control",
};
constexpr int headerCount = int(sizeof(headerNames) / sizeof(headerNames[0]));

std::unique_ptr<Base> makeHeader(const char *name, const QByteArray &input)
{
    std::unique_ptr<Base> h(createHeader(QByteArray(name)));
    FUZZ_REQUIRE(h != nullptr, QByteArray(name));
    FUZZ_REQUIRE(qstricmp(h->type(), name) == 0, QByteArray(name) + " / " + h->type());
    return h;
}

QVector<Ostrel::Types::Mailbox> mailboxesOf(const Base *h)
{
    if (const auto *list = dynamic_cast<const Generics::MailboxList *>(h)) {
        return list->mailboxes();
    }
    if (const auto *list = dynamic_cast<const Generics::AddressList *>(h)) {
        return list->mailboxes();
    }
    return {};
}

// A year read beyond what the date grammar reads back (parseDigits()
// saturates at INT_MAX, and the date-time arithmetic wraps from there) is
// written in a form that the next read rejects.
bool hasYearBeyondWriting(const Base *h)
{
    const auto *date = dynamic_cast<const Date *>(h);
    if (!date || !date->dateTime().isValid()) {
        return false;
    }
    const int year = date->dateTime().date().year();
    return year < 0 || year > 9999;
}

// A mailbox read with an empty local part (from text such as
// "a@b@c (name)") is written as "<@domain>", and one with an empty domain
// literal ("a@[]") as its local part alone: the address grammar rejects
// both, and with them the whole list.
bool hasEmptyAddressHalf(const Base *h, const QByteArray &value)
{
    if (dynamic_cast<const ReturnPath *>(h)) {
        // the path, written as "<" addr-spec ">"; an "@" in a quoted local part is none
        return value.startsWith("<@") || (value.size() > 2 && !value.mid(value.lastIndexOf('"') + 1).contains('@'));
    }
    const QVector<Ostrel::Types::Mailbox> mailboxes = mailboxesOf(h);
    for (const Ostrel::Types::Mailbox &mailbox : mailboxes) {
        const Ostrel::Types::AddrSpec &address = mailbox.addrSpec();
        if (address.local.isEmpty() != address.domain.isEmpty()) {
            return true;
        }
    }
    return false;
}

// A domain with 8-bit or control characters (from a domain literal) is
// written as it is, and the next read rejects it.
bool hasOddDomain(const Base *h, const QByteArray &value)
{
    const QVector<Ostrel::Types::Mailbox> mailboxes = mailboxesOf(h);
    for (const Ostrel::Types::Mailbox &mailbox : mailboxes) {
        if (!isPrintableAsciiDomain(mailbox.addrSpec().domain)) {
            return true;
        }
    }
    if (const auto *ident = dynamic_cast<const Generics::Ident *>(h)) {
        const QVector<QByteArray> ids = ident->identifiers();
        for (const QByteArray &id : ids) {
            if (!isPrintableAsciiDomain(QString::fromLatin1(id.mid(id.lastIndexOf('@') + 1)))) {
                return true;
            }
        }
    }
    if (dynamic_cast<const ReturnPath *>(h)) {
        // the path, written as "<" addr-spec ">"
        const int at = value.lastIndexOf('@');
        return at >= 0 && !isPrintableAsciiDomain(QString::fromLatin1(value.mid(at + 1).chopped(1)));
    }
    return false;
}

// Display names are written unquoted unless they hold one of the specials
// of addQuotes, so white space in a name reads back simplified (a name of
// white space alone as none): a loss the writing rules of the address
// headers make. The addresses stay.
bool onlyNameSpacesDiffer(const Base *h, const Base *reread)
{
    const QVector<Ostrel::Types::Mailbox> before = mailboxesOf(h);
    if (before.isEmpty()) {
        return false;
    }
    const QVector<Ostrel::Types::Mailbox> after = mailboxesOf(reread);
    if (after.size() != before.size()) {
        return false;
    }
    for (int i = 0; i < before.size(); ++i) {
        if (before.at(i).address() != after.at(i).address()
            || before.at(i).name().simplified() != after.at(i).name().simplified()) {
            return false;
        }
    }
    return true;
}

// The written value of a header read from @p value.
std::unique_ptr<Base> readBack(const char *name, const QByteArray &value)
{
    std::unique_ptr<Base> h = makeHeader(name, value);
    h->from7BitString(value);
    return h;
}

QByteArray rewrite(const char *name, const QByteArray &value)
{
    return readBack(name, value)->as7BitString(false);
}

void checkStructuredParse(const char *name, const QByteArray &input)
{
    std::unique_ptr<Base> h = makeHeader(name, input);
    auto *structured = dynamic_cast<Generics::Structured *>(h.get());
    if (!structured) {
        return;
    }
    for (bool crlf : { false, true }) {
        const ExactBuffer buffer(input);
        const char *cursor = buffer.begin();
        structured->parse(cursor, buffer.end(), crlf);
        FUZZ_REQUIRE(cursorInRange(cursor, buffer), input);
        structured->as7BitString(true);
        structured->asUnicodeString();
    }
}

void checkUnicodeForm(const char *name, const QString &text)
{
    std::unique_ptr<Base> h = makeHeader(name, QByteArray());
    h->fromUnicodeString(text, QByteArrayLiteral("utf-8"));
    h->as7BitString(true);
    h->asUnicodeString();
}

// Phrases are written as they are (toEncodedWords without address mode),
// so a phrase read from a quoted string that holds a comma, a quote, a dot
// or a parenthesis reads back as other phrases; each round can move such
// a special, so a phrase list only has to settle within a few rounds.
//
// Parameter lists and newsgroup lists are read by rules that a value written
// from odd input does not always meet on the next read: parameter names that
// hold "*" beyond an RFC 2231 section suffix ("*0*", "key*1x"), charsets
// taken from broken encoded-words ("utf=8"). They only have to settle.
bool settlesOnly(const Base *h)
{
    return dynamic_cast<const Generics::PhraseList *>(h) || dynamic_cast<const Generics::Parametrized *>(h);
}

// A Date that is no date-time and an address header that holds no
// address keep their text, control characters as spaces and 8-bit words
// in encoded-words: so changed, the next reading may read a date or
// addresses in it, which are written in their own form. It only has to
// settle.
bool keptUnread(const Base *h, const QByteArray &value)
{
    if (value.isEmpty()) {
        return false;
    }
    if (const auto *date = dynamic_cast<const Date *>(h)) {
        return !date->dateTime().isValid();
    }
    if (dynamic_cast<const Generics::MailboxList *>(h) || dynamic_cast<const Generics::AddressList *>(h)) {
        return mailboxesOf(h).isEmpty();
    }
    return false;
}

QVector<QByteArray> namedGroups(const Newsgroups *h)
{
    QVector<QByteArray> groups = h->groups();
    groups.removeAll(QByteArray());
    return groups;
}

// An empty group name (two commas in a row) is written back as two commas,
// which read as one empty name less: the named groups stay.
bool sameNamedGroups(const Base *h, const Base *reread)
{
    const auto *groups = dynamic_cast<const Newsgroups *>(h);
    if (!groups) {
        return false;
    }
    return namedGroups(groups) == namedGroups(static_cast<const Newsgroups *>(reread));
}

void requireSettles(const char *name, const QByteArray &written, const QByteArray &shown)
{
    QByteArray current = written;
    for (int round = 0; round < 8; ++round) {
        const QByteArray next = rewrite(name, current);
        if (next == current) {
            return;
        }
        current = next;
    }
    FUZZ_REQUIRE(false, shown);
}

void checkNamed(const char *name, const QByteArray &input)
{
    std::unique_ptr<Base> h = makeHeader(name, input);
    // The pointer-and-length form must not read past the given length.
    // Read as the head of a node reads it, the value's defects are recorded.
    const ExactBuffer buffer(input);
    QVector<Ostrel::Defect> defects;
    {
        Ostrel::DefectSink sink(defects);
        sink.beginHeader(name, int(std::strlen(name)), 0, h->type());
        h->from7BitString(buffer.begin(), unsigned(buffer.size()));
    }
    for (const Ostrel::Defect &defect : qAsConst(defects)) {
        FUZZ_REQUIRE(defect.count() >= 1 && !defect.description().isEmpty(), input);
    }
    const QByteArray line = h->as7BitString(true);
    const QByteArray value = h->as7BitString(false);
    const QByteArray intro = QByteArray(h->type()) + ':';
    // An empty header may write nothing at all; any other writes its name first.
    FUZZ_REQUIRE(line.isEmpty() ? h->isEmpty() || value.isEmpty() : line.startsWith(intro), line);
    const QString text = h->asUnicodeString();

    // Written once, a value reads back to the same written form.
    const std::unique_ptr<Base> reread = readBack(name, value);
    const QByteArray again = reread->as7BitString(false);
    if (again != value && !hasControlBytes(value) && !hasControlBytes(text.toUtf8()) && !holdsEncodedWordText(text)
        && !hasYearBeyondWriting(h.get())
        && !hasEmptyAddressHalf(h.get(), value)
        && !hasOddDomain(h.get(), value)) {
        const QByteArray shown = QByteArray(name) + ": " + input + "\n => " + value + "\n => " + again;
        const bool spaceRuns = onlyNameSpacesDiffer(h.get(), reread.get());
        if (sameNamedGroups(h.get(), reread.get())) {
            // nothing lost but empty group names
        } else if (settlesOnly(h.get()) || keptUnread(h.get(), value)) {
            requireSettles(name, again, shown);
        } else {
            FUZZ_REQUIRE(spaceRuns || onlyCharsetCaseDiffers(value, again), shown);
            FUZZ_REQUIRE(rewrite(name, again) == again, shown);
        }
    }

    checkStructuredParse(name, input);
    checkUnicodeForm(name, text);

    h->clear();
    FUZZ_REQUIRE(h->isEmpty(), QByteArray(name));
}

} // namespace

void checkHeader(const QByteArray &data)
{
    const Selected s = select(data);
    checkNamed(headerNames[s.selector % headerCount], s.input);
}

} // namespace OstrelFuzz
