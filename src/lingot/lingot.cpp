/*
 * Looks up translations through gettext and fills numbered placeholders in the result. Plain
 * lookups return a QString at once, while a LingotString keeps domain, context, text and arguments
 * and translates only in toString(). Every lookup of a non-empty text first makes sure that the
 * library's own domain is bound, which happens once per process. Arguments go in after the
 * translation, so a translator may reorder the placeholders.
 */
#include "lingot/lingot_p.h"

#include <libintl.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#ifndef OSTREL_LOCALEDIR
#define OSTREL_LOCALEDIR "/usr/local/share/locale"
#endif

namespace Ostrel {

namespace {

const char *localeDirectory()
{
    // secure_getenv: a set-user-ID program must not load catalogues from a
    // directory its caller chose.
#if defined(__GLIBC__)
    const char *dir = secure_getenv("OSTREL_LOCALEDIR");
#else
    const char *dir = std::getenv("OSTREL_LOCALEDIR");
#endif
    // A variable that is set but empty counts as unset.
    return (dir && *dir) ? dir : OSTREL_LOCALEDIR;
}

// Has to run before dgettext(). The codeset matters because the results are decoded as UTF-8,
// while gettext would otherwise convert them to the locale's charset. Only the library's own
// domain is bound here.
void bindLibraryDomain()
{
    static std::once_flag bound;
    std::call_once(bound, [] {
        bindtextdomain(OSTREL_TRANSLATION_DOMAIN, localeDirectory());
        bind_textdomain_codeset(OSTREL_TRANSLATION_DOMAIN, "UTF-8");
    });
}

QString lookup(const char *domain, const char *text)
{
    if (!text || !*text) {
        return QString(); // dgettext("") would give the catalogue header
    }
    bindLibraryDomain();
    return QString::fromUtf8(dgettext(domain, text));
}

QString lookupWithContext(const char *domain, const char *context, const char *text)
{
    if (!text || !*text) {
        return QString();
    }
    bindLibraryDomain();
    QByteArray key(context);
    // gettext catalogues store a message with context under the context, the byte 4 and the text,
    // joined in that order.
    key += '\004';
    key += text;
    const char *translated = dgettext(domain, key.constData());
    // An untranslated lookup hands back the key itself, context and all.
    if (translated == key.constData() || std::strcmp(translated, key.constData()) == 0) {
        return QString::fromUtf8(text);
    }
    return QString::fromUtf8(translated);
}

// A positive width pads on the left, a negative one on the right: "7" filled with "0" gives "007"
// for 3 and "700" for -3. Longer arguments are never cut.
QString padded(const QString &argument, int fieldWidth, QChar fillChar)
{
    const int width = qAbs(fieldWidth);
    if (argument.size() >= width) {
        return argument;
    }
    const QString fill(width - argument.size(), fillChar);
    return fieldWidth > 0 ? fill + argument : argument + fill;
}

} // namespace

QString lingotd(const char *domain, const char *text)
{
    return lookup(domain, text);
}

QString lingotdc(const char *domain, const char *context, const char *text)
{
    return lookupWithContext(domain, context, text);
}

LingotString::LingotString() = default;

// m_hasContext keeps a null context apart from an empty one: the empty one is still looked up with
// its separator byte.
LingotString::LingotString(const char *domain, const char *context, const char *text)
    : m_domain(domain)
    , m_context(context)
    , m_text(text)
    , m_hasContext(context != nullptr)
{
}

LingotString LingotString::subs(const QString &argument, int fieldWidth, QChar fillChar) const
{
    // The original stays unchanged. The first subs() in a chain fills %1, the second %2, and so
    // on.
    LingotString result(*this);
    result.m_arguments.append(padded(argument, fieldWidth, fillChar));
    return result;
}

LingotString LingotString::subs(qlonglong argument, int fieldWidth, int base, QChar fillChar) const
{
    return subs(QString::number(argument, base), fieldWidth, fillChar);
}

bool LingotString::isEmpty() const
{
    return m_text.isEmpty();
}

QString LingotString::toString() const
{
    if (m_text.isEmpty()) {
        return QString();
    }
    const QString translated = m_hasContext
        ? lookupWithContext(m_domain.constData(), m_context.constData(), m_text.constData())
        : lookup(m_domain.constData(), m_text.constData());
    return substitutePlaceholders(translated, m_arguments);
}

LingotString lingotStringd(const char *domain, const char *text)
{
    return LingotString(domain, nullptr, text);
}

LingotString lingotStringdc(const char *domain, const char *context, const char *text)
{
    return LingotString(domain, context, text);
}

// Works in a single pass, so a "%2" inside an argument is not expanded: "%1 %2" with "%2" and "b"
// gives "%2 b".
QString substitutePlaceholders(const QString &text, const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    const int size = text.size();
    int i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 >= size || !text.at(i + 1).isDigit()) {
            result += c;
            ++i;
            continue;
        }
        // Up to two digits; take the longer number when it has an argument.
        int number = text.at(i + 1).digitValue();
        int length = 2;
        if (i + 2 < size && text.at(i + 2).isDigit()) {
            const int twoDigits = number * 10 + text.at(i + 2).digitValue();
            // With 12 arguments "%12" is the twelfth; with three it is the first followed by a
            // literal "2".
            if (twoDigits >= 1 && twoDigits <= arguments.size()) {
                number = twoDigits;
                length = 3;
            }
        }
        if (number >= 1 && number <= arguments.size()) {
            result += arguments.at(number - 1);
        } else {
            // A number without an argument stays as written, such as "%0", or "%5" when there are
            // two arguments.
            result += QStringView(text).mid(i, length);
        }
        i += length;
    }
    return result;
}

} // namespace Ostrel
