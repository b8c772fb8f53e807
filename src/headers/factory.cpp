// The header factory: the class for a header name.
#include <ostrel/headers.h>

#include "headers/factory_p.h"

#include <cstring>
#include <memory>

namespace Ostrel {
namespace Headers {
namespace {

using HeaderMaker = Base *(*)();

struct FactoryEntry {
    const char *name;
    int length;
    HeaderMaker make;
};

template <typename T>
Base *makeHeader()
{
    return new T; // handed to the caller, who owns it
}

#define OSTREL_FACTORY_ENTRY(Class) { Class::staticType(), int(std::strlen(Class::staticType())), &makeHeader<Class> }

// The groups in the order in which candidates are tried; each ends with a null name.
const FactoryEntry groupB[] = { OSTREL_FACTORY_ENTRY(Bcc), { nullptr, 0, nullptr } };
const FactoryEntry groupC[] = {
    OSTREL_FACTORY_ENTRY(Cc),
    OSTREL_FACTORY_ENTRY(ContentDescription),
    OSTREL_FACTORY_ENTRY(ContentDisposition),
    OSTREL_FACTORY_ENTRY(ContentID),
    OSTREL_FACTORY_ENTRY(ContentLocation),
    OSTREL_FACTORY_ENTRY(ContentTransferEncoding),
    OSTREL_FACTORY_ENTRY(ContentType),
    OSTREL_FACTORY_ENTRY(Control),
    { nullptr, 0, nullptr },
};
const FactoryEntry groupD[] = { OSTREL_FACTORY_ENTRY(Date), { nullptr, 0, nullptr } };
const FactoryEntry groupF[] = { OSTREL_FACTORY_ENTRY(FollowUpTo), OSTREL_FACTORY_ENTRY(From), { nullptr, 0, nullptr } };
const FactoryEntry groupI[] = { OSTREL_FACTORY_ENTRY(InReplyTo), { nullptr, 0, nullptr } };
const FactoryEntry groupK[] = { OSTREL_FACTORY_ENTRY(Keywords), { nullptr, 0, nullptr } };
const FactoryEntry groupL[] = { OSTREL_FACTORY_ENTRY(Lines), { nullptr, 0, nullptr } };
const FactoryEntry groupM[] = {
    OSTREL_FACTORY_ENTRY(MailCopiesTo),
    OSTREL_FACTORY_ENTRY(MessageID),
    OSTREL_FACTORY_ENTRY(MIMEVersion),
    { nullptr, 0, nullptr },
};
const FactoryEntry groupN[] = { OSTREL_FACTORY_ENTRY(Newsgroups), { nullptr, 0, nullptr } };
const FactoryEntry groupO[] = { OSTREL_FACTORY_ENTRY(Organization), { nullptr, 0, nullptr } };
const FactoryEntry groupR[] = {
    OSTREL_FACTORY_ENTRY(References),
    OSTREL_FACTORY_ENTRY(ReplyTo),
    OSTREL_FACTORY_ENTRY(ReturnPath),
    { nullptr, 0, nullptr },
};
const FactoryEntry groupS[] = {
    OSTREL_FACTORY_ENTRY(Sender),
    OSTREL_FACTORY_ENTRY(Subject),
    OSTREL_FACTORY_ENTRY(Supersedes),
    { nullptr, 0, nullptr },
};
const FactoryEntry groupT[] = { OSTREL_FACTORY_ENTRY(To), { nullptr, 0, nullptr } };
const FactoryEntry groupU[] = { OSTREL_FACTORY_ENTRY(UserAgent), { nullptr, 0, nullptr } };

const FactoryEntry *groupFor(char first)
{
    switch (first) {
    case 'B': case 'b': return groupB;
    case 'C': case 'c': return groupC;
    case 'D': case 'd': return groupD;
    case 'F': case 'f': return groupF;
    case 'I': case 'i': return groupI;
    case 'K': case 'k': return groupK;
    case 'L': case 'l': return groupL;
    case 'M': case 'm': return groupM;
    case 'N': case 'n': return groupN;
    case 'O': case 'o': return groupO;
    case 'R': case 'r': return groupR;
    case 'S': case 's': return groupS;
    case 'T': case 't': return groupT;
    case 'U': case 'u': return groupU;
    default: return nullptr;
    }
}

inline char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// The whole name must match, ignoring case: neither a prefix of a
// candidate nor a candidate followed by more characters. The candidates
// are ASCII, so folding the ASCII letters alone finds what qstrnicmp's
// Latin-1 folding would.
bool nameMatches(const char *name, int len, const FactoryEntry &candidate)
{
    if (len != candidate.length) {
        return false;
    }
    for (int i = 0; i < len; ++i) {
        if (asciiLower(name[i]) != asciiLower(candidate.name[i])) {
            return false;
        }
    }
    return true;
}

const FactoryEntry *entryFor(const char *type, int len)
{
    if (!type || len <= 0) {
        return nullptr;
    }
    // A name ends at a NUL byte: type() hands it out as a C string and the
    // header is written back under that name, so it is looked up as that.
    len = static_cast<int>(qstrnlen(type, static_cast<uint>(len)));
    const FactoryEntry *group = groupFor(type[0]);
    for (; group && group->name; ++group) {
        if (nameMatches(type, len, *group)) {
            return group;
        }
    }
    return nullptr;
}

} // namespace

Base *createHeader(const char *type, int len)
{
    const FactoryEntry *entry = entryFor(type, len);
    return entry ? entry->make() : nullptr;
}

const char *headerTypeOfName(const char *name, int len)
{
    const FactoryEntry *entry = entryFor(name, len);
    return entry ? entry->name : nullptr;
}

Base *createHeader(const QByteArray &type)
{
    return createHeader(type.constData(), type.size());
}

} // namespace Headers
} // namespace Ostrel
