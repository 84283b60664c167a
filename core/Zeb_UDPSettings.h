#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

class tZeb_IniFile;

// The telnet greeter's settings, section [TelnetServer].
struct TTelnetSettings {
    bool active = false;
    quint16 port = 23;
    QString prompt; // default: the program name
    // By default only programs on this computer reach the greeter; an address
    // (0.0.0.0 for every interface) opens it to the network.
    QHostAddress bindAddress = QHostAddress(QHostAddress::LocalHost);
    int maxConnections = 8; // clients at a time
};

// The station network's settings, section [UDPRemote] of the main
// configuration file.
struct TUDPSettings {
    QString appType = QStringLiteral("Kalvorix");
    quint16 broadcastPort = 5001;
    quint16 newConnectionPort = 5002;
    int connectionTimeOut = 20000;
    bool active = true; // broadcast listener on
    // Where broadcasts go: by default the limited broadcast of the local network.
    QHostAddress broadcastAddress = QHostAddress(QHostAddress::Broadcast);
    // The local address the sockets bind to: by default every interface.
    QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
    // The station network's shared key (unscrambled); empty when none is configured.
    QByteArray networkKey;
    // Seconds a sealed datagram counts after it was sent (either way, as the
    // stations' clocks differ a little); older ones are dropped as replayed.
    int maxDatagramAge = 30;
    // Silent peers are dropped at the first keep-alive round more than one
    // interval after they were last seen.
    int keepAliveInterval = 10000;
    // Dropped datagrams are written at most once per sender address and
    // interval (milliseconds), with the count of the rest.
    int dropLogInterval = 60000;
    TTelnetSettings telnet;
};

// Reads the settings; missing keys are written back with their defaults. An
// [DEFAULT] AppType of older configurations becomes the default of
// [UDPRemote] AppType and is deleted from [DEFAULT]. The network key is stored
// scrambled as [UDPRemote] NetworkKey. Unusable port numbers and addresses fall
// back to their defaults, as do a datagram age and a connection limit below 1.
// `programName` is the telnet prompt's default.
TUDPSettings ReadUDPSettings(tZeb_IniFile *main, const QString &programName);

// Stores the network key scrambled (in memory; saved with the file).
void WriteNetworkKey(tZeb_IniFile *main, const QString &plainKey);
