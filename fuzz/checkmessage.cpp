// A whole message from hostile bytes.
#include "checks.h"
#include "checksupport_p.h"
#include "treechecks_p.h"

#include <ostrel/content.h>

namespace OstrelFuzz {

namespace {

int depthBelow(Ostrel::Content *node)
{
    int depth = 0;
    for (Ostrel::Content *c : allNodes(node)) {
        int d = 0;
        for (Ostrel::Content *p = c; p != node; p = p->parent()) {
            ++d;
        }
        depth = qMax(depth, d);
    }
    return depth;
}

// RFC 6532 section 3.7: a message/global body is the message it holds, read
// and written as a message/rfc822 body is. (A tree that reaches the nesting
// limit is cut one level higher inside the wrapper, and is left out.)
void checkGlobalMessage(Ostrel::Message &pristine, const QByteArray &data)
{
    const QVector<Ostrel::Content *> nodes = allNodes(&pristine);
    if (depthBelow(&pristine) >= 200) {
        return;
    }
    Ostrel::Message wrapper;
    wrapper.setContent(QByteArrayLiteral("Content-Type: message/global\n\n") + data);
    wrapper.parse();
    const QSharedPointer<Ostrel::Message> inner = wrapper.bodyAsMessage();
    FUZZ_REQUIRE(inner && wrapper.contents().size() == 1, data);
    const QVector<Ostrel::Content *> innerNodes = allNodes(inner.data());
    FUZZ_REQUIRE(innerNodes.size() == nodes.size(), data);
    // Node by node the same reading (a node that an in-body file finder
    // rebuilt has a new random boundary, so the written bytes may differ).
    for (int i = 0; i < nodes.size(); ++i) {
        FUZZ_REQUIRE(innerNodes.at(i)->contentType()->mimeType() == nodes.at(i)->contentType()->mimeType(), data);
        FUZZ_REQUIRE(innerNodes.at(i)->body() == nodes.at(i)->body(), data);
    }
    checkRoundTrip(wrapper, data);
}

} // namespace

void checkMessage(const QByteArray &data)
{
    Ostrel::Message pristine;
    pristine.setContent(data);
    pristine.parse();
    checkGlobalMessage(pristine, data);
    checkRoundTrip(pristine, data);

    Ostrel::Message message;
    message.setContent(data);
    message.parse();
    checkWalk(message, data);

    Ostrel::Message read;
    read.setContent(data);
    read.parse();
    const QSet<int> kinds = defectKinds(&read, data);
    checkWritingAddsNoDefect(read, kinds, data);
}

} // namespace OstrelFuzz
