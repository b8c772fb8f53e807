// The header classes that may stand once in a head.
#include "foundation/singularheaders_p.h"

#include <ostrel/headers.h>

#include <cstdint>

namespace Ostrel {

namespace {

// The named classes hand out their staticType()
// string as type(), so a header is found by the address of its name: a
// small table hashed on that address answers for most headers with one
// comparison (a Generic's name, on the heap, is never there).
class SingularTypes
{
public:
    SingularTypes()
        : m_types{Headers::Date::staticType(), Headers::From::staticType(), Headers::Sender::staticType(),
                  Headers::ReplyTo::staticType(), Headers::To::staticType(), Headers::Cc::staticType(),
                  Headers::Bcc::staticType(), Headers::MessageID::staticType(), Headers::InReplyTo::staticType(),
                  Headers::References::staticType(), Headers::Subject::staticType(),
                  Headers::MIMEVersion::staticType(), Headers::ContentType::staticType(),
                  Headers::ContentTransferEncoding::staticType(), Headers::ContentID::staticType(),
                  Headers::ContentDescription::staticType(), Headers::ContentDisposition::staticType(),
                  Headers::Newsgroups::staticType(), Headers::FollowUpTo::staticType()}
    {
        for (int i = 0; i < singularHeaderCount; ++i) {
            const int slot = slotOf(m_types[i]);
            if (!m_slotType[slot]) {
                m_slotType[slot] = m_types[i];
                m_slotIndex[slot] = i;
            } else {
                m_overflow[m_overflowCount++] = i;
            }
        }
    }

    const char *type(int index) const { return m_types[index]; }

    // The index of the header class named by @p type, or -1.
    int indexOf(const char *type) const
    {
        const int slot = slotOf(type);
        if (m_slotType[slot] == type) {
            return m_slotIndex[slot];
        }
        for (int k = 0; k < m_overflowCount; ++k) {
            if (m_types[m_overflow[k]] == type) {
                return m_overflow[k];
            }
        }
        return -1;
    }

private:
    static constexpr int slotCount = 64;

    static int slotOf(const char *type)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(type);
        return int((address ^ (address >> 6) ^ (address >> 12)) & (slotCount - 1));
    }

    const char *m_types[singularHeaderCount];
    const char *m_slotType[slotCount] = {};
    int m_slotIndex[slotCount] = {};
    int m_overflow[singularHeaderCount] = {};
    int m_overflowCount = 0;
};

const SingularTypes &singularTypes()
{
    static const SingularTypes table;
    return table;
}

} // namespace

const char *singularHeaderType(int index)
{
    return singularTypes().type(index);
}

int singularHeaderIndex(const char *type)
{
    // A header without a name (a Generic that refused one) is none of them;
    // the empty slots of the table hold null.
    return type ? singularTypes().indexOf(type) : -1;
}

} // namespace Ostrel
