#include "crypto/headfields_p.h"

#include <QList>

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

bool isMimeField(const QByteArray &line)
{
    return line.indexOf(':') > 0 && line.left(8).toLower() == "content-";
}

} // namespace

QByteArray headFields(const QByteArray &head, FieldChoice choice)
{
    QByteArray kept;
    bool keeping = false;
    for (const QByteArray &line : head.split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        // A line that begins with white space continues the field above it.
        if (line.at(0) != ' ' && line.at(0) != '\t') {
            keeping = isMimeField(line) == (choice == FieldChoice::MimeFields);
        }
        if (keeping) {
            kept += line + '\n';
        }
    }
    return kept;
}

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel
