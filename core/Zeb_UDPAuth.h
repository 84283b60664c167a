#pragma once

#include <QByteArray>
#include <QString>

// Authentication of station datagrams with the station network's shared key.
// Anyone on the network can send a datagram to the station ports, and some
// message types run commands or change this station's state, so a datagram
// counts only when it carries an HMAC-SHA256 over its text made with the key:
//   "HMAC:" + 64 lower-case hexadecimal digits + "|" + text (UTF-8)
// Without a key datagrams go out as plain text, and only the message types that
// neither run anything nor reveal anything are accepted (TypeNeedsKey).

// The sealed datagram; plain UTF-8 text when `key` is empty.
QByteArray SealDatagram(const QString &text, const QByteArray &key);

enum class TDatagramTrust {
    Authentic, // sealed with this key
    Plain,     // no seal at all
    Rejected,  // a seal that does not fit the text, a malformed seal, or a seal without a key to check it
};

struct TOpenedDatagram {
    TDatagramTrust trust = TDatagramTrust::Rejected;
    QString text; // empty when rejected
};

TOpenedDatagram OpenDatagram(const QByteArray &bytes, const QByteArray &key);

// True for the types a station accepts only from a sender holding the key:
// trace subscription (reveals this station's trace output), trace level
// changes and remote commands.
bool TypeNeedsKey(int type);

// Whether a received datagram of `type` counts, given how it was sealed and
// whether this station has a key. With a key only authentic datagrams count;
// without one only plain datagrams of types that need no key.
bool DatagramAccepted(TDatagramTrust trust, bool haveKey, int type);
