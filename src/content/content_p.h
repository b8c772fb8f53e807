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

#include "foundation/byteslice_p.h"
#include "content/headerlist_p.h"
#include "headers/mediakind_p.h"

namespace Ostrel {

class BoundaryCheck;

// How deep multipart and message/rfc822 bodies are taken apart, as GMime
// and MimeKit do. A body below this depth stays unparsed (its bytes are
// kept and written back as read), so that a crafted message cannot exhaust
// the stack. The delimiters of all levels are found in one pass, so the
// depth does not multiply the cost of a message.
constexpr int MaximumNestingDepth = 1024;

class ContentPrivate
{
public:
    ContentPrivate()
        : frozen(false)
        , emptyPreambleLine(false)
        , bodyCheckPending(false)
        , isRead(false)
        , readPending(false)
        , headersChanged(false)
        , bodyChanged(false)
        , membersChanged(false)
        , layoutChanged(false)
        , unchanged(false)
        , headAsRead(false)
        , bodyAsRead(false)
        , delimitersAsRead(false)
        , writesMimeHeaders(false)
        , planned(false)
        , headDefectsPending(false)
        , readAtTop(false)
        , readMedia(Headers::MediaKind::Unknown)
        , hasMemberCategory(false)
        , memberCategory(0)
        , inNodeBlock(false)
    {
    }

    // What few nodes have, kept apart so that the many small leaves of a
    // large message do not pay for it.
    struct Extras {
        // The text around the members of a multipart body (RFC 2046
        // section 5.1.1).
        ByteSlice preamble;
        ByteSlice epilogue;
        // The lines of the head after its last field that are no field
        // (they have no colon), written back after the fields.
        ByteSlice headLinesAfter;
        bool headLinesFirst = false; // the head had no field: they go first
        // The bytes that setContent() gave a node read before, for the next
        // parse(): until then its headers are read from the bytes before.
        QByteArray pendingEntity;
        int pendingHeadSize = 0;
        int pendingBodyStart = 0;
        bool hasPendingEntity = false;
        QSharedPointer<Message> encapsulatedMessage;
        // The encapsulated message was read from the node's body decoded
        // (base64 or quoted-printable): bytes of its own that stand for
        // the body as read.
        QByteArray decodedMessageBytes;
        // What was found wrong while reading: a sound node has none, and
        // so needs no extras for them.
        QVector<Defect> defects;
    };

    // The head and the body, as slices of the bytes they were read from
    // (which every node of a parsed message shares) or as arrays of their
    // own once set.
    ByteSlice head;
    ByteSlice body;
    Content *q_ptr = nullptr; // the node this is the private data of
    Content *parent = nullptr;
    QVector<Content *> children;
    // The headers in order: reading a head only cuts it into fields, and
    // a header object is made of a field when it is asked for (headerAt()).
    HeaderList headers;
    std::unique_ptr<Extras> extras;
    bool frozen : 1;
    // A multipart body read with an empty line and no preamble text before
    // its first delimiter line; see writtenBodyOpensWithLineFeed().
    bool emptyPreambleLine : 1;
    // The body that parse() read has not had its bytes checked yet.
    bool bodyCheckPending : 1;

    // The entity as it was read (head, empty line, body), a slice of the
    // bytes of the message, from which what nobody changed is written.
    // isRead also holds for an entity of no bytes (an empty part).
    ByteSlice read;
    int readAt = 0; // where the entity starts in the buffer, also when it is empty
    int readHeadSize = 0;
    int readBodyStart = 0;
    bool isRead : 1;
    bool readPending : 1; // set by setContent(), taken up by parse()

    // What the program changed since the node was read or made; what
    // reading itself does to a node (ReadingScope) changes none of them.
    bool headersChanged : 1; // a header added, removed or moved, or the head set
    bool bodyChanged : 1;    // the body set, or its encoding changed
    bool membersChanged : 1; // a member added, removed or replaced
    bool layoutChanged : 1;  // the preamble or the epilogue set

    // The plan of the last write, made for the whole tree before it is
    // written (planWrite()): what of this node goes out as it was read.
    bool unchanged : 1;        // neither the node nor anything below it changed
    bool headAsRead : 1;       // the head is written as read
    bool bodyAsRead : 1;       // the body, and all below it, as read
    bool delimitersAsRead : 1; // the lines around the members as read, the members by their own plans
    bool writesMimeHeaders : 1; // a MIME header in this tree is written by the rules
    bool planned : 1;          // the plan holds for the write going on

    bool headDefectsPending : 1; // the defects of the head read are found when asked for
    bool readAtTop : 1;          // the node had no parent when its head was read
    // While reading: the kind of media type of a Content-Type field that
    // no header was made of (Unknown once there is one), and the category
    // that the header gets when it is made (see readHeaders()).
    Headers::MediaKind readMedia : 3;
    bool hasMemberCategory : 1;
    unsigned memberCategory : 2;
    bool inNodeBlock : 1; // in the block of its node (Content::operator new)

