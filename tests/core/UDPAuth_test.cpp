// Sealing station datagrams with the station network key and what a station
// accepts with and without a key.
#include "core/Zeb_UDPAuth.h"
#include "core/Zeb_UDPDatagram.h"

#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>

namespace {

const QByteArray kKey = QByteArrayLiteral("Teehaus-Netz-2024");
const QString kText = QStringLiteral("1:Kalvorix:4711:anna|MAIN|6|STATUS Grüße|aus Station 1");

} // namespace

TEST(UDPAuth, SealIsTheHmacOfTheTextInFrontOfIt)
{
    const QByteArray sealed = SealDatagram(kText, kKey);
    const QByteArray expectedMac =
        QMessageAuthenticationCode::hash(kText.toUtf8(), kKey, QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(sealed, QByteArrayLiteral("HMAC:") + expectedMac + '|' + kText.toUtf8());
}

TEST(UDPAuth, SealedDatagramOpensWithTheSameKey)
{
    const TOpenedDatagram opened = OpenDatagram(SealDatagram(kText, kKey), kKey);
    EXPECT_EQ(opened.trust, TDatagramTrust::Authentic);
    EXPECT_EQ(opened.text, kText);
}

TEST(UDPAuth, WithoutKeyTheTextGoesOutPlain)
{
    EXPECT_EQ(SealDatagram(kText, QByteArray()), kText.toUtf8());
    const TOpenedDatagram opened = OpenDatagram(kText.toUtf8(), kKey);
    EXPECT_EQ(opened.trust, TDatagramTrust::Plain);
    EXPECT_EQ(opened.text, kText);
}

TEST(UDPAuth, ForgedOrDamagedSealsAreRejected)
{
    const QByteArray sealed = SealDatagram(kText, kKey);
    QByteArray changedText = sealed;
    changedText[changedText.size() - 1] = '2';
    QByteArray changedMac = sealed;
    changedMac[7] = changedMac.at(7) == 'a' ? 'b' : 'a';

    const std::vector<std::pair<const char *, QByteArray>> cases = {
        {"other key", SealDatagram(kText, QByteArrayLiteral("geraten"))},
        {"text changed after sealing", changedText},
        {"seal changed", changedMac},
        {"seal cut short", sealed.left(40)},
        {"no separator after the seal", QByteArrayLiteral("HMAC:") + QByteArray(64, 'a') + 'X' + kText.toUtf8()},
        {"empty seal", QByteArrayLiteral("HMAC:|") + kText.toUtf8()},
    };
    for (const auto &[name, bytes] : cases) {
        const TOpenedDatagram opened = OpenDatagram(bytes, kKey);
        EXPECT_EQ(opened.trust, TDatagramTrust::Rejected) << name;
        EXPECT_TRUE(opened.text.isEmpty()) << name;
    }
}

TEST(UDPAuth, SealCannotBeCheckedWithoutKey)
{
    EXPECT_EQ(OpenDatagram(SealDatagram(kText, kKey), QByteArray()).trust, TDatagramTrust::Rejected);
}

TEST(UDPAuth, TypesThatRunOrRevealSomethingNeedTheKey)
{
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
