// Sealing station datagrams with the station network key, what a station
// accepts with and without a key, the guard against datagrams sent again, too
// late or to another station, and the log of dropped datagrams.
#include "core/Zeb_UDPAuth.h"
#include "core/Zeb_UDPDatagram.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>

namespace {

// All seal and open calls of these tests use this one key, so a macHex over the same bytes
// reproduces the seal the library computes.
const QByteArray kKey = QByteArrayLiteral("Teehaus-Netz-2024");
const QString kText = QStringLiteral("1:Kalvorix:4711:anna|MAIN|6|STATUS Grüße|aus Station 1");
const QString kReceiver = QStringLiteral("2:Kalvorix:4712:bert");
// The seal fields in order: epoch 0xab, counter 7, send time in milliseconds since the epoch, and
// receiver.
const TSeal kSeal{0xab, 7, 1700000000123, kReceiver};

QByteArray macHex(const QByteArray &sealed)
{
    // The MAC is HMAC-SHA256 over the sealed bytes, in lowercase hex, 64 characters long.
    return QMessageAuthenticationCode::hash(sealed, kKey, QCryptographicHash::Sha256).toHex();
}

} // namespace

TEST(UDPAuth, SealIsTheHmacOfEpochCounterTimeReceiverAndText)
{
    // The sealed part joins, with '|', the epoch as 16 hex digits (0xab becomes
    // "00000000000000ab"), the counter and time in decimal, the receiver, and the UTF-8 text.
    const QByteArray sealed =
        QByteArrayLiteral("00000000000000ab|7|1700000000123|2:Kalvorix:4712:bert|") + kText.toUtf8();
    // The datagram is "HMAC2:", then the hex MAC of the sealed part, then '|', then the sealed
    // part itself, so the seal fields are readable without the key but cannot be changed without
    // breaking the MAC.
    EXPECT_EQ(SealDatagram(kText, kSeal, kKey), QByteArrayLiteral("HMAC2:") + macHex(sealed) + '|' + sealed);
}

TEST(UDPAuth, SealedDatagramOpensWithTheSameKey)
{
    // Opening gives back every seal field as well as the text, and the replay guard uses those
    // fields to judge the datagram.
    const TOpenedDatagram opened = OpenDatagram(SealDatagram(kText, kSeal, kKey), kKey);
    EXPECT_EQ(opened.trust, TDatagramTrust::Authentic);
    EXPECT_EQ(opened.text, kText);
    EXPECT_EQ(opened.seal.epoch, kSeal.epoch);
    EXPECT_EQ(opened.seal.counter, kSeal.counter);
    EXPECT_EQ(opened.seal.sentAt, kSeal.sentAt);
    EXPECT_EQ(opened.seal.receiver, kReceiver);
}

TEST(UDPAuth, WithoutKeyTheTextGoesOutPlain)
{
    // An empty key means no seal at all: the text goes out as its UTF-8 bytes.
    EXPECT_EQ(SealDatagram(kText, kSeal, QByteArray()), kText.toUtf8());
    // A datagram without the "HMAC2:" prefix opens as Plain even when a key is given;
    // DatagramAccepted decides later whether plain text is taken.
    const TOpenedDatagram opened = OpenDatagram(kText.toUtf8(), kKey);
    EXPECT_EQ(opened.trust, TDatagramTrust::Plain);
    EXPECT_EQ(opened.text, kText);
}

