// The private data of a content node and the internal operations that the
// node's files share.
#ifndef OSTREL_CONTENT_P_H
#define OSTREL_CONTENT_P_H

#include <QByteArray>
#include <QSharedPointer>
#include <QVector>

#include <ostrel/content.h>
#include <ostrel/defect.h>

#include <memory>

#include "content/byteslice_p.h"

namespace Ostrel {

// How deep multipart and message/rfc822 bodies are taken apart, as GMime
// and MimeKit do. A body below this depth stays unparsed (its bytes are
// kept and written back as read), so that a crafted message cannot exhaust
// the stack. The delimiters of all levels are found in one pass, so the
// depth does not multiply the cost of a message.
constexpr int MaximumNestingDepth = 1024;

class ContentPrivate
{
public:
    ContentPrivate() : frozen(false), emptyPreambleLine(false), bodyCheckPending(false) {}

    // What few nodes have, kept apart so that the many small leaves of a
    // large message do not pay for it.
    struct Extras {
        // The text around the members of a multipart body (RFC 2046
        // section 5.1.1).
        ByteSlice preamble;
        ByteSlice epilogue;
        // The body of a frozen node as it was read.
        ByteSlice frozenBody;
        QSharedPointer<Message> encapsulatedMessage;
        // What was found wrong while reading: a sound node has none, and
        // so needs no extras for them.
        QVector<Defect> defects;
    };

    // The head and the body, as slices of the bytes they were read from
    // (which every node of a parsed message shares) or as arrays of their
    // own once set.
    ByteSlice head;
    ByteSlice body;
    Content *parent = nullptr;
    QVector<Content *> children;
    QVector<Headers::Base *> headers;
    std::unique_ptr<Extras> extras;
    bool frozen : 1;
    // A multipart body read with an empty line and no preamble text before
    // its first delimiter line; see writtenBodyOpensWithLineFeed().
    bool emptyPreambleLine : 1;
    // The body that parse() read has not had its bytes checked yet.
    bool bodyCheckPending : 1;

    static ContentPrivate *get(Content *c) { return c->d_ptr; }
    static const ContentPrivate *get(const Content *c) { return c->d_ptr; }

    // The extras, created when asked for.
    Extras &ensureExtras();
    Message *encapsulatedMessage() const { return extras ? extras->encapsulatedMessage.data() : nullptr; }
    QSharedPointer<Message> sharedEncapsulatedMessage() const
    {
        return extras ? extras->encapsulatedMessage : QSharedPointer<Message>();
    }
    ByteSlice preamble() const { return extras ? extras->preamble : ByteSlice(); }
    QVector<Defect> defectList() const { return extras ? extras->defects : QVector<Defect>(); }
    void addDefect(const Defect &defect) { ensureExtras().defects.append(defect); }
    void addDefects(const QVector<Defect> &found)
    {
        if (!found.isEmpty()) {
            ensureExtras().defects += found;
        }
    }
    void clearDefects()
    {
        if (extras) {
            extras->defects.clear();
        }
    }
    ByteSlice epilogue() const { return extras ? extras->epilogue : ByteSlice(); }

    // State that one top-level parse() shares with the nodes below it.
    struct ParseState {
        bool depthLimitNoted = false;
    };

    // content.cpp: the header objects of one head, and the media type a
    // node without one has (RFC 2045 section 5.2).
    static void readHeaders(Content *q);
    // Lets go of the encapsulated message; a holder that keeps it alive
    // then owns a top-level message (its parent is cleared).
    void releaseEncapsulatedMessage();
    // Takes over the encapsulated message of @p from.
    void adoptEncapsulatedMessage(Content *q, ContentPrivate *from);

    // headreading.cpp: the head cut into header objects, with its defects.
    static void readHead(Content *q);

    // bodychecks.cpp: records the defects of the bytes of the body that
    // parse() read, the first time the body is decoded.
    static void checkBodyOnce(Content *q);

    // writingchecks.cpp, assemble() of the node and its members, the
    // members first: a leaf whose body its 7bit or 8bit encoding cannot
    // carry gets quoted-printable or base64; a multipart whose boundary
    // stands at a line start of its preamble or a member gets a fresh one.
    // @p dashLines gathers the lines of the written subtree that start
    // with "--" (without those two bytes), so that each level looks only
    // at them and not at every byte below it again.
    static void assembleTree(Content *q, QVector<QByteArray> &dashLines);
    static void chooseTransferEncoding(Content *q);
    static void chooseUnusedBoundary(Content *q, const QVector<QByteArray> &dashLines, int firstOfMembers);

    // bodyparser.cpp: the body stage of parse() (RFC 2046 section 5), of
    // the node at a known nesting depth and all nodes inside its body.
    static void parseBody(Content *q, int depth, ParseState &state);

    // bodycodec.cpp: transfer-decodes a text body in place; false for any
    // other body, which is left alone.
    static bool decodeBodyInPlace(Content *q);
    // Whether encodedBody() opens with the line feed of the multipart layout
    // ("\n--boundary") that stands for the empty line after the head.
    bool writtenBodyOpensWithLineFeed(const Content *q) const;
};

} // namespace Ostrel

#endif
