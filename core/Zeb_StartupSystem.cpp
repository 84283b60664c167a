// What the program tells about the machine it runs on.
#include "core/Zeb_Startup.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

QString VersionTextOf(const QString &productName, const QString &version, const QString &detail)
{
    // Only the product name is trimmed: ("Name", "V", "K") gives "Name Version V (K)", and three
    // empty texts give "Unbekannte Betriebssystemversion".
    QString text = productName.trimmed();
    if (!version.isEmpty())
        text += QStringLiteral(" Version ") + version;
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    text = text.trimmed();
    return text.isEmpty() ? QStringLiteral("Unbekannte Betriebssystemversion") : text;
}

QString WindowsVersionText()
{
    const QString unknown = QStringLiteral("unknown");
    QString version = QSysInfo::productVersion();
    // Qt reports "unknown" when it cannot tell the version; clearing it keeps " Version unknown"
    // out of the text.
    if (version == unknown)
        version.clear();
    // Kernel type and release, joined by a blank, become the detail in parentheses.
    QString kernel = (QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()).trimmed();
    return VersionTextOf(QSysInfo::prettyProductName(), version, kernel);
}

QString LocalAddresses(const QString &separator)
{
    QStringList addresses;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : all) {
        // Addresses keep the order in which the network interfaces report them.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            addresses << address.toString();
    }
    return addresses.join(separator).trimmed();
}
