// Which nodes are signed or encrypted layers, and of which protocol.
#ifndef OSTREL_CRYPTO_LAYERSHAPE_P_H
#define OSTREL_CRYPTO_LAYERSHAPE_P_H

#include <ostrel/crypto.h>

namespace Ostrel {
namespace Crypto {
namespace Internal {

struct LayerShape {
    enum Form {
        None, // not a layer
        MultipartSigned, // RFC 1847 section 2.1, RFC 3156 section 5, RFC 8551 section 3.5.3
        MultipartEncrypted, // RFC 1847 section 2.2, RFC 3156 section 4
        Pkcs7Mime, // RFC 8551 section 3.2: enveloped-data or signed-data, told apart by smime-type or the data
    };
    Form form = None;
    Protocol protocol = Protocol::OpenPGP;
    // False for a multipart/signed or multipart/encrypted of a protocol not handled.
    bool supported = true;

    bool isLayer() const { return form != None; }
};

LayerShape layerShapeOf(Content *node);

} // namespace Internal
} // namespace Crypto
} // namespace Ostrel

#endif