TEST(UDPAuth, ForgedOrDamagedSealsAreRejected)
{
    const QByteArray sealed = SealDatagram(kText, kSeal, kKey);
    const auto changed = [&](const QByteArray &from, const QByteArray &to) {
        QByteArray bytes = sealed;
        return bytes.replace(from, to);
    };
    QByteArray changedMac = sealed;
    // Index 8 lies inside the 64-character MAC after the 6-character prefix. Swapping between 'a'
    // and 'b' keeps it a hex digit, so only the MAC value is wrong.
    changedMac[8] = changedMac.at(8) == 'a' ? 'b' : 'a';
    // Fields that the right key sealed but that are not written as a seal writes them.
    const auto sealedAs = [](const QByteArray &part) {
        // These datagrams carry a correct MAC over their bytes, so their rejection has to come
        // from reading the fields, not from the check of the MAC.
        return QByteArrayLiteral("HMAC2:") + macHex(part) + '|' + part;
    };

    // The cases take turns to change one signed field, damage the MAC or its framing, or seal
    // fields that do not read as a seal. Each case must be rejected.
    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"other key", SealDatagram(kText, kSeal, QByteArrayLiteral("geraten"))},
        {"text changed after sealing", changed("aus Station 1", "aus Station 9")},
        {"receiver changed", changed("|2:Kalvorix:4712:bert|", "|3:Kalvorix:4712:bert|")},
        {"counter changed", changed("|7|", "|8|")},
        {"time changed", changed("|1700000000123|", "|1700000099123|")},
        {"epoch changed", changed("00000000000000ab", "00000000000000ac")},
        {"seal changed", changedMac},
        {"seal cut short", sealed.left(40)},
        {"no separator after the seal", QByteArrayLiteral("HMAC2:") + QByteArray(64, 'a') + 'X' + kText.toUtf8()},
        {"empty seal", QByteArrayLiteral("HMAC2:|") + kText.toUtf8()},
        {"epoch not hexadecimal", sealedAs("00000000000000xy|7|1700000000123|r|" + kText.toUtf8())},
        {"epoch too short", sealedAs("ab|7|1700000000123|r|" + kText.toUtf8())},
        {"counter not a number", sealedAs("00000000000000ab|-7|1700000000123|r|" + kText.toUtf8())},
        {"time missing", sealedAs("00000000000000ab|7||r|" + kText.toUtf8())},
        {"no receiver field", sealedAs("00000000000000ab|7|1700000000123")},
    };
    for (const auto &[name, bytes] : cases) {
        const TOpenedDatagram opened = OpenDatagram(bytes, kKey);
        EXPECT_EQ(opened.trust, TDatagramTrust::Rejected) << name;
        // A rejected datagram gives no text at all, so nothing of its content can reach a handler.
        EXPECT_TRUE(opened.text.isEmpty()) << name;
    }
}

TEST(UDPAuth, SealCannotBeCheckedWithoutKey)
{
    // A sealed datagram opened without a key is Rejected, not Plain, so a station without a key
    // does not take sealed traffic as plain text.
    EXPECT_EQ(OpenDatagram(SealDatagram(kText, kSeal, kKey), QByteArray()).trust, TDatagramTrust::Rejected);
}

TEST(UDPAuth, SealerCountsFromOneInAnEpochOfItsOwn)
{
    TDatagramSealer first(kKey);
    TDatagramSealer restarted(kKey);
    // Two sealers made with the same key still get different epochs, which is how a receiver tells
    // a restarted sender from one that sends an old counter again.
    EXPECT_NE(first.Epoch(), restarted.Epoch());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const TOpenedDatagram one = OpenDatagram(first.Seal(kText, kReceiver), kKey);
    const TOpenedDatagram two = OpenDatagram(first.Seal(kText, kUDPAll), kKey);
    ASSERT_EQ(one.trust, TDatagramTrust::Authentic);
    ASSERT_EQ(two.trust, TDatagramTrust::Authentic);
    EXPECT_EQ(one.seal.epoch, first.Epoch());
    // The counter starts at 1 and goes up by one for each Seal call of the same sealer, whichever
    // receiver the datagram is for.
    EXPECT_EQ(one.seal.counter, 1u);
    EXPECT_EQ(two.seal.counter, 2u);
    EXPECT_EQ(one.seal.receiver, kReceiver);
    EXPECT_EQ(two.seal.receiver, kUDPAll);
    // The send time is taken from the clock when Seal is called, so it falls between the readings
    // taken before the first seal and after the second.
    EXPECT_GE(one.seal.sentAt, before);
    EXPECT_LE(two.seal.sentAt, QDateTime::currentMSecsSinceEpoch());
    // The restarted sealer counts from 1 again, in its own epoch.
    EXPECT_EQ(OpenDatagram(restarted.Seal(kText, kReceiver), kKey).seal.counter, 1u);
}

TEST(UDPAuth, TypesThatRunOrRevealSomethingNeedTheKey)
{
    // Types 0 to 11 are checked one by one. Only subscribing and unsubscribing the trace, setting
    // the trace level and remote commands need the key.
    for (int type = 0; type <= 11; ++type) {
        const bool expected = type == UDP_SUBSCRIBE_TRACE || type == UDP_UNSUBSCRIBE_TRACE ||
                              type == UDP_SET_TRACELEVEL || type == UDP_REMOTE_COMMAND;
        EXPECT_EQ(TypeNeedsKey(type), expected) << type;
    }
}

