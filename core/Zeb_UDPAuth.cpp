#include "core/Zeb_UDPAuth.h"

#include "core/Zeb_UDPDatagram.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

namespace {

const QByteArray kSealPrefix = QByteArrayLiteral("HMAC:");
constexpr qsizetype kMacHexLength = 64;

QByteArray macHex(const QByteArray &text, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// Compares without stopping at the first difference, so that the time taken
// tells nothing about how much of a forged seal was right.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

QByteArray SealDatagram(const QString &text, const QByteArray &key)
{
    const QByteArray bytes = text.toUtf8();
    if (key.isEmpty())
        return bytes;
    return kSealPrefix + macHex(bytes, key) + '|' + bytes;
}

TOpenedDatagram OpenDatagram(const QByteArray &bytes, const QByteArray &key)
{
    if (!bytes.startsWith(kSealPrefix))
        return {TDatagramTrust::Plain, QString::fromUtf8(bytes)};
    const qsizetype textStart = kSealPrefix.size() + kMacHexLength + 1;
    if (key.isEmpty() || bytes.size() < textStart || bytes.at(textStart - 1) != '|')
        return {};
    const QByteArray seal = bytes.mid(kSealPrefix.size(), kMacHexLength);
    const QByteArray text = bytes.mid(textStart);
    if (!sameBytes(seal, macHex(text, key)))
        return {};
    return {TDatagramTrust::Authentic, QString::fromUtf8(text)};
}

bool TypeNeedsKey(int type)
{
    return type == UDP_SUBSCRIBE_TRACE || type == UDP_UNSUBSCRIBE_TRACE || type == UDP_SET_TRACELEVEL ||
           type == UDP_REMOTE_COMMAND;
}

bool DatagramAccepted(TDatagramTrust trust, bool haveKey, int type)
{
    if (haveKey)
        return trust == TDatagramTrust::Authentic;
    return trust == TDatagramTrust::Plain && !TypeNeedsKey(type);
}
