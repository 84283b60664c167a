/*
 * Tests the system description helpers. VersionTextOf joins a trimmed name, an optional version
 * and a detail in parentheses. WindowsVersionText builds that text for the running machine from
 * QSysInfo. LocalAddresses lists the machine's non-loopback IPv4 addresses, and the test compares
 * them with what the ip tool reports.
 */
#include "support/TestSupport.h"

#include "core/Zeb_Startup.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

// An empty version drops " Version x" and an empty detail drops the parentheses. A name that is
// empty after trimming gives the fixed unknown-system text.
TEST(SystemInfo, VersionTextJoinsNameVersionAndDetail)
{
    struct Case {
        QString name, version, detail, text;
    };
    const Case table[] = {
        {"  Debian GNU/Linux 12 (bookworm) ", "12", "linux 6.1.0",
         "Debian GNU/Linux 12 (bookworm) Version 12 (linux 6.1.0)"},
        {"Debian", "", "linux 6.1.0", "Debian (linux 6.1.0)"},
        {"Debian", "12", "", "Debian Version 12"},
        {"", "", "", "Unbekannte Betriebssystemversion"},
        {"  ", "", "", "Unbekannte Betriebssystemversion"},
    };
    for (const Case &c : table)
        EXPECT_EQ(VersionTextOf(c.name, c.version, c.detail), c.text);
}

TEST(SystemInfo, VersionTextOfThisMachineNamesTheSystemAndKernel)
{
    const QString text = WindowsVersionText();
    EXPECT_TRUE(text.startsWith(QSysInfo::prettyProductName().trimmed())) << text.toStdString();
    EXPECT_TRUE(text.contains(QSysInfo::kernelVersion())) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Unbekannte")));
}

TEST(SystemInfo, LocalAddressesAreTheIpv4AddressesOfTheInterfaces)
{
    // Only these system folders are searched. Without the tool the test is skipped rather than
    // failed.
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (ip.isEmpty())
        GTEST_SKIP() << "no ip tool to compare with";
    QProcess process;
    process.start(ip, {"-4", "-o", "addr", "show"});
    ASSERT_TRUE(process.waitForFinished(10000));
    QStringList expected;
    // In ip's one-line output, each IPv4 address follows "inet " and comes before the slash of its
    // prefix length. Loopback addresses are left out of the expected list.
    static const QRegularExpression inet(QStringLiteral("\\binet (\\d+\\.\\d+\\.\\d+\\.\\d+)/"));
    auto matches = inet.globalMatch(QString::fromLocal8Bit(process.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QString address = matches.next().captured(1);
        if (!QHostAddress(address).isLoopback())
            expected << address;
    }
    const QString text = LocalAddresses(QStringLiteral("|"));
    // Splitting an empty string would give one empty item, so empty text is mapped to an empty
    // list.
    QStringList found = text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
    // Both lists are sorted, so interface order does not matter.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(text, text.trimmed());
    EXPECT_FALSE(text.contains(QStringLiteral("127.0.0.1")));
}
