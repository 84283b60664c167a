/*
 * Checks that TInfoForm shows one line per ProgramInfoLines entry, each text starting with ": ".
 * The entries must follow the ProgramEnvironment built with station 4 and user Anna, the program
 * identity, and the main and station settings files.
 */
#include "support/FormTestSupport.h"

#include "ui/Zeb_InfoForm.h"

TEST(ProgramInfo, ShowsStationUserAndConfigurationFiles)
{
    // No settings text, station 4, user Anna; the station number is also the suffix of the station
    // file name.
    ProgramEnvironment program({}, 4, QStringLiteral("Anna"));
    TInfoForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Info über ..."));
    QStringList texts;
    for (int i = 0; i < form.LineCount(); ++i) {
        texts << form.LineText(i);
        EXPECT_TRUE(form.LineText(i).startsWith(QStringLiteral(": "))) << form.LineText(i).toStdString();
    }
    const QList<QPair<QString, QString>> lines = ProgramInfoLines();
    ASSERT_EQ(lines.size(), form.LineCount());
    // A caption that is not found yields an empty string, so the isEmpty checks also fail when a
    // caption is missing.
    auto valueOf = [&lines](const QString &caption) {
        for (const auto &line : lines) {
            if (line.first == caption)
                return line.second;
        }
        return QString();
    };
    EXPECT_EQ(valueOf(QStringLiteral("Station")), QStringLiteral("4"));
    EXPECT_EQ(valueOf(QStringLiteral("Benutzer")), QStringLiteral("Anna"));
    EXPECT_EQ(valueOf(QStringLiteral("Version")), Identity().versionText);
    EXPECT_EQ(valueOf(QStringLiteral("Arbeitsverzeichnis")), Identity().workDir);
    EXPECT_TRUE(valueOf(QStringLiteral("Konfigurationsdatei")).endsWith(QStringLiteral("/Kalvorix.INI")));
    EXPECT_TRUE(valueOf(QStringLiteral("Stationsdatei")).endsWith(QStringLiteral("/Kalvorix_4.INI")));
    EXPECT_FALSE(valueOf(QStringLiteral("Programmdatei")).isEmpty());
    EXPECT_FALSE(valueOf(QStringLiteral("Erstellt am")).isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral(": 4")));
}
