#ifndef OSTREL_LINGOT_P_H
#define OSTREL_LINGOT_P_H

// The translation layer: GNU gettext catalogues of a text domain, looked up
// with dgettext(). Texts with a context are looked up as
// "context\004text", the key that pgettext() and xgettext's "c" keywords use.
// Numbered placeholders (%1, %2, ...) are filled in after translation, so a
// translator may reorder them. Without an installed catalogue every lookup
// gives the English text back.
//
// The library's own domain is bound once, to the directory named by the
// environment variable OSTREL_LOCALEDIR when it is set (for running from the
// build tree), else to the installation's locale directory, with UTF-8 as
// the codeset of the translations.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

namespace Ostrel {

// The translation domain of this library's texts.
constexpr const char OSTREL_TRANSLATION_DOMAIN[] = "libostrel5";

// Marks a text for extraction by xgettext without translating it, for texts
// kept in tables and translated where they are used.
#define LINGOT_NOOP(text) text

// The translation of text in domain, or text itself.
QString lingotd(const char *domain, const char *text);
// The same for a text with a disambiguating context.
QString lingotdc(const char *domain, const char *context, const char *text);

// A text to translate, with the arguments for its placeholders. The lookup
// happens in toString(), after which %1, %2, ... are replaced in one pass,
// so an argument that itself holds "%2" is never expanded again.
class LingotString
{
public:
    LingotString();
    // context may be null for a text without context.
    LingotString(const char *domain, const char *context, const char *text);

    // Adds the argument for the next placeholder. A positive fieldWidth
    // right-aligns it, a negative one left-aligns it, padded with fillChar.
    LingotString subs(const QString &argument, int fieldWidth = 0,
                      QChar fillChar = QLatin1Char(' ')) const;
    LingotString subs(qlonglong argument, int fieldWidth = 0, int base = 10,
                      QChar fillChar = QLatin1Char(' ')) const;

    bool isEmpty() const;
    QString toString() const;

private:
    QByteArray m_domain;
    QByteArray m_context;
    QByteArray m_text;
    bool m_hasContext = false;
    QStringList m_arguments;
};

// Builders of a LingotString, named for xgettext's keyword list.
LingotString lingotStringd(const char *domain, const char *text);
LingotString lingotStringdc(const char *domain, const char *context, const char *text);

// Fills %1 .. %99 of text with arguments (1-based); a placeholder without
// an argument stays as it is.
QString substitutePlaceholders(const QString &text, const QStringList &arguments);

} // namespace Ostrel

#endif
