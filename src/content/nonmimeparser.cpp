#include "content/nonmimeparser_p.h"

namespace Ostrel {

bool findUuencodedFiles(Content *node)
{
    Q_UNUSED(node);
    return false;
}

bool findYencFiles(Content *node)
{
    Q_UNUSED(node);
    return false;
}

namespace Parser {

QByteArray typeFromFileName(const QByteArray &name)
{
    Q_UNUSED(name);
    return QByteArrayLiteral("application/octet-stream");
}

bool readYencNumber(const QByteArray &line, const QByteArray &key, int &value)
{
    Q_UNUSED(line);
    Q_UNUSED(key);
    value = 0;
    return false;
}

NonMimeParser::NonMimeParser(const QByteArray &source)
    : source(source)
{
}

NonMimeParser::~NonMimeParser() = default;

UUEncoded::UUEncoded(const QByteArray &source, const QByteArray &subject)
    : NonMimeParser(source)
    , subject(subject)
{
}

bool UUEncoded::parse()
{
    return false;
}

YENCEncoded::YENCEncoded(const QByteArray &source)
    : NonMimeParser(source)
{
}

bool YENCEncoded::parse()
{
    return false;
}

} // namespace Parser
} // namespace Ostrel
