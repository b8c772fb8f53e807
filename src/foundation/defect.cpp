// The defect value type and the stable names of its kinds.
#include <ostrel/defect.h>

#include <iterator>

namespace Ostrel {

// The fields behind a Defect. The initial values describe a single occurrence at no known offset
// (-1), and they are what a default-constructed Defect reports.
class DefectPrivate : public QSharedData
{
public:
    Defect::Kind kind = Defect::MultipartWithoutBoundary;
    Defect::Area area = Defect::Head;
    qsizetype offset = -1;
    int count = 1;
    QByteArray header;
    QString description;
    ContentIndex part;
};

namespace {

// Indexed by Defect::Kind.
const char *const kindNames[] = {
    "multipart-without-boundary",
    "boundary-not-found",
    "missing-closing-delimiter",
    "truncated-message",
    "nesting-too-deep",
    "not-a-message",
    "header-line-without-colon",
    "invalid-header-name",
    "duplicate-header",
    "missing-required-header",
    "missing-mime-version",
    "invalid-header-value",
    "conflicting-parameter",
    "unencoded-8bit-header",
    "broken-encoded-word",
    "invalid-address",
    "invalid-date",
    "unknown-charset",
    "unknown-transfer-encoding",
    "invalid-base64-character",
    "invalid-base64-padding",
    "truncated-base64-quantum",
    "invalid-quoted-printable-escape",
    "quoted-printable-line-too-long",
    "8bit-under-7bit",
    "undeclared-8bit-text",
    "nul-byte",
    "line-too-long",
    "bare-carriage-return",
};

constexpr int kindCount = int(std::size(kindNames));
// This compares the number of names only, not their order. A new kind needs its name at the same
// position in the table, and BareCarriageReturn has to remain the last kind, here 28 for 29 names.
static_assert(kindCount == Defect::BareCarriageReturn + 1, "every kind has a name");

} // namespace

Defect::Defect()
    : d(new DefectPrivate)
{
}

// Count stays 1 and part stays default-constructed until setCount() and setPart() are called.
Defect::Defect(Kind kind, Area area, qsizetype offset, const QByteArray &header, const QString &description)
    : d(new DefectPrivate)
{
    d->kind = kind;
    d->area = area;
    d->offset = offset;
    d->header = header;
    d->description = description;
}

// Defaulted below the definition of DefectPrivate, so that copying and destroying d are generated
// with the complete type in view.
Defect::Defect(const Defect &other) = default;
Defect &Defect::operator=(const Defect &other) = default;
Defect::~Defect() = default;

Defect::Kind Defect::kind() const
{
    return d->kind;
}

Defect::Area Defect::area() const
{
    return d->area;
}

qsizetype Defect::offset() const
{
    return d->offset;
}

QByteArray Defect::header() const
{
    return d->header;
}

QString Defect::description() const
{
    return d->description;
}

int Defect::count() const
{
    return d->count;
}

void Defect::setCount(int count)
{
    d->count = count;
}

ContentIndex Defect::part() const
{
    return d->part;
}

void Defect::setPart(const ContentIndex &part)
{
    d->part = part;
}

QByteArray Defect::kindName(Kind kind)
{
    // An enum can hold a number outside the table through a cast; such a kind gives an empty name
    // instead of a read past the array.
    if (kind < 0 || kind >= kindCount) {
        return QByteArray();
    }
    return QByteArray(kindNames[kind]);
}

// The inverse of kindName(), by a linear search with an exact, case-sensitive match. The position
// found is the kind. ok may be null.
Defect::Kind Defect::kindFromName(const QByteArray &name, bool *ok)
{
    for (int i = 0; i < kindCount; ++i) {
        if (name == kindNames[i]) {
            if (ok) {
                *ok = true;
            }
            return static_cast<Kind>(i);
        }
    }
    if (ok) {
        *ok = false;
    }
    // This is also the valid answer for "multipart-without-boundary", so only ok tells an unknown
    // name from that one.
    return MultipartWithoutBoundary;
}

} // namespace Ostrel
