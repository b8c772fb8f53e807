// The private data of a content node and the internal operations that the
// node's files share.
#ifndef OSTREL_CONTENT_P_H
#define OSTREL_CONTENT_P_H

#include <QByteArray>
#include <QSharedPointer>
#include <QVector>

#include <ostrel/content.h>
#include <ostrel/defect.h>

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
    ContentPrivate() : frozen(false), bodyCheckPending(false) {}

    QByteArray head;
    QByteArray body;
    QByteArray parsedBody;
    QByteArray preamble;
    QByteArray epilogue;
    Content *parent = nullptr;
    QVector<Content *> children;
    QSharedPointer<Message> encapsulatedMessage;
    QVector<Headers::Base *> headers;
    // What was found wrong while reading; a QVector without elements holds
    // no storage of its own, so a sound node pays one pointer.
    QVector<Defect> defects;
    bool frozen : 1;
    // The body that parse() read has not had its bytes checked yet.
    bool bodyCheckPending : 1;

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

    // headreading.cpp: the head cut into header objects, with its defects.
    static void readHead(Content *q);

    // bodychecks.cpp: records the defects of the bytes of the body that
    // parse() read, the first time the body is decoded.
    static void checkBodyOnce(Content *q);

    // writingchecks.cpp, run by assemble(): a leaf whose body its 7bit or
    // 8bit encoding cannot carry gets quoted-printable or base64; a
    // multipart whose boundary stands at a line start of its preamble or a
    // member gets a fresh one.
    static void chooseTransferEncoding(Content *q);
    static void chooseUnusedBoundary(Content *q);

    // bodyparser.cpp: the body stage of parse() (RFC 2046 section 5).
    static void parseBody(Content *q, int depth, ParseState &state);
    static bool parseMultipart(Content *q, int depth, ParseState &state);
    static void parseEncapsulatedMessage(Content *q, int depth, ParseState &state);

    // bodycodec.cpp: transfer-decodes a text body in place; false for any
    // other body, which is left alone.
    static bool decodeBodyInPlace(Content *q);
};

} // namespace Ostrel

#endif
