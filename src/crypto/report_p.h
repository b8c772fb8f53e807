#ifndef OSTREL_CRYPTO_REPORT_P_H
#define OSTREL_CRYPTO_REPORT_P_H

#include <ostrel/crypto.h>

#include <QSharedData>

namespace Ostrel {
namespace Crypto {

class ReportPrivate : public QSharedData
{
public:
    Message *message = nullptr;
    QVector<Layer> layers;

    static Report make(Message *message, const QVector<Layer> &layers);
    // The layer of @p node whose content stands in for it (opened
    // encryption, or opaque signed data), or null.
    const Layer *unwrappingLayer(const Content *node) const;
};

namespace Internal {

// unwrapping.cpp: the tree of @p root written with its opened encrypted
// layers (and theirs) replaced by what they hold.
QByteArray unwrappedTree(Content *root, const ReportPrivate &report);

// labelledtext.cpp: Report::readableText().
QString labelledText(const ReportPrivate &report);

} // namespace Internal

} // namespace Crypto
} // namespace Ostrel

#endif