struct AcceptCase {
    TDatagramTrust trust;
    bool haveKey;
    int type;
    bool accepted;
};

class Acceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(Acceptance, FollowsKeyAndType)
{
    const AcceptCase &c = GetParam();
    EXPECT_EQ(DatagramAccepted(c.trust, c.haveKey, c.type), c.accepted)
        << static_cast<int>(c.trust) << " key=" << c.haveKey << " type=" << c.type;
}

// With a key only Authentic counts, even for keep-alive. Without a key, Plain datagrams pass only
// for types that do not need the key, and Rejected never passes.
INSTANTIATE_TEST_SUITE_P(Cases, Acceptance,
                         ::testing::Values(
                             // With a key only authentic datagrams count, whatever their type.
                             AcceptCase{TDatagramTrust::Authentic, true, UDP_REMOTE_COMMAND, true},
                             AcceptCase{TDatagramTrust::Authentic, true, UDP_KEEPALIVE, true},
                             AcceptCase{TDatagramTrust::Plain, true, UDP_KEEPALIVE, false},
                             AcceptCase{TDatagramTrust::Plain, true, UDP_REMOTE_COMMAND, false},
                             AcceptCase{TDatagramTrust::Rejected, true, UDP_KEEPALIVE, false},
                             // Without a key: plain connection and keep-alive traffic only.
                             AcceptCase{TDatagramTrust::Plain, false, UDP_CONNECT_REQUEST, true},
                             AcceptCase{TDatagramTrust::Plain, false, UDP_KEEPALIVE, true},
                             AcceptCase{TDatagramTrust::Plain, false, UDP_DISCONNECT, true},
                             AcceptCase{TDatagramTrust::Plain, false, UDP_REMOTE_COMMAND, false},
                             AcceptCase{TDatagramTrust::Plain, false, UDP_SUBSCRIBE_TRACE, false},
                             AcceptCase{TDatagramTrust::Plain, false, UDP_SET_TRACELEVEL, false},
                             AcceptCase{TDatagramTrust::Rejected, false, UDP_KEEPALIVE, false}));

// ---------------------------------------------------------------- replay guard

namespace {

constexpr qint64 kNow = 1700000000000;
// The guard's window in milliseconds: send times up to 30 s before or after the time of receipt
// are taken.
constexpr qint64 kWindow = 30000;
const QString kSelf = QStringLiteral("2:Kalvorix:200:bert");
const QString kSender = QStringLiteral("1:Kalvorix:100:anna");

// One datagram handed to the guard: who sent it, its seal, which receiver it
// reaches (the instance or the broadcast port) and whether it passes.
struct Arrival {
    QString sender;
    TSeal seal;
    QString self;
    bool passes;
    const char *refusal = ""; // a part of the reason when it does not pass
};

// Builds a datagram from the usual sender, sealed for and arriving at this instance, and sent at
// kNow, so only epoch and counter decide.
Arrival fresh(quint64 epoch, quint64 counter, bool passes, const char *refusal = "")
{
    return Arrival{kSender, TSeal{epoch, counter, kNow, kSelf}, kSelf, passes, refusal};
}

} // namespace

