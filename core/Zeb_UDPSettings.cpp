/*
 * Reads the station network and telnet settings from the main configuration file into
 * TUDPSettings. Each value starts from the struct's default, and that default is kept wherever the
 * stored value is unusable. Small readers check each kind of value: ports must be in 1..65535,
 * counts must be positive, and addresses must be IPv4. The application type is moved out of an
 * older section on first reading. The network key is stored scrambled, is unscrambled on reading
 * and is scrambled again on writing.
 */
#include "core/Zeb_UDPSettings.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"

namespace {

const QString kSection = QStringLiteral("UDPRemote");
const QString kTelnetSection = QStringLiteral("TelnetServer");
const QString kNetworkKey = QStringLiteral("NetworkKey");

quint16 readPort(tZeb_IniFile *main, const QString &section, const QString &key, quint16 def)
{
    // ReadInteger gets the default so that a missing key yields the default itself.
    const int value = main->ReadInteger(section, key, def);
    // 0, negative values and values above 65535 fall back to `def`; for example, 70000 gives def.
    return value > 0 && value <= 65535 ? static_cast<quint16>(value) : def;
}

int readPositive(tZeb_IniFile *main, const QString &section, const QString &key, int def)
{
    const int value = main->ReadInteger(section, key, def);
    return value > 0 ? value : def;
}

QHostAddress readAddress(tZeb_IniFile *main, const QString &section, const QString &key, const QHostAddress &def)
{
    const QHostAddress address(main->ReadString(section, key, def.toString()).trimmed());
    // Text that does not parse as an IPv4 address gives `def`. This includes an IPv6 address or
    // empty text.
    return address.protocol() == QAbstractSocket::IPv4Protocol ? address : def;
}

QString readAppType(tZeb_IniFile *main, const QString &def)
{
    const QString legacy = QStringLiteral("DEFAULT");
    const QString key = QStringLiteral("AppType");
    QString fallback = def;
    // The old [DEFAULT] value is read once and then deleted; it only serves as the default of the
    // [UDPRemote] key. So an AppType already stored in [UDPRemote] wins over it.
    if (main->ValueExists(legacy, key)) {
        const QString moved = main->ReadString(legacy, key, def).trimmed();
        if (!moved.isEmpty())
            fallback = moved;
        main->DeleteKey(legacy, key);
    }
    const QString value = main->ReadString(kSection, key, fallback).trimmed();
    // A stored value that is empty or only blanks counts as unset.
    return value.isEmpty() ? fallback : value;
}

} // namespace

TUDPSettings ReadUDPSettings(tZeb_IniFile *main, const QString &programName)
{
    TUDPSettings settings;
    // Set before the null check, so even without a configuration file the prompt is the program
    // name.
    settings.telnet.prompt = programName;
    if (!main)
        return settings;
    settings.appType = readAppType(main, settings.appType);
    settings.broadcastPort = readPort(main, kSection, QStringLiteral("UDPBroadcast"), settings.broadcastPort);
    settings.newConnectionPort =
        readPort(main, kSection, QStringLiteral("NewConnectionPort"), settings.newConnectionPort);
    // Unlike the other numbers, this value is taken as read, without a range check.
    settings.connectionTimeOut =
        main->ReadInteger(kSection, QStringLiteral("ConnectionTimeOut"), settings.connectionTimeOut);
    settings.active = main->ReadBool(kSection, QStringLiteral("Active"), settings.active);
    settings.broadcastAddress =
        readAddress(main, kSection, QStringLiteral("BroadcastAddress"), settings.broadcastAddress);
    settings.bindAddress = readAddress(main, kSection, QStringLiteral("BindAddress"), settings.bindAddress);
    // The stored text is trimmed before unscrambling. The result is kept as UTF-8 bytes, the form
    // the datagram sealer and opener take as key.
    settings.networkKey =
        Unscramble(main->ReadString(kSection, kNetworkKey, QString()).trimmed(), SecretKeyFor(kNetworkKey)).toUtf8();
    settings.maxDatagramAge = readPositive(main, kSection, QStringLiteral("MaxDatagramAge"), settings.maxDatagramAge);

    settings.telnet.active = main->ReadBool(kTelnetSection, QStringLiteral("Active"), settings.telnet.active);
    settings.telnet.port = readPort(main, kTelnetSection, QStringLiteral("Port"), settings.telnet.port);
    const QString prompt = main->ReadString(kTelnetSection, QStringLiteral("Prompt"), settings.telnet.prompt);
    // An empty Prompt keeps the program name instead of giving an empty prompt.
    if (!prompt.isEmpty())
        settings.telnet.prompt = prompt;
    settings.telnet.bindAddress =
        readAddress(main, kTelnetSection, QStringLiteral("BindAddress"), settings.telnet.bindAddress);
    settings.telnet.maxConnections =
        readPositive(main, kTelnetSection, QStringLiteral("MaxConnections"), settings.telnet.maxConnections);
    return settings;
}

void WriteNetworkKey(tZeb_IniFile *main, const QString &plainKey)
{
    // A null file is ignored. The same SecretKeyFor selector is used as in ReadUDPSettings, which
    // unscrambles what is stored here.
    if (main)
        main->WriteString(kSection, kNetworkKey, Scramble(plainKey, SecretKeyFor(kNetworkKey)));
}
