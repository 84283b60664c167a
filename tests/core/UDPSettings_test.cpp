// The station network's settings: defaults written back, the old AppType place,
// the scrambled network key and unusable values.
#include "support/TestSupport.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_UDPSettings.h"

#include <gtest/gtest.h>

namespace {

// Fixture that writes the given text as the main ini file in a scoped work directory and opens it.
// The returned reference points into the fixture's unique_ptr and stays valid until file() runs
// again or the test ends.
class UDPSettingsTest : public ::testing::Test {
protected:
    tZeb_IniFile &file(const QString &content)
    {
        WriteUtf8(dir.filePath(QStringLiteral("Kalvorix.INI")), content);
        ini = std::make_unique<tZeb_IniFile>(dir.filePath(QStringLiteral("Kalvorix.INI")), true, false, false);
        return *ini;
    }

    // dir is declared before ini, so the ini object is destroyed first.
    ScopedWorkDir dir{1};
    std::unique_ptr<tZeb_IniFile> ini;
};

} // namespace

TEST_F(UDPSettingsTest, EmptyFileGivesDefaultsAndWritesThemBack)
{
    tZeb_IniFile &main = file(QString());
    // ReadUDPSettings gives a default for each missing value checked here; the app type and the
    // telnet prompt default to the name passed as second argument.
    const TUDPSettings settings = ReadUDPSettings(&main, QStringLiteral("Kalvorix"));
    EXPECT_EQ(settings.appType, QStringLiteral("Kalvorix"));
    EXPECT_EQ(settings.broadcastPort, 5001);
    EXPECT_EQ(settings.newConnectionPort, 5002);
    EXPECT_EQ(settings.connectionTimeOut, 20000);
    EXPECT_TRUE(settings.active);
    EXPECT_EQ(settings.broadcastAddress, QHostAddress(QStringLiteral("255.255.255.255")));
    EXPECT_EQ(settings.bindAddress, QHostAddress(QStringLiteral("0.0.0.0")));
    EXPECT_TRUE(settings.networkKey.isEmpty());
    EXPECT_EQ(settings.maxDatagramAge, 30);
    EXPECT_FALSE(settings.telnet.active);
    EXPECT_EQ(settings.telnet.port, 23);
    EXPECT_EQ(settings.telnet.prompt, QStringLiteral("Kalvorix"));
    EXPECT_EQ(settings.telnet.bindAddress, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(settings.telnet.maxConnections, 8);

    // The defaults are also written back into [UDPRemote] and [TelnetServer] and are read here as
    // stored text: booleans as 1 and 0, numbers and addresses as written.
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("UDPBroadcast"), QString()), "5001");
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("NewConnectionPort"), QString()), "5002");
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("ConnectionTimeOut"), QString()), "20000");
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("Active"), QString()), "1");
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("AppType"), QString()), "Kalvorix");
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("MaxDatagramAge"), QString()), "30");
    EXPECT_EQ(main.ReadString(QStringLiteral("TelnetServer"), QStringLiteral("Active"), QString()), "0");
    EXPECT_EQ(main.ReadString(QStringLiteral("TelnetServer"), QStringLiteral("Port"), QString()), "23");
    EXPECT_EQ(main.ReadString(QStringLiteral("TelnetServer"), QStringLiteral("Prompt"), QString()), "Kalvorix");
    EXPECT_EQ(main.ReadString(QStringLiteral("TelnetServer"), QStringLiteral("BindAddress"), QString()), "127.0.0.1");
    EXPECT_EQ(main.ReadString(QStringLiteral("TelnetServer"), QStringLiteral("MaxConnections"), QString()), "8");
}

// An AppType still found in [DEFAULT] is taken, copied to [UDPRemote] and deleted from [DEFAULT],
// while the other keys of that section stay.
TEST_F(UDPSettingsTest, AppTypeMovesOnceFromDefaultSection)
{
    tZeb_IniFile &main = file(QStringLiteral("[DEFAULT]\nAppType=BackupServer\nLanguage=1\n"));
    EXPECT_EQ(ReadUDPSettings(&main, QStringLiteral("Kalvorix")).appType, QStringLiteral("BackupServer"));
    EXPECT_FALSE(main.ValueExists(QStringLiteral("DEFAULT"), QStringLiteral("AppType")));
    EXPECT_TRUE(main.ValueExists(QStringLiteral("DEFAULT"), QStringLiteral("Language")));
    EXPECT_EQ(main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("AppType"), QString()), "BackupServer");
}

// With AppType in both places, the [UDPRemote] value wins and the [DEFAULT] entry is removed all
// the same.
TEST_F(UDPSettingsTest, AppTypeOfItsOwnSectionWinsOverTheOldPlace)
{
    tZeb_IniFile &main = file(QStringLiteral("[DEFAULT]\nAppType=BackupServer\n[UDPRemote]\nAppType=RemoteControl\n"));
    EXPECT_EQ(ReadUDPSettings(&main, QStringLiteral("Kalvorix")).appType, QStringLiteral("RemoteControl"));
    EXPECT_FALSE(main.ValueExists(QStringLiteral("DEFAULT"), QStringLiteral("AppType")));
}

