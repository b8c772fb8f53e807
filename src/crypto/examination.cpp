// The walk of Context::examine(): each signed or encrypted layer checked or
// opened, and the walk carried on into what it holds.
#include "crypto/examination_p.h"

#include <ostrel/content.h>

#include "crypto/opening_p.h"
#include "crypto/partpaths_p.h"
#include "crypto/report_p.h"

namespace Ostrel {
namespace Crypto {
namespace Internal {

namespace {

constexpr int LayerDepthLimit = 8;

// A node still to visit, with what holds it.
struct PendingNode {
    Content *node = nullptr;
    QString path; // in the unwrapped message, "" for the top
    int layersAbove = 0;
    bool insideEncryption = false;
    QVector<QByteArray> senders;
};

// A message (the top, one encapsulated, a decrypted entity) with a From
// of its own speaks for what it holds.
QVector<QByteArray> sendersOf(Content *node, const QVector<QByteArray> &outer)
{
    auto *message = dynamic_cast<Message *>(node);
    const QVector<QByteArray> own = message ? senderAddresses(message) : QVector<QByteArray>();
    return own.isEmpty() ? outer : own;
}

// A layer below LayerDepthLimit others is not opened: its kind is guessed
// from its shape alone.
LayerPrivate tooDeep(Content *node, const LayerShape &shape)
{
    LayerPrivate layer;
    layer.node = node;
    layer.kind = shape.form == LayerShape::MultipartSigned ? Layer::Signed : Layer::Encrypted;
    layer.protocol = shape.protocol;
    layer.outcome = Layer::TooDeep;
    layer.errorString =
        QStringLiteral("more than %1 signed and encrypted layers lie one inside another").arg(LayerDepthLimit);
    return layer;
}

class Examination
{
public:
    explicit Examination(const EngineSettings &settings)
        : m_settings(settings)
    {
    }

    // Depth first, each layer before what it holds; an explicit stack, so
    // that neither a deep tree nor many layers deepen the call stack.
    QVector<Layer> run(Message *message)
    {
        PendingNode top;
        top.node = message;
        m_pending.append(top);
        while (!m_pending.isEmpty()) {
            visit(m_pending.takeLast());
        }
        return m_layers;
    }

private:
    void visit(const PendingNode &pending)
    {
        PendingNode here = pending;
        here.senders = sendersOf(pending.node, pending.senders);
        const LayerShape shape = layerShapeOf(here.node);
        if (shape.isLayer()) {
            visitLayer(here, shape);
            return;
        }
        pushChildren(here, here.node->contents());
    }

    void visitLayer(const PendingNode &here, const LayerShape &shape)
    {
        LayerPrivate layer = here.layersAbove + 1 > LayerDepthLimit
            ? tooDeep(here.node, shape)
            : openLayer(here.node, shape, m_settings, here.senders);
        layer.index = ContentIndex(here.path);
        layer.depth = here.layersAbove + 1;
        layer.insideEncryption = here.insideEncryption;
        m_layers.append(LayerPrivate::make(layer));
        if (layer.outcome == Layer::TooDeep) {
            return;
        }
        PendingNode inner = here;
        inner.layersAbove = layer.depth;
        inner.insideEncryption = here.insideEncryption || layer.kind == Layer::Encrypted;
        if (layer.content) {
            inner.node = layer.content.data();
            m_pending.append(inner);
        } else if (shape.form == LayerShape::MultipartSigned) {
            // The signed content is the first member; the second is the signature.
            const QVector<Content *> members = here.node->contents();
            if (!members.isEmpty()) {
                pushChildren(inner, {members.first()});
            }
        }
    }

    void pushChildren(const PendingNode &parent, const QVector<Content *> &children)
    {
        // Pushed last to first, so that the first child is visited first.
        for (int i = children.size() - 1; i >= 0; --i) {
            PendingNode child = parent;
            child.node = children.at(i);
            child.path = childPath(parent.path, i + 1);
            m_pending.append(child);
        }
    }

    const EngineSettings &m_settings;
    QVector<PendingNode> m_pending;
    QVector<Layer> m_layers;
};

} // namespace

Report examineMessage(Message *message, const EngineSettings &settings)
{
    if (!message) {
        return Report();
    }
    Examination examination(settings);
    return ReportPrivate::make(message, examination.run(message));
}

QVector<QByteArray> sendersAbove(Content *node)
{
    for (Content *at = node; at; at = at->parent()) {
        if (auto *message = dynamic_cast<Message *>(at)) {
            const QVector<QByteArray> senders = senderAddresses(message);
            if (!senders.isEmpty() || !message->parent()) {
                return senders;
            }
        }
    }
    return QVector<QByteArray>();
}

} // namespace Internal

int maximumLayerDepth()
{
    return Internal::LayerDepthLimit;
}

} // namespace Crypto
} // namespace Ostrel
