// What of a tree goes out as it was read: a header, a head, a body or the
// lines around the members of a multipart that the program did not change
// are written as the bytes they were read from; what it changed, and what
// a change of it needs (the head of a node whose body it set, the
// delimiter lines of a multipart whose members it changed), by the
// writer's rules.
#include <ostrel/content.h>

#include "content/content_p.h"
#include "headers/base_p.h"

#include <vector>

namespace Ostrel {

namespace {

// Whether every member was read inside this node's body, in order, so that
// the bytes between them can be written as they were read.
bool membersLieInReadBody(const ContentPrivate *d)
{
    int from = d->readAt + d->readBodyStart;
    for (const Content *child : d->children) {
        const ContentPrivate *cd = ContentPrivate::get(child);
        if (!ContentPrivate::liesInReadBody(d, cd) || cd->readAt < from) {
            return false;
        }
        from = cd->readAt + cd->read.size();
    }
    return true;
}

} // namespace

bool ContentPrivate::liesInReadBody(const ContentPrivate *parent, const ContentPrivate *member)
{
    if (!parent->isRead || !member->isRead) {
        return false;
    }
    // An empty member has no buffer of its own to compare, only its place.
    if (!member->read.isEmpty() && member->read.buffer().constData() != parent->read.buffer().constData()) {
        return false;
    }
    const int bodyStart = parent->readAt + parent->readBodyStart;
    const int end = parent->readAt + parent->read.size();
    return member->readAt >= bodyStart && member->readAt + member->read.size() <= end;
}

ContentPrivate::HeaderOutput ContentPrivate::headerOutput(const Headers::Base *h, bool bodyAsRead)
{
    const Headers::BasePrivate *hd = Headers::BasePrivate::get(h);
    if (hd->changed) {
        return HeaderOutput::ByRules;
    }
    // A value that reading set (a media type it had to assume) stands
    // for the bytes read only beside the body they were read with.
    const bool readingStands = !hd->adjusted || bodyAsRead;
    if (hd->isRead()) {
        return readingStands ? HeaderOutput::AsRead : HeaderOutput::ByRules;
    }
    if (hd->implied) {
        return readingStands ? HeaderOutput::Nothing : HeaderOutput::ByRules;
    }
    return HeaderOutput::ByRules;
}

void ContentPrivate::planNode(Content *q)
{
    ContentPrivate *d = get(q);
    if (d->frozen) {
        // Written as read, whatever changed in it.
        d->unchanged = true;
        d->headAsRead = d->bodyAsRead = d->isRead;
        d->delimitersAsRead = false;
        d->writesMimeHeaders = false;
        return;
    }
    // A member is unchanged for this node when it is what was read here:
    // one read again from bytes of its own (setContent()) is new to it.
    const auto isAsReadHere = [d](const ContentPrivate *cd) {
        return cd->unchanged && (!cd->isRead || liesInReadBody(d, cd));
    };
    bool membersUnchanged = true;
    bool membersWriteMime = false;
    for (const Content *child : qAsConst(d->children)) {
        const ContentPrivate *cd = get(child);
        membersUnchanged = membersUnchanged && isAsReadHere(cd);
        membersWriteMime = membersWriteMime || cd->writesMimeHeaders;
    }
    if (const Message *message = d->encapsulatedMessage()) {
        const ContentPrivate *md = get(message);
        // A message read from the body decoded stands for that body as read.
        const bool decodedHere = md->isRead && !d->extras->decodedMessageBytes.isNull()
            && md->read.buffer().constData() == d->extras->decodedMessageBytes.constData();
        membersUnchanged = membersUnchanged && (decodedHere ? md->unchanged : isAsReadHere(md));
        membersWriteMime = membersWriteMime || md->writesMimeHeaders;
    }

    bool headersUnchanged = !d->headersChanged;
    bool typeChanged = false;
    for (int i = 0; i < d->headers.size(); ++i) {
        // A header never made was never changed.
        const Headers::Base *h = d->headers.made(i);
        if (h && Headers::BasePrivate::get(h)->changed) {
            headersUnchanged = false;
            typeChanged = typeChanged || h->is(Headers::ContentType::staticType());
        }
    }
    // The boundary of a multipart is in its type: a changed type writes
    // its members between new lines.
    const bool hasMembers = !d->children.isEmpty();
    const bool ownBodyUnchanged = !d->bodyChanged && !d->membersChanged && !d->layoutChanged
        && !(hasMembers && typeChanged);
    d->unchanged = headersUnchanged && ownBodyUnchanged && membersUnchanged;
    d->bodyAsRead = d->isRead && ownBodyUnchanged && membersUnchanged;
    d->delimitersAsRead = !d->bodyAsRead && d->isRead && hasMembers && !d->membersChanged && !d->layoutChanged
        && !typeChanged && membersLieInReadBody(d);

    // The members are written by their own plans only when the body is not
    // written as read.
    bool mime = !d->bodyAsRead && membersWriteMime;
    bool headAsRead = d->isRead && !d->headersChanged;
    for (int i = 0; i < d->headers.size(); ++i) {
        const Headers::Base *h = d->headers.made(i);
        if (!h) {
            continue; // written as read
        }
        const HeaderOutput output = headerOutput(h, d->bodyAsRead);
        if (output == HeaderOutput::ByRules) {
            headAsRead = false;
            mime = mime || (h->isMimeHeader() && !h->isEmpty());
        }
    }
    d->headAsRead = headAsRead;
    d->writesMimeHeaders = mime;
}

// The walks below keep their own stacks, as the writer does: a tree that a
// program built may be deeper than the call stack.

void ContentPrivate::planWrite(Content *root)
{
    // Members before the node that holds them, as the plan of a node looks
    // at what its members write; nothing below a frozen node.
    struct Step {
        Content *node;
        int next;
    };
    std::vector<Step> stack{Step{root, 0}};
    while (!stack.empty()) {
        Step &step = stack.back();
        const ContentPrivate *d = get(step.node);
        const int below = d->frozen ? 0 : d->children.size() + 1;
        if (step.next < below) {
            const int i = step.next++;
            Content *next = i < d->children.size() ? d->children.at(i) : d->encapsulatedMessage();
            if (next) {
                stack.push_back(Step{next, 0});
            }
            continue;
        }
        Content *node = step.node;
        stack.pop_back();
        planNode(node);
    }
}

void ContentPrivate::normalizeTree(Content *root)
{
    std::vector<Content *> pending{root};
    while (!pending.empty()) {
        Content *q = pending.back();
        pending.pop_back();
        ContentPrivate *d = get(q);
        d->makeAllHeaders();
        for (int i = 0; i < d->headers.size(); ++i) {
            Headers::BasePrivate::get(d->headers.made(i))->touch();
        }
        // Written as a node that a program built: nothing of it as read.
        d->forgetRead();
        d->headersChanged = true;
        d->bodyChanged = true;
        d->membersChanged = true;
        d->layoutChanged = true;
        if (Message *message = d->encapsulatedMessage()) {
            pending.push_back(message);
        }
        for (int i = d->children.size() - 1; i >= 0; --i) {
            pending.push_back(d->children.at(i));
        }
    }
}

} // namespace Ostrel