    ByteSlice readHead() const { return read.mid(0, readHeadSize); }
    ByteSlice readSeparator() const { return read.mid(readHeadSize, readBodyStart - readHeadSize); }
    ByteSlice readBody() const { return read.mid(readBodyStart, read.size() - readBodyStart); }
    // Marks a change of the program's; nothing while a message is read.
    static bool isProgramChange();
    // Records the node's bytes as read: @p entity, of which the head is
    // the first @p headSize bytes and the body starts at @p bodyStart.
    void setRead(const ByteSlice &entity, int headSize, int bodyStart, int at = -1);
    void forgetRead();
    // Forgets the bytes that setContent() left for parse().
    void dropPendingEntity();
    void noteHeadersChanged() { headersChanged = headersChanged || isProgramChange(); }

    // The header at @p i, made of its field when it has no object yet.
    Headers::Base *headerAt(int i);
    // Every header made, before the list is changed or handed out whole.
    void makeAllHeaders();
    // The next header at or after @p from named @p type (ignoring case),
    // made on demand, its index left in @p from; null when there is none.
    Headers::Base *nextHeaderNamed(const char *type, int &from);
    // Whether the header at @p i is a MIME header that was read, without making it.
    bool isReadMimeHeaderAt(int i) const;
    // The index of the first header at or after @p from named @p type,
    // made or not, or -1.
    int indexOfHeaderNamed(const char *type, int from = 0) const;
    // Sets the category of the node's Content-Type, now or when it is made.
    void setMemberCategory(Content *q, Headers::contentCategory category);
    void noteMembersChanged() { membersChanged = membersChanged || isProgramChange(); }
    // parse(): the node's own bytes as read, from setContent() or from the
    // head and the body it was given.
    void recordEntityAsRead();

    // The private data of @p q, in the room that Content::operator new
    // left beside it when there is some.
    static ContentPrivate *make(Content *q);
    // Destroys @p d, which make() made for its node.
    static void destroy(ContentPrivate *d);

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
    // The defects, those of the head read found first when they still are
    // to be found (headreading.cpp).
    QVector<Defect> defectList(const Content *q) const;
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
    // declaredcharset.cpp: the charset the message of @p q declares for
    // its text, in which raw 8-bit header bytes that are no UTF-8 are read;
    // @p beforeBody while q's body is not read yet.
    static QByteArray declaredTextCharset(Content *q, bool beforeBody);
    // The same as finders of a HeaderCharsetScope, for a node (a Content)
    // of the tree as read, or one whose head is read before its body.
    static QByteArray declaredCharsetOfTree(const void *node);
    static QByteArray declaredCharsetBeforeBody(const void *node);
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

    // writeplan.cpp: decides for @p q and every node below it what is
    // written as it was read; see the plan fields above.
    static void planWrite(Content *root);
    static void planNode(Content *q);
    // Whether the header @p h of a node goes out as read, by the rules or
    // not at all, given whether the node's body is written as read.
    enum class HeaderOutput { AsRead, ByRules, Nothing };
    static HeaderOutput headerOutput(const Headers::Base *h, bool bodyAsRead);
    // Every header and node of the tree at @p q is written by the rules.
    static void normalizeTree(Content *root);

    // writingchecks.cpp, assemble() of the node and its members, the
    // members first: a leaf whose body the program set and whose 7bit or
    // 8bit encoding cannot carry it gets quoted-printable or base64; heads
    // that changed are written anew; @p check gathers what is written anew
    // so that each multipart gets a boundary that nothing inside it holds.
    // Returns the node's number in @p check.
    static int assembleTree(Content *root, BoundaryCheck &check);
    // The numbers of the boundary check that a node and what it holds were
    // given while assembleTree() walked down.
    struct AssemblyNumbers {
        int own = -1;
        int inside = -1;
        QVector<int> members;
        int message = -1;
    };
    static int finishAssembly(Content *q, BoundaryCheck &check, const AssemblyNumbers &numbers);
    static bool chooseTransferEncoding(Content *q);
    // Plans the node again and writes its head anew when it is not written as read.
    static void reassembleHead(Content *q);
    // The headers a message has: Date and From (written once set), Lines
    // for an article, and "MIME-Version: 1.0" for a message that is new or
    // whose MIME headers are written anew, when it has none (RFC 2045
    // section 4); true when MIME-Version was added.
    static bool addMessageHeaders(Content *q);
    // Whether @p member was read inside the body of @p parent.
    static bool liesInReadBody(const ContentPrivate *parent, const ContentPrivate *member);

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
