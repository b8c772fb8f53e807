// Content::readableText(): the text of a node as a person reads it.
#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/readabletext.h>

namespace Ostrel {

namespace {

// RFC 3676 section 4.1 and 4.2: parameter values compare without case.
bool hasParameterValue(const Headers::ContentType *type, const char *name, const char *value)
{
    return type->parameter(QLatin1String(name)).compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

} // namespace

QString Content::readableText()
{
    const QString text = decodedText();
    const Headers::ContentType *type = contentType(true);
    if (type->isHTMLText()) {
        return plainTextFromHtml(text);
    }
    if (type->isPlainText() && hasParameterValue(type, "format", "flowed")) {
        return plainTextFromFlowed(text, hasParameterValue(type, "delsp", "yes") ? DelSp::Yes : DelSp::No);
    }
    return text;
}

} // namespace Ostrel
