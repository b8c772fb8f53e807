/*
 * Answers questions about a checked message from the layers that make() stores beside it. The
 * signatures are gathered from the layers anew on each call, and the verdicts on verification and
 * encryption are worked out from the same list, so nothing derived is stored. The unwrapped bytes
 * and the readable text are built by helpers, and are empty without a message.
 */
#include <ostrel/crypto.h>

#include <ostrel/content.h>

#include "crypto/report_p.h"

#include <algorithm>

namespace Ostrel {
namespace Crypto {

Report ReportPrivate::make(Message *message, const QVector<Layer> &layers)
{
    Report report;
    // Only the pointer is kept, so the message has to outlive every use of the report that reaches
    // it.
    report.d->message = message;
    report.d->layers = layers;
    return report;
}

const Layer *ReportPrivate::unwrappingLayer(const Content *node) const
{
    // The first match wins. The result points into the list and holds only while the list is
    // unchanged.
    for (const Layer &layer : layers) {
        if (layer.node() == node && layer.content()) {
            return &layer;
        }
    }
    return nullptr;
}

Report::Report()
    : d(new ReportPrivate)
{
}

Report::Report(const Report &other) = default;
Report &Report::operator=(const Report &other) = default;
Report::~Report() = default;

Message *Report::message() const
{
    return d->message;
}

QVector<Layer> Report::layers() const
{
    return d->layers;
}

QVector<Signature> Report::signatures() const
{
    QVector<Signature> all;
    for (const Layer &layer : qAsConst(d->layers)) {
        all += layer.signatures();
    }
    return all;
}

bool Report::isFullyVerified() const
{
    const QVector<Signature> all = signatures();
    for (const Layer &layer : qAsConst(d->layers)) {
        // A signed layer that could not be checked is no valid signature.
        if (layer.kind() == Layer::Signed && layer.outcome() != Layer::Done) {
            return false;
        }
    }
    // all_of() holds for an empty list, so a message without signatures needs the first test to
    // count as unverified.
    return !all.isEmpty() && std::all_of(all.cbegin(), all.cend(), [](const Signature &s) { return s.isValid(); });
}

bool Report::hasEncryption() const
{
    return std::any_of(d->layers.cbegin(), d->layers.cend(),
                       [](const Layer &layer) { return layer.kind() == Layer::Encrypted; });
}

bool Report::isDecryptedNode(const Content *node) const
{
    if (!node) {
        return false;
    }
    // Comparing topmost nodes finds a node at any depth of a layer's content.
    const Content *top = node->topLevel();
    for (const Layer &layer : qAsConst(d->layers)) {
        if (layer.content() && layer.content().data() == top) {
            // Inside decrypted content, or the unwrapped content of a
            // signed-data that lies inside decrypted content.
            return layer.kind() == Layer::Encrypted || layer.isInsideEncryption();
        }
    }
    return false;
}

QByteArray Report::unwrappedContent() const
{
    return d->message ? Internal::unwrappedTree(d->message, *d) : QByteArray();
}

QString Report::readableText() const
{
    return d->message ? Internal::labelledText(*d) : QString();
}

} // namespace Crypto
} // namespace Ostrel
