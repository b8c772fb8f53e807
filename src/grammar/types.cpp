#include "grammar/types_p.h"

#include <QSharedData>

namespace Ostrel {
namespace Types {

class MailboxPrivate : public QSharedData
{
public:
    QString displayName;
    AddrSpec addrSpec;
};

QString AddrSpec::asString() const { return QString(); }
QString AddrSpec::asPrettyString() const { return QString(); }
bool AddrSpec::isEmpty() const { return local.isEmpty() && domain.isEmpty(); }

Mailbox::Mailbox() : d(new MailboxPrivate) {}
Mailbox::Mailbox(const Mailbox &other) = default;
Mailbox &Mailbox::operator=(const Mailbox &other) = default;
Mailbox::~Mailbox() = default;
QString Mailbox::name() const { return d->displayName; }
bool Mailbox::hasName() const { return !d->displayName.isEmpty(); }
void Mailbox::setName(const QString &name) { d->displayName = name; }
void Mailbox::setNameFrom7Bit(const QByteArray &, const QByteArray &) {}
AddrSpec Mailbox::addrSpec() const { return d->addrSpec; }
void Mailbox::setAddress(const AddrSpec &addr) { d->addrSpec = addr; }
void Mailbox::setAddress(const QByteArray &) {}
bool Mailbox::hasAddress() const { return !d->addrSpec.isEmpty(); }
QByteArray Mailbox::address() const { return QByteArray(); }
QString Mailbox::prettyAddress(Quoting) const { return QString(); }
QByteArray Mailbox::as7BitString(const QByteArray &) const { return QByteArray(); }
void Mailbox::from7BitString(const QByteArray &) {}
void Mailbox::fromUnicodeString(const QString &) {}
QVector<Mailbox> Mailbox::listFromUnicodeString(const QString &) { return {}; }
QVector<Mailbox> Mailbox::listFrom7BitString(const QByteArray &) { return {}; }
QString Mailbox::listToUnicodeString(const QVector<Mailbox> &) { return QString(); }

} // namespace Types

bool stringToMailbox(const QByteArray &, const QString &, Types::Mailbox &) { return false; }

} // namespace Ostrel
