/*
 * Seals outgoing text with an HMAC-SHA256 over a header of epoch, counter, send time and receiver,
 * followed by the text, and opens received bytes as plain, authentic or the default result.
 * DatagramAccepted then decides by trust and type. TReplayGuard refuses wrong receivers, stale
 * send times and counters that do not rise per sender and epoch, and TDropLog limits how often
 * dropped datagrams are logged. The layout is "HMAC2:", 64 hex digits, "|", then
 * epoch|counter|sentAt|receiver|text.
 */
#include "core/Zeb_UDPAuth.h"

#include "core/Zeb_UDPDatagram.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QList>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const QByteArray kSealPrefix = QByteArrayLiteral("HMAC2:");
constexpr qsizetype kMacHexLength = 64;
constexpr qsizetype kEpochHexLength = 16;
const QString kOtherAddresses = QStringLiteral("other addresses");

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

// The epoch is written in lowercase hex, zero-padded to 16 digits: epoch 255 gives
// "00000000000000ff".
QByteArray epochHex(quint64 epoch)
{
    return QByteArray::number(epoch, 16).rightJustified(kEpochHexLength, '0');
}

bool allOf(const QByteArray &bytes, const char *allowed)
{
    return !bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [allowed](char c) {
        // Empty fields fail. The NUL check is needed because strchr finds the terminator of
        // allowed when it is asked for NUL.
        return c != '\0' && std::strchr(allowed, c) != nullptr;
    });
}

// The seal's fields in front of the text; nothing when one of them is not
// written the one way SealDatagram writes it.
std::optional<TSeal> sealFields(const QByteArray &sealed, qsizetype *textStart)
{
    QList<QByteArray> fields;
    qsizetype start = 0;
    // Only the first four "|" characters end fields; the text after them may itself contain "|".
    for (int i = 0; i < 4; ++i) {
        const qsizetype end = sealed.indexOf('|', start);
        if (end < 0)
            return std::nullopt;
        fields << sealed.mid(start, end - start);
        start = end + 1;
    }
    const char *digits = "0123456789";
    if (fields.at(0).size() != kEpochHexLength || !allOf(fields.at(0), "0123456789abcdef") ||
        !allOf(fields.at(1), digits) || !allOf(fields.at(2), digits))
        return std::nullopt;
    bool epochOk = false;
    bool counterOk = false;
    bool sentOk = false;
    TSeal seal;
    // A counter or time too large for 64 bits fails its ok flag. sentAt accepts no sign, so it is
    // never negative.
    seal.epoch = fields.at(0).toULongLong(&epochOk, 16);
    seal.counter = fields.at(1).toULongLong(&counterOk, 10);
    seal.sentAt = fields.at(2).toLongLong(&sentOk, 10);
    seal.receiver = QString::fromUtf8(fields.at(3));
    if (!epochOk || !counterOk || !sentOk)
        return std::nullopt;
    *textStart = start;
    return seal;
}

} // namespace

QByteArray SealDatagram(const QString &text, const TSeal &seal, const QByteArray &key)
{
    const QByteArray bytes = text.toUtf8();
    // With no key the bytes go out plain, and OpenDatagram reports them as Plain.
    if (key.isEmpty())
        return bytes;
    const QByteArray sealed = epochHex(seal.epoch) + '|' + QByteArray::number(seal.counter) + '|' +
                              QByteArray::number(seal.sentAt) + '|' + seal.receiver.toUtf8() + '|' + bytes;
    return kSealPrefix + macHex(sealed, key) + '|' + sealed;
}

TOpenedDatagram OpenDatagram(const QByteArray &bytes, const QByteArray &key)
{
    if (!bytes.startsWith(kSealPrefix))
        return {TDatagramTrust::Plain, QString::fromUtf8(bytes), {}};
    // 6 prefix bytes, 64 hex digits and the "|" mean the sealed part starts at byte 71.
    const qsizetype sealedStart = kSealPrefix.size() + kMacHexLength + 1;
    // A sealed datagram received without a key gives the default result rather than Plain.
    if (key.isEmpty() || bytes.size() < sealedStart || bytes.at(sealedStart - 1) != '|')
        return {};
    const QByteArray mac = bytes.mid(kSealPrefix.size(), kMacHexLength);
    const QByteArray sealed = bytes.mid(sealedStart);
    if (!sameBytes(mac, macHex(sealed, key)))
        return {};
    qsizetype textStart = 0;
    const std::optional<TSeal> seal = sealFields(sealed, &textStart);
    if (!seal)
        return {};
    return {TDatagramTrust::Authentic, QString::fromUtf8(sealed.mid(textStart)), *seal};
}

bool TypeNeedsKey(int type)
{
    return type == UDP_SUBSCRIBE_TRACE || type == UDP_UNSUBSCRIBE_TRACE || type == UDP_SET_TRACELEVEL ||
           type == UDP_REMOTE_COMMAND;
}