// WriteNetworkKey stores the key scrambled with the secret from SecretKeyFor("NetworkKey"), so the
// plain words do not appear in the file. Unscramble with that secret gives the text back, and
// ReadUDPSettings returns it as UTF-8 bytes, keeping the non-ASCII letter intact.
TEST_F(UDPSettingsTest, NetworkKeyIsStoredScrambledAndReadPlain)
{
    tZeb_IniFile &main = file(QString());
    WriteNetworkKey(&main, QStringLiteral("Grüner Tee 42"));
    const QString stored = main.ReadString(QStringLiteral("UDPRemote"), QStringLiteral("NetworkKey"), QString());
    EXPECT_FALSE(stored.contains(QStringLiteral("Tee")));
    EXPECT_EQ(Unscramble(stored, SecretKeyFor(QStringLiteral("NetworkKey"))), QStringLiteral("Grüner Tee 42"));
    EXPECT_EQ(ReadUDPSettings(&main, QStringLiteral("Kalvorix")).networkKey, QStringLiteral("Grüner Tee 42").toUtf8());
}

// A key written in plain text is not accepted: the setting stays empty instead of holding the
// stored text.
TEST_F(UDPSettingsTest, KeyWrittenInClearIsNoKey)
{
    tZeb_IniFile &main = file(QStringLiteral("[UDPRemote]\nNetworkKey=geheim\n"));
    EXPECT_TRUE(ReadUDPSettings(&main, QStringLiteral("Kalvorix")).networkKey.isEmpty());
}

TEST_F(UDPSettingsTest, UnusableValuesFallBackToDefaults)
{
    // Each value here is unusable: ports above 65535, zero or negative, addresses that are no IPv4
    // literal (the IPv6 loopback included), an age or connection limit of zero, and an empty
    // prompt.
    tZeb_IniFile &main = file(QStringLiteral("[UDPRemote]\nUDPBroadcast=70000\nNewConnectionPort=0\n"
                                             "BroadcastAddress=irgendwo\nBindAddress=::1\nMaxDatagramAge=0\n"
                                             "[TelnetServer]\nPort=-5\nPrompt=\nBindAddress=alle\nMaxConnections=0\n"));
    const TUDPSettings settings = ReadUDPSettings(&main, QStringLiteral("Kalvorix"));
    // Each one falls back to the default seen in the empty-file test; the telnet bind address
    // falls back to the local host.
    EXPECT_EQ(settings.broadcastPort, 5001);
    EXPECT_EQ(settings.newConnectionPort, 5002);
    EXPECT_EQ(settings.broadcastAddress, QHostAddress(QHostAddress::Broadcast));
    EXPECT_EQ(settings.bindAddress, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(settings.maxDatagramAge, 30);
    EXPECT_EQ(settings.telnet.port, 23);
    EXPECT_EQ(settings.telnet.prompt, QStringLiteral("Kalvorix"));
    EXPECT_EQ(settings.telnet.bindAddress, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(settings.telnet.maxConnections, 8);
}

TEST_F(UDPSettingsTest, ConfiguredValuesAreTaken)
{
    // All values are valid, so each is taken as written: Active=0 turns the UDP side off and
    // Active=1 turns telnet on.
    tZeb_IniFile &main = file(QStringLiteral("[UDPRemote]\nUDPBroadcast=6001\nNewConnectionPort=6002\nActive=0\n"
                                             "BroadcastAddress=127.255.255.255\nBindAddress=127.0.0.1\n"
                                             "MaxDatagramAge=90\n"
                                             "[TelnetServer]\nActive=1\nPort=2323\nPrompt=Teeladen\n"
                                             "BindAddress=0.0.0.0\nMaxConnections=3\n"));
    const TUDPSettings settings = ReadUDPSettings(&main, QStringLiteral("Kalvorix"));
    EXPECT_EQ(settings.broadcastPort, 6001);
    EXPECT_EQ(settings.newConnectionPort, 6002);
    EXPECT_FALSE(settings.active);
    EXPECT_EQ(settings.broadcastAddress, QHostAddress(QStringLiteral("127.255.255.255")));
    EXPECT_EQ(settings.bindAddress, QHostAddress(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(settings.maxDatagramAge, 90);
    EXPECT_TRUE(settings.telnet.active);
    EXPECT_EQ(settings.telnet.port, 2323);
    EXPECT_EQ(settings.telnet.prompt, QStringLiteral("Teeladen"));
    EXPECT_EQ(settings.telnet.bindAddress, QHostAddress(QHostAddress::AnyIPv4));
    EXPECT_EQ(settings.telnet.maxConnections, 3);
}
