// Content-Type (RFC 2045 section 5, RFC 2046).
#include <ostrel/headerparsing.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

#include "foundation/boundary_p.h"
#include "foundation/charsetcache_p.h"
#include "foundation/logging_p.h"
#include "headers/namedheader_p.h"
#include "headers/parametrized_p.h"
#include "headers/base_p.h"
#include "headers/mediakind_p.h"

#include <cstring>

namespace Ostrel {
namespace Headers {
namespace {

using Token = QPair<const char *, int>;

bool parsePlainToken(const char *&scursor, const char *const send, Token &token)
{
    return HeaderParsing::parseToken(scursor, send, token, HeaderParsing::TokenPlain);
}

// type "/" subtype, with white space and comments around them (RFC 2045
// section 5.1).
bool parseTypeAndSubtype(const char *&scursor, const char *const send, bool isCRLF, Token &type, Token &subType)
{
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // parseToken() is not called at the end of the input. On failure scursor stays where reading
    // stopped, and the tokens may be partly filled, so callers use them only after true.
    if (scursor == send || !parsePlainToken(scursor, send, type)) {
        return false;
    }
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    if (scursor == send || *scursor != '/') {
        return false;
    }
    ++scursor;
    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // A subtype is required: "text/" fails here, while "text / plain" is accepted because white
    // space around the slash has been skipped.
    return scursor != send && parsePlainToken(scursor, send, subType);
}

bool tokenEquals(const Token &token, const char *text, int length)
{
    // Only the token is folded to lower case, so text must already be lower case. It need not end
    // after length bytes, which lets lowerCaseMimeType() compare with a part of a longer string.
    if (token.second != length) {
        return false;
    }
    for (int i = 0; i < length; ++i) {
        const char c = token.first[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) != text[i]) {
            return false;
        }
    }
    return true;
}

// "type/subtype" in lower case. The media types that most parts carry are
// shared by every header that names them, so that a message of many small
// parts does not hold a copy of "text/plain" for each, and reading one
// allocates nothing.
QByteArray lowerCaseMimeType(const Token &type, const Token &subType)
{
    // Built once, on the first call. Returning an entry copies a QByteArray that shares its data,
    // so no bytes are duplicated.
    static const QByteArray common[] = {
        QByteArrayLiteral("text/plain"),
        QByteArrayLiteral("text/html"),
        QByteArrayLiteral("multipart/mixed"),
        QByteArrayLiteral("multipart/alternative"),
        QByteArrayLiteral("multipart/related"),
        QByteArrayLiteral("multipart/signed"),
        QByteArrayLiteral("message/rfc822"),
        QByteArrayLiteral("application/octet-stream"),
        QByteArrayLiteral("application/pdf"),
        QByteArrayLiteral("image/jpeg"),
        QByteArrayLiteral("image/png"),
    };
    for (const QByteArray &known : common) {
        // The slash must stand right after the type, so its index is the length of the type. For
        // "Text/HTML" that is 4, and the size to match is 4 + 1 + 4 = 9, as in "text/html". The
        // size is compared first, which keeps at(slash) inside the string.
        const int slash = type.second;
        if (known.size() == type.second + 1 + subType.second && known.at(slash) == '/'
            && tokenEquals(type, known.constData(), slash)
            && tokenEquals(subType, known.constData() + slash + 1, subType.second)) {
            return known;
        }
    }
    QByteArray mimeType;
    mimeType.reserve(type.second + 1 + subType.second);
    mimeType.append(type.first, type.second);
    mimeType += '/';
    mimeType.append(subType.first, subType.second);
    return mimeType.toLower();
}

// The @p length bytes of @p mimeType from @p start: a shared copy for the
// media types and subtypes that most parts carry, so that asking for them
// allocates nothing.
QByteArray pieceOfMimeType(const QByteArray &mimeType, int start, int length)
{
    static const QByteArray common[] = {
        QByteArrayLiteral("text"),
        QByteArrayLiteral("multipart"),
        QByteArrayLiteral("application"),
        QByteArrayLiteral("image"),
        QByteArrayLiteral("message"),
        QByteArrayLiteral("plain"),
        QByteArrayLiteral("html"),
        QByteArrayLiteral("mixed"),
        QByteArrayLiteral("alternative"),
        QByteArrayLiteral("related"),
        QByteArrayLiteral("signed"),
        QByteArrayLiteral("rfc822"),
        QByteArrayLiteral("octet-stream"),
        QByteArrayLiteral("pdf"),
        QByteArrayLiteral("jpeg"),
        QByteArrayLiteral("png"),
    };
    // The caller must pass a range that lies within mimeType, since neither this pointer nor the
    // comparison below checks it.
    const char *const piece = mimeType.constData() + start;
    for (const QByteArray &known : common) {
        // The comparison is exact. A type stored by setMimeType() with capitals finds no match
        // here and is copied by mid() with its case kept.
        if (known.size() == length && std::memcmp(known.constData(), piece, size_t(length)) == 0) {
            return known;
        }
    }
    return mimeType.mid(start, length);
}

bool equalsIgnoringCase(const QByteArray &bytes, const char *text)
{
    const int length = static_cast<int>(std::strlen(text));
    // Without the test of the lengths a longer value would pass as well, since qstrnicmp() looks
    // at the first length bytes only.
    return bytes.size() == length && qstrnicmp(bytes.constData(), text, static_cast<uint>(length)) == 0;
}

} // namespace

MediaKind mediaKindOfValue(const char *begin, const char *end)
{
    // What ContentType::parse() reads first.
    const char *cursor = begin;
    Token type;
    Token subType;
    // Only the type and subtype are read; whatever follows them, a broken parameter included, has
    // no influence on the result.
    if (!parseTypeAndSubtype(cursor, end, false, type, subType)) {
        return MediaKind::Unknown;
    }
    if (tokenEquals(type, "text", 4)) {
        return MediaKind::Text;
    }
    if (tokenEquals(type, "multipart", 9)) {
        return MediaKind::Multipart;
    }
    // Of the message types only these two count as a message here; message/partial, for one, gives
    // MediaKind::Other.
    if (tokenEquals(type, "message", 7) && (tokenEquals(subType, "rfc822", 6) || tokenEquals(subType, "global", 6))) {
        return MediaKind::Message;
    }
    return MediaKind::Other;
}

ContentType::ContentType()
    : Generics::Parametrized(new ContentTypePrivate)
{
}

ContentType::~ContentType()
{
    delete d_ptr;
    d_ptr = nullptr;
}

OSTREL_HEADER_TYPE(ContentType, "Content-Type")

QByteArray ContentType::as7BitString(bool withHeaderType) const
{
    // Without a media type nothing is written, even if parameters such as a charset have been set.
    if (isEmpty()) {
        return QByteArray();
    }
    Q_D(const ContentType);
    QByteArray result;
    if (withHeaderType) {
        result = typeIntro();
    }
    result += d->mimeType;
    if (!Parametrized::isEmpty()) {
        result += "; ";
        result += Parametrized::as7BitString(false);
    }
    return result;
}

void ContentType::clear()
{
    Q_D(ContentType);
    d->touch();
    d->category = CategorySingle;
    d->mimeType.clear();
    Parametrized::clear();
}

bool ContentType::isEmpty() const
{
    Q_D(const ContentType);
    return d->mimeType.isEmpty();
}

// content := "Content-Type" ":" type "/" subtype *(";" parameter)   (RFC 2045 section 5.1)
bool ContentType::parse(const char *&scursor, const char *const send, bool isCRLF)
{
    Q_D(ContentType);
    // Values of an earlier read must not mix with the new ones: if the type cannot be read, the
    // header is left empty.
    clear();
    Token maybeMimeType;
    Token maybeSubType;
    if (!parseTypeAndSubtype(scursor, send, isCRLF, maybeMimeType, maybeSubType)) {
        return false;
    }
    // The tokens are pointers with lengths, so the text is taken over into a QByteArray of its
    // own. From here on a failure returns false but keeps this media type, as for "text/plain x".
    d->mimeType = lowerCaseMimeType(maybeMimeType, maybeSubType);

    HeaderParsing::eatCFWS(scursor, send, isCRLF);
    // A value may end after the subtype; the parameters are optional.
    if (scursor != send) {
        if (*scursor != ';') {
            return false;
        }
        ++scursor;
        if (!Parametrized::parse(scursor, send, isCRLF)) {
            return false;
        }
    }
    // isMediatype() looks at d->mimeType, so this has to come after the assignment above.
    d->category = isMediatype("multipart") ? CategoryContainer : CategorySingle;
    return true;
}

QByteArray ContentType::mimeType() const
{
    Q_D(const ContentType);
    return d->mimeType;
}

QByteArray ContentType::mediaType() const
{
    Q_D(const ContentType);
    const int slash = d->mimeType.indexOf('/');
    // setMimeType() accepts a value without a slash; all of it then counts as the media type, and
    // subType() is empty.
    return slash < 0 ? d->mimeType : pieceOfMimeType(d->mimeType, 0, slash);
}

QByteArray ContentType::subType() const
{
    Q_D(const ContentType);
    const int slash = d->mimeType.indexOf('/');
    // For "text/html" the slash is at 4, so the piece starts at 5 and has 9 - 4 - 1 = 4 bytes.
    return slash < 0 ? QByteArray() : pieceOfMimeType(d->mimeType, slash + 1, d->mimeType.size() - slash - 1);
}

void ContentType::setMimeType(const QByteArray &mimeType)
{
    Q_D(ContentType);
    d->touch();
    // The value is stored as given, not in lower case as parse() does, which is why the is...()
    // tests ignore case. The parameters stay as they were.
    d->mimeType = mimeType;
    d->category = isMediatype("multipart") ? CategoryContainer : CategorySingle;
}

bool ContentType::isMediatype(const char *mediatype) const
{
    Q_D(const ContentType);
    if (!mediatype) {
        return false;
    }
    const int length = static_cast<int>(std::strlen(mediatype));
    // The size is checked first, so a stored value shorter than the one asked for cannot match.
    if (d->mimeType.size() < length
        || qstrnicmp(d->mimeType.constData(), mediatype, static_cast<uint>(length)) != 0) {
        return false;
    }
    // The match must end at the slash or at the end of the value: "text" matches "text/plain" and
    // a bare "text", but not "textual/x". Testing the size first keeps at(length) within the
    // string.
    return d->mimeType.size() == length || d->mimeType.at(length) == '/';
}

bool ContentType::isSubtype(const char *subtype) const
{
    Q_D(const ContentType);
    const int slash = d->mimeType.indexOf('/');
    if (slash < 0 || !subtype) {
        return false;
    }
    // This overload takes a length for the first string and reads the second up to its NUL. It
    // gives 0 only when both end together, so "html" does not match a stored "html5".
    return qstrnicmp(d->mimeType.constData() + slash + 1, d->mimeType.size() - slash - 1, subtype) == 0;
}

bool ContentType::isMimeType(const char *mimeType) const
{
    Q_D(const ContentType);
    if (!mimeType) {
        return false;
    }
    return equalsIgnoringCase(d->mimeType, mimeType);
}

bool ContentType::isText() const
{
    // A missing Content-Type stands for plain text (RFC 2045 section 5.2), so an empty header
    // counts as text here and in isPlainText(), but not in isHTMLText().
    return isMediatype("text") || isEmpty();
}

bool ContentType::isPlainText() const
{
    return isMimeType("text/plain") || isEmpty();
}

bool ContentType::isHTMLText() const
{
    return isMimeType("text/html");
}

bool ContentType::isImage() const
{
    return isMediatype("image");
}

bool ContentType::isMultipart() const
{
    // The answer comes from the media type and not from category(), so setCategory() does not
    // change it.
    return isMediatype("multipart");
}

bool ContentType::isPartial() const
{
    return isMimeType("message/partial");
}

QByteArray ContentType::charset() const
{
    const QByteArray cs = parameter(QStringLiteral("charset")).toLatin1();
    // An absent or empty parameter yields the default charset, so callers cannot tell from the
    // result whether the header named one.
    return cs.isEmpty() ? defaultCharsetName() : cs;
}

void ContentType::setCharset(const QByteArray &s)
{
    Q_D(ContentType);
    d->touch();
    // The default of RFC 2045 section 5.2, which every part without a
    // Content-Type gets: one parameter list serves all of them, until one
    // is changed.
    if (d->decoded().isEmpty() && s == "us-ascii") {
        static const QMap<QString, QString> usAscii{{QStringLiteral("charset"), QStringLiteral("us-ascii")}};
        // QMap shares its data until one copy is written to, so a later setParameter() on this
        // header does not alter the others.
        d->parameters = usAscii;
        return;
    }
    setParameter(QStringLiteral("charset"), QString::fromLatin1(s));
}

QByteArray ContentType::boundary() const
{
    return parameter(QStringLiteral("boundary")).toLatin1();
}

void ContentType::setBoundary(const QByteArray &s)
{
    BasePrivate::get(this)->touch();
    // A boundary that cannot stand on a delimiter line (a line break in
    // it would start a header of its own in every part) is not taken.
    QByteArray boundary = s;
    if (!isValidBoundary(boundary)) {
        qCWarning(OSTREL_LOG) << "Refused the boundary" << s << "(RFC 2046 section 5.1.1); a fresh one is used";
        // The parameter now differs from what the caller passed. Code that writes the delimiter
        // lines has to ask boundary() for the value and not reuse its own.
        boundary = multiPartBoundary();
    }
    setParameter(QStringLiteral("boundary"), QString::fromLatin1(boundary));
}

QString ContentType::name() const
{
    return parameter(QStringLiteral("name"));
}

void ContentType::setName(const QString &s, const QByteArray &cs)
{
    Q_D(ContentType);
    d->touch();
    // This is the charset of the whole header, the one rfc2047Charset() returns, and not the
    // "charset" parameter, which describes the body.
    d->charset = cs;
    setParameter(QStringLiteral("name"), s);
}

QByteArray ContentType::id() const
{
    return parameter(QStringLiteral("id")).toLatin1();
}

void ContentType::setId(const QByteArray &s)
{
    BasePrivate::get(this)->touch();
    setParameter(QStringLiteral("id"), QString::fromLatin1(s));
}

// RFC 2046 section 5.2.2
int ContentType::partialNumber() const
{
    const QString number = parameter(QStringLiteral("number"));
    // -1 means that the parameter is absent. Text that is no number gives 0, as toInt() does on
    // failure, so "3" gives 3 and "x" gives 0.
    return number.isEmpty() ? -1 : number.toInt();
}

int ContentType::partialCount() const
{
    const QString total = parameter(QStringLiteral("total"));
    // As for the number, -1 stands for an absent total; RFC 2046 requires it only on the last
    // fragment, so callers must expect this on the others.
    return total.isEmpty() ? -1 : total.toInt();
}

void ContentType::setPartialParams(int total, int number)
{
    BasePrivate::get(this)->touch();
    // The total is the first argument and the number the second: setPartialParams(5, 2) describes
    // part 2 of 5.
    setParameter(QStringLiteral("number"), QString::number(number));
    setParameter(QStringLiteral("total"), QString::number(total));
}

contentCategory ContentType::category() const
{
    Q_D(const ContentType);
    return d->category;
}

void ContentType::setCategory(contentCategory c)
{
    Q_D(ContentType);
    // The category is not part of the written value, so no touch() is needed. The next parse(),
    // clear() or setMimeType() may overwrite it.
    d->category = c;
}

} // namespace Headers
} // namespace Ostrel
