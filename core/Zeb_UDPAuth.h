#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// Authentication of station datagrams with the station network's shared key.
// Anyone on the network can send a datagram to the station ports, and some
// message types run commands or change this station's state, so a datagram
// counts only when it carries an HMAC-SHA256 made with the key. The seal binds
// the text to the receiver it was meant for, the time it was sent and the
// sender's running count, so that a captured datagram can neither be sent
// again nor sent to another station:
//   "HMAC2:" + 64 lower-case hexadecimal digits + "|" + sealed part
//   sealed part = epoch | counter | sent | receiver | text
// epoch: 16 lower-case hexadecimal digits, drawn anew at every start of the
// sender; counter: decimal, counts the sender's datagrams of the epoch from 1;
// sent: the sender's clock in milliseconds since 1970-01-01 UTC, decimal;
// receiver: the receiver's AppIdentKey, "<ALL>" for a broadcast; text: the
// station message (UTF-8), whose first field names the sender. The HMAC is
// taken over the sealed part's bytes.
// Without a key datagrams go out as plain text, and only the message types that
// neither run anything nor reveal anything are accepted (TypeNeedsKey).

// What the seal binds to the text besides the key.
struct TSeal {
    quint64 epoch = 0;
    quint64 counter = 0;
    qint64 sentAt = 0; // milliseconds since 1970-01-01 UTC
    QString receiver;
};

// The sealed datagram; plain UTF-8 text when `key` is empty.
QByteArray SealDatagram(const QString &text, const TSeal &seal, const QByteArray &key);

enum class TDatagramTrust {
    Authentic, // sealed with this key
    Plain,     // no seal at all
    Rejected,  // a seal that does not fit the text, a malformed seal, or a seal without a key to check it
};

struct TOpenedDatagram {
    TDatagramTrust trust = TDatagramTrust::Rejected;
    QString text; // empty when rejected
    TSeal seal;   // authentic datagrams only
};

// Checks the seal; whether the datagram is fresh is the receiver's guard's matter.
TOpenedDatagram OpenDatagram(const QByteArray &bytes, const QByteArray &key);

// True for the types a station accepts only from a sender holding the key:
// trace subscription (reveals this station's trace output), trace level
// changes and remote commands.
bool TypeNeedsKey(int type);

// Whether a received datagram of `type` counts, given how it was sealed and
// whether this station has a key. With a key only authentic datagrams count;
// without one only plain datagrams of types that need no key.
bool DatagramAccepted(TDatagramTrust trust, bool haveKey, int type);

// The sending side of one instance: a new epoch per instance, the counter
// running over all its datagrams.
class TDatagramSealer {
public:
    explicit TDatagramSealer(const QByteArray &key);

    QByteArray Seal(const QString &text, const QString &receiver);
    quint64 Epoch() const { return epoch_; }

private:
    QByteArray key_;
    quint64 epoch_;
    quint64 counter_ = 0;
};

// The receiving side: lets an authentic datagram through only once, only within
// `windowMilliseconds` of its sending (either way: the stations' clocks differ a
// little) and only at the receiver it names.
class TReplayGuard {
public:
    explicit TReplayGuard(qint64 windowMilliseconds);

    // Empty when the datagram may be processed (its counter is then remembered);
    // otherwise why it is dropped. `self` is the receiver the datagram must name:
    // this instance's AppIdentKey, or "<ALL>" on the broadcast port. `sender` is
    // the sender's AppIdentKey; `now` this station's clock like TSeal::sentAt.
    QString Admit(const QString &sender, const TSeal &seal, const QString &self, qint64 now);

    // Senders and epochs whose counters are remembered.
    qsizetype Remembered() const { return last_.size(); }

private:
    struct Last {
        quint64 counter = 0;
        qint64 seenAt = 0;
    };
    void forgetOld(qint64 now);

    qint64 window_;
    qint64 forgottenAt_ = 0;
    // Per sender, epoch and receiver: broadcasts and point-to-point datagrams
    // arrive on two sockets that are read in either order, so each keeps its own count.
    QHash<QString, Last> last_;
};

// Writes the lines of dropped datagrams at most once per sender address and
// interval: the first drop of a sender is written at once, later ones are only
// counted, and the count is written when the interval is over. So a flood of
// junk cannot fill the log. A limited number of addresses is kept apart; the
// drops of any further ones are counted together.
class TDropLog {
public:
    explicit TDropLog(qint64 intervalMilliseconds, int maxAddresses = 64);

    // The line to write for this drop now, or empty when only counted.
    QString Drop(const QString &address, const QString &line, qint64 now);
    // The count lines of the senders whose interval is over at `now`.
    QStringList Flush(qint64 now);
    // When Flush has something to do next; -1 when no sender is kept.
    qint64 NextFlushAt() const;

private:
    struct Sender {
        qint64 since = 0; // start of the interval
        int counted = 0;  // drops not written yet
        QString lastLine;
    };

    qint64 interval_;
    int maxAddresses_;
    QHash<QString, Sender> senders_;
};