TEST(ReplayGuard, LetsEachDatagramPassOnceInItsWindowAtItsReceiver)
{
    // Builds a seal with epoch 1 and counter 1 whose send time lies offset milliseconds from the
    // time of receipt.
    const auto sentAt = [](qint64 offset) { return TSeal{1, 1, kNow + offset, kSelf}; };
    // The "too old" case is sent at kNow - 30001, 30001 ms before receipt, which is printed as
    // 30.0 s and lies outside the window. Exactly ±30000 still passes, so the bounds are
    // inclusive. Counters are kept per sender, per epoch and per receiver, so broadcasts and
    // point-to-point datagrams do not refuse each other. Once epoch 2 of a sender has been seen,
    // epoch 1 is refused.
    const std::vector<std::pair<const char *, std::vector<Arrival>>> cases = {
        {"fresh", {fresh(1, 1, true)}},
        {"sent again", {fresh(1, 5, true), fresh(1, 5, false, "counter 5 of 1:Kalvorix:100:anna repeats")}},
        {"counter gone back",
         {fresh(1, 5, true), fresh(1, 4, false, "counter 4 of 1:Kalvorix:100:anna repeats or goes back (last 5)")}},
        {"gaps are fine", {fresh(1, 2, true), fresh(1, 9, true), fresh(1, 10, true)}},
        {"too old",
         {Arrival{kSender, sentAt(-kWindow - 1), kSelf, false,
                  "sent 30.0 s before its receipt, outside the window of 30 s"}}},
        {"from a clock ahead",
         {Arrival{kSender, sentAt(kWindow + 1000), kSelf, false, "sent 31.0 s after its receipt"}}},
        {"clocks a little apart",
         {Arrival{kSender, sentAt(-kWindow), kSelf, true},
          Arrival{kSender, TSeal{1, 2, kNow + kWindow, kSelf}, kSelf, true}}},
        {"for another receiver",
         {Arrival{kSender, TSeal{1, 1, kNow, QStringLiteral("3:Kalvorix:300:carl")}, kSelf, false,
                  "for another receiver (3:Kalvorix:300:carl)"}}},
        {"a broadcast's seal at the instance's own port",
         {Arrival{kSender, TSeal{1, 1, kNow, kUDPAll}, kSelf, false, "for another receiver (<ALL>)"}}},
        {"a point-to-point seal at the broadcast port",
         {Arrival{kSender, TSeal{1, 1, kNow, kSelf}, kUDPAll, false, "for another receiver"}}},
        {"restarted sender", {fresh(1, 9, true), fresh(2, 1, true), fresh(2, 2, true)}},
        {"the epoch before a restart is not opened again",
         {fresh(1, 9, true), fresh(2, 1, true), fresh(1, 9, false, "repeats")}},
        {"broadcasts counted apart",
         {fresh(1, 6, true), Arrival{kSender, TSeal{1, 5, kNow, kUDPAll}, kUDPAll, true},
          Arrival{kSender, TSeal{1, 5, kNow, kUDPAll}, kUDPAll, false, "repeats"}}},
        {"senders counted apart",
         {fresh(1, 6, true), Arrival{QStringLiteral("3:Kalvorix:300:carl"), TSeal{1, 1, kNow, kSelf}, kSelf, true}}},
    };
    for (const auto &[name, arrivals] : cases) {
        // A new guard for each case, so counters remembered in one case do not refuse datagrams of
        // the next.
        TReplayGuard guard(kWindow);
        int index = 0;
        for (const Arrival &arrival : arrivals) {
            // Admit gives an empty string when the datagram passes, and otherwise the reason,
            // which the case checks for its expected part.
            const QString refusal = guard.Admit(arrival.sender, arrival.seal, arrival.self, kNow);
            EXPECT_EQ(refusal.isEmpty(), arrival.passes) << name << " #" << index << ": " << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(arrival.refusal)))
                << name << " #" << index << ": " << refusal.toStdString();
            ++index;
        }
    }
}

TEST(ReplayGuard, ForgetsCountersOnlyWhenTheirDatagramsAreTooOldAnyway)
{
    TReplayGuard guard(kWindow);
    ASSERT_TRUE(guard.Admit(kSender, TSeal{1, 5, kNow, kSelf}, kSelf, kNow).isEmpty());
    ASSERT_TRUE(guard.Admit(kSender, TSeal{2, 1, kNow, kSelf}, kSelf, kNow).isEmpty());
    // Two epochs of one sender are two remembered entries.
    EXPECT_EQ(guard.Remembered(), 2);
    // Just inside the window the datagram is still refused by its counter.
    EXPECT_FALSE(guard.Admit(kSender, TSeal{1, 5, kNow, kSelf}, kSelf, kNow + kWindow).isEmpty());
    // Two windows later nothing is remembered, and the datagram is too old.
    const qint64 later = kNow + 2 * kWindow + 1;
    // At kNow + 60001 this Admit also forgets both old entries, whose datagrams are now too old,
    // and adds one for the new sender, which leaves 1.
    EXPECT_TRUE(guard.Admit(QStringLiteral("3:Kalvorix:300:carl"), TSeal{1, 1, later, kSelf}, kSelf, later).isEmpty());
    EXPECT_EQ(guard.Remembered(), 1);
    // The forgotten datagram is still refused, now for its age instead of its counter, so
    // forgetting never lets it pass.
    EXPECT_TRUE(guard.Admit(kSender, TSeal{1, 5, kNow, kSelf}, kSelf, later).contains(QStringLiteral("outside")));
}

