#ifndef OSTREL_TOOL_HEADERFIELDS_H
#define OSTREL_TOOL_HEADERFIELDS_H

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace Ostrel {
class Content;
namespace Headers {
class Base;
}
} // namespace Ostrel

namespace OstrelTool {

/**
 * One header line of a node's raw head (RFC 2822 section 2.2) with the
 * library's object for it: the name and value as they stand in the message,
 * and the typed header that Content::parse() made of them.
 */
struct HeaderField {
    QByteArray name; // as written, before the colon
    QByteArray rawValue; // after the colon (and one space), folds included
    Ostrel::Headers::Base *header = nullptr; // owned by the node, or by written; null when the library made none
    // A Content-Type whose reading the library replaced (a multipart it could
    // not split is read as text/plain) is read again from the raw value; the
    // header then points here, and readAs says what the node was read as, and why.
    std::shared_ptr<Ostrel::Headers::Base> written;
    QString readAs;
};

// The header lines of the node's head, in order; headers the library added itself are left out.
QVector<HeaderField> headerFields(Ostrel::Content *node);

// The value with its folds undone.
QByteArray unfoldedValue(const HeaderField &field);

} // namespace OstrelTool

#endif