bool DatagramAccepted(TDatagramTrust trust, bool haveKey, int type)
{
    // With a key, only authentic datagrams pass and plain ones of every type are refused. Without
    // a key, only plain datagrams of types outside TypeNeedsKey pass.
    if (haveKey)
        return trust == TDatagramTrust::Authentic;
    return trust == TDatagramTrust::Plain && !TypeNeedsKey(type);
}

// ---------------------------------------------------------------- sender

TDatagramSealer::TDatagramSealer(const QByteArray &key) : key_(key), epoch_(QRandomGenerator::system()->generate64())
{
}

QByteArray TDatagramSealer::Seal(const QString &text, const QString &receiver)
{
    // The counter rises before use and the epoch is random per sealer, so a new sealer starts a
    // fresh counter sequence under another epoch.
    return SealDatagram(text, TSeal{epoch_, ++counter_, QDateTime::currentMSecsSinceEpoch(), receiver}, key_);
}

// ---------------------------------------------------------------- receiver

TReplayGuard::TReplayGuard(qint64 windowMilliseconds) : window_(windowMilliseconds)
{
}

QString TReplayGuard::Admit(const QString &sender, const TSeal &seal, const QString &self, qint64 now)
{
    // An empty result admits the datagram, and any other text names the reason. The receiver is
    // checked first, then the age, then the counter.
    if (seal.receiver != self)
        return QStringLiteral("for another receiver (%1)").arg(seal.receiver);
    const qint64 age = now - seal.sentAt;
    // With a 30000 ms window, a datagram sent 35000 ms before now yields "sent 35.0 s before its
    // receipt, outside the window of 30 s".
    if (std::abs(age) > window_)
        return QStringLiteral("sent %1 s %2 its receipt, outside the window of %3 s")
            .arg(QString::number(std::abs(age) / 1000.0, 'f', 1),
                 age > 0 ? QStringLiteral("before") : QStringLiteral("after"))
            .arg(window_ / 1000);
    forgetOld(now);
    // The key includes the epoch, so counters of a new epoch from the same sender are checked
    // separately from the old ones.
    const QString key =
        sender + QLatin1Char('|') + QString::fromLatin1(epochHex(seal.epoch)) + QLatin1Char('|') + seal.receiver;
    const auto known = last_.find(key);
    if (known != last_.end() && seal.counter <= known->counter)
        return QStringLiteral("counter %1 of %2 repeats or goes back (last %3)")
            .arg(QString::number(seal.counter), sender, QString::number(known->counter));
    last_.insert(key, Last{seal.counter, now});
    return QString();
}

// A datagram accepted at `seenAt` was sent at most one window before; once two
// windows have passed, any copy of it is too old anyway, so its counter need
// not be remembered any longer.
void TReplayGuard::forgetOld(qint64 now)
{
    if (now - forgottenAt_ < window_)
        return;
    forgottenAt_ = now;
    for (auto it = last_.begin(); it != last_.end();) {
        if (now - it->seenAt > 2 * window_)
            it = last_.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------- drop log

TDropLog::TDropLog(qint64 intervalMilliseconds, int maxAddresses)
    : interval_(intervalMilliseconds), maxAddresses_(maxAddresses)
{
}

QString TDropLog::Drop(const QString &address, const QString &line, qint64 now)
{
    QString key = address;
    // A new address goes to the shared bucket once the real addresses reach maxAddresses, and the
    // bucket itself is not counted. With a limit of 2 and entries A and B, a third address C is
    // counted under the bucket.
    if (!senders_.contains(key) && senders_.size() - senders_.contains(kOtherAddresses) >= maxAddresses_)
        key = kOtherAddresses;
    const auto known = senders_.find(key);
    // An interval whose count is still to be written goes on counting: the
    // count is written first.
    if (known != senders_.end() && (now - known->since < interval_ || known->counted > 0)) {
        ++known->counted;
        known->lastLine = line;
        return QString();
    }
    senders_.insert(key, Sender{now, 0, QString()});
    return line;
}

QStringList TDropLog::Flush(qint64 now)
{
    QStringList lines;
    for (auto it = senders_.begin(); it != senders_.end();) {
        // Intervals still running are kept, and ended ones without drops are removed. Ended ones
        // with drops each yield one summary line, such as "3 further datagrams from A dropped; the
        // last: ...", and restart at zero.
        if (now - it->since < interval_) {
            ++it;
            continue;
        }
        if (it->counted == 0) {
            it = senders_.erase(it);
            continue;
        }
        lines << QStringLiteral("%1 further datagrams from %2 dropped; the last: %3")
                     .arg(it->counted)
                     .arg(it.key(), it->lastLine);
        *it = Sender{now, 0, QString()};
        ++it;
    }
    return lines;
}

qint64 TDropLog::NextFlushAt() const
{
    // Returns the earliest end of an interval, or -1 when no sender is tracked.
    qint64 next = -1;
    for (const Sender &sender : senders_) {
        if (next < 0 || sender.since + interval_ < next)
            next = sender.since + interval_;
    }
    return next;
}