// ---------------------------------------------------------------- drop log

TEST(DropLog, OneLinePerSenderAndMinuteWithTheCountOfTheRest)
{
    constexpr qint64 minute = 60000;
    // Drop gives the line to write at once, or an empty string when the drop is only counted.
    // Flush gives the count lines of every minute that has run out by the given time.
    TDropLog log(minute);
    QStringList written;
    const auto drop = [&](const QString &address, qint64 at) {
        const QString line =
            log.Drop(address, QStringLiteral("Datagram from %1 dropped: Müll %2").arg(address).arg(at), at);
        if (!line.isEmpty())
            written << line;
    };
    const auto flush = [&](qint64 at) { written << log.Flush(at); };

    // A flood from one address, a single datagram from another.
    for (int i = 0; i < 1000; ++i)
        drop(QStringLiteral("127.0.0.9"), i);
    drop(QStringLiteral("127.0.0.8"), 500);
    // Of 1000 drops from one address only the first is written, and the other address's single
    // drop is written too.
    EXPECT_EQ(written,
              (QStringList{"Datagram from 127.0.0.9 dropped: Müll 0", "Datagram from 127.0.0.8 dropped: Müll 500"}));
    // The first minute of the flood began with the drop at 0, so its count is due at 60000.
    EXPECT_EQ(log.NextFlushAt(), minute);

    // The minute is over for the flood: its count; the other address had nothing more.
    written.clear();
    flush(minute - 1);
    EXPECT_TRUE(written.isEmpty());
    flush(minute);
    // The drops at 1 to 999 make the count 999, and the line ends with the text of the last one.
    EXPECT_EQ(written, QStringList{"999 further datagrams from 127.0.0.9 dropped; the last: Datagram from 127.0.0.9 "
                                   "dropped: Müll 999"});
    // The other address's minute, begun at 500, runs out at 60500 even though nothing more came
    // from it.
    EXPECT_EQ(log.NextFlushAt(), minute + 500);

    // A flood that goes on is written once a minute, always with its count.
    written.clear();
    // One drop every 100 ms makes 600 drops in each minute, so four minutes give four lines of
    // 600.
    for (qint64 at = minute; at < 5 * minute; at += 100) {
        flush(at);
        drop(QStringLiteral("127.0.0.9"), at);
    }
    flush(5 * minute);
    EXPECT_EQ(written.size(), 4) << written.join('\n').toStdString();
    for (const QString &line : written)
        EXPECT_TRUE(line.startsWith(QStringLiteral("600 further datagrams from 127.0.0.9 dropped")))
            << line.toStdString();

    // A minute without drops forgets the sender: its next drop is written at once.
    written.clear();
    flush(6 * minute);
    // -1 means no minute is open. The minute to 6 * 60000 had no drops from the flood address, so
    // it was forgotten.
    EXPECT_EQ(log.NextFlushAt(), -1);
    drop(QStringLiteral("127.0.0.9"), 6 * minute + 1);
    // 6 * 60000 + 1 = 360001. The forgotten sender's first drop is written again at once.
    EXPECT_EQ(written, QStringList{"Datagram from 127.0.0.9 dropped: Müll 360001"});
}

TEST(DropLog, AddressesBeyondTheLimitAreCountedTogether)
{
    // At most two addresses are tracked one by one; drops from any further address share one
    // entry.
    TDropLog log(60000, 2);
    EXPECT_FALSE(log.Drop(QStringLiteral("10.0.0.1"), QStringLiteral("eins"), 0).isEmpty());
    EXPECT_FALSE(log.Drop(QStringLiteral("10.0.0.2"), QStringLiteral("zwei"), 0).isEmpty());
    // The first drop beyond the limit is still written at once, and the drops after it are counted
    // together.
    EXPECT_EQ(log.Drop(QStringLiteral("10.0.0.3"), QStringLiteral("drei"), 0), QStringLiteral("drei"));
    for (int i = 4; i < 100; ++i)
        EXPECT_TRUE(log.Drop(QStringLiteral("10.0.0.%1").arg(i), QStringLiteral("mehr"), 0).isEmpty()) << i;
    EXPECT_EQ(log.Flush(60000),
              QStringList{QStringLiteral("96 further datagrams from other addresses dropped; the last: mehr")});
}
