/*
 * Picks parts out of a parsed message and gives their bytes or size. selectPart() resolves a path
 * with findPart() and turns a failed lookup into a reported error and an exit status. The two body
 * pickers go from the most specific choice to the more general, and the HTML one ends in the plain
 * text one.
 */
#include "partselection.h"

#include "commandline.h"
#include "inputfile.h"
#include "partinfo.h"
#include "partwalk.h"

#include <ostrel/content.h>
#include <ostrel/headers.h>
#include <ostrel/util.h>

namespace OstrelTool {

namespace {

bool isTextNode(Ostrel::Content *node)
{
    const Ostrel::Headers::ContentType *type = node->contentType(false);
    // A node without Content-Type counts as text, while isHtmlNode() does not take it for HTML.
    return !type || type->isText();
}

bool isHtmlNode(Ostrel::Content *node)
{
    const Ostrel::Headers::ContentType *type = node->contentType(false);
    return type && type->isHTMLText();
}

// The first HTML part outside attachments, depth first (multipart/related and the like included).
Ostrel::Content *firstInlineHtml(Ostrel::Content *root)
{
    // Used as a stack in place of recursion, so deep nesting does not use up the call stack.
    QVector<Ostrel::Content *> pending{root};
    while (!pending.isEmpty()) {
        Ostrel::Content *node = pending.takeLast();
        // Skipping a node also skips everything below it, as its children are not pushed. The root
        // is exempt, so a message that itself counts as an attachment is still searched.
        if (node != root && Ostrel::isAttachment(node)) {
            continue;
        }
        if (isHtmlNode(node)) {
            return node;
        }
        const QVector<Ostrel::Content *> children = node->contents();
        // Pushed last to first because takeLast() takes from the end: children A, B go in as B, A,
        // and A with all below it is searched before B.
        for (int i = children.size() - 1; i >= 0; --i) {
            pending.append(children.at(i));
        }
    }
    return nullptr;
}

} // namespace

int selectPart(const CommandLine &commandLine, Ostrel::Content *root, const InputMessage &input, const QString &path,
               Ostrel::Content *&node)
{
    switch (findPart(root, path, node)) {
    case PathLookup::Found:
        return -1;
    case PathLookup::Invalid:
        return usageError(commandLine.command(), QStringLiteral("invalid part path '%1'").arg(path));
    case PathLookup::Missing:
        break;
    }
    reportError(QStringLiteral("no part %1 in %2").arg(path, describeInput(input.name)));
    return ExitNotFound;
}

Ostrel::Content *plainTextPart(Ostrel::Message *message)
{
    if (Ostrel::Content *plain = message->mainBodyPart(QByteArrayLiteral("text/plain"))) {
        return plain;
    }
    // Asked without a type, the library may give a main part that is not text, hence the check
    // before it is used.
    Ostrel::Content *main = message->mainBodyPart();
    if (main && isTextNode(main)) {
        return main;
    }
    return message->textContent();
}

Ostrel::Content *htmlTextPart(Ostrel::Message *message)
{
    if (Ostrel::Content *html = message->mainBodyPart(QByteArrayLiteral("text/html"))) {
        return html;
    }
    // The library named no HTML main body, so the whole tree is searched before settling for plain
    // text.
    if (Ostrel::Content *html = firstInlineHtml(message)) {
        return html;
    }
    return plainTextPart(message);
}

QVector<Ostrel::Content *> attachmentParts(Ostrel::Message *message)
{
    // The library's rule, which tree, json and scan show too.
    return message->attachments();
}

QByteArray partBytes(Ostrel::Content *node)
{
    // A message/rfc822 part gives the message in it, whatever encoding carried it.
    if (!isContainer(node) || (node->bodyIsMessage() && !asMessage(node))) {
        return node->decodedContent();
    }
    // A message with its head; a multipart or message/rfc822 part as its body stands.
    return asMessage(node) ? node->encodedContent() : node->encodedBody();
}

qint64 partSize(Ostrel::Content *node)
{
    // A container's bytes are built just to be counted, so this costs as much as partBytes(). A
    // leaf is measured by decodedSize() without that.
    return isContainer(node) ? partBytes(node).size() : node->decodedSize();
}

} // namespace OstrelTool
