// The private data of a content node and the internal operations that the
// node's files share.
#ifndef OSTREL_CONTENT_P_H
#define OSTREL_CONTENT_P_H

#include <QByteArray>
#include <QSharedPointer>
#include <QVector>

#include <ostrel/content.h>

namespace Ostrel {

// How deep multipart and message/rfc822 bodies are taken apart. A body
// below this depth stays unparsed (its bytes are kept and written back as
// read), so that a crafted message cannot exhaust the stack. Every level
// scans and copies the bytes nested inside it, so the cost of a crafted
// message grows with this limit times its size; real mail stays far below.
constexpr int MaximumNestingDepth = 256;

class ContentPrivate
{
public:
    ContentPrivate() : frozen(false), emptyPreambleLine(false) {}

    QByteArray head;
    QByteArray body;
    QByteArray parsedBody;
    QByteArray preamble;
    QByteArray epilogue;
    Content *parent = nullptr;
    QVector<Content *> children;
    QSharedPointer<Message> encapsulatedMessage;
    QVector<Headers::Base *> headers;
    bool frozen : 1;
    // A multipart body read with an empty line and no preamble text before
    // its first delimiter line; see writtenBodyOpensWithLineFeed().
    bool emptyPreambleLine : 1;

    static ContentPrivate *get(Content *c) { return c->d_ptr; }
    static const ContentPrivate *get(const Content *c) { return c->d_ptr; }

    // State that one top-level parse() shares with the nodes below it.
    struct ParseState {
        bool depthLimitNoted = false;
    };

    // content.cpp: parse() of one node at a known nesting depth.
    static void parseAtDepth(Content *q, int depth, ParseState &state);
    // Lets go of the encapsulated message; a holder that keeps it alive
    // then owns a top-level message (its parent is cleared).
    void releaseEncapsulatedMessage();

    // bodyparser.cpp: the body stage of parse() (RFC 2046 section 5).
    static void parseBody(Content *q, int depth, ParseState &state);
    static bool parseMultipart(Content *q, int depth, ParseState &state);
    static void parseEncapsulatedMessage(Content *q, int depth, ParseState &state);

    // bodycodec.cpp: transfer-decodes a text body in place; false for any
    // other body, which is left alone.
    static bool decodeBodyInPlace(Content *q);
    // Whether encodedBody() opens with the line feed of the multipart layout
    // ("\n--boundary") that stands for the empty line after the head.
    bool writtenBodyOpensWithLineFeed(const Content *q) const;
};

} // namespace Ostrel

#endif
