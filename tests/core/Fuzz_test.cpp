// Random input for the readers of outside text: they must not crash and must
// keep their invariants. Fixed seeds make every run the same.
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_IniFilesSections.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Mostly characters that mean something to the readers, some arbitrary bytes.
QByteArray RandomBytes(std::mt19937 &random, int maxLength)
{
    // Brackets, "=", ";", delimiters, digits, line ends, letters of month names and the two UTF-8
    // bytes of "ä", so that many inputs reach the deeper parts of the readers.
    static const QByteArray meaningful =
        QByteArrayLiteral("[]=;,.: -/_^\\\r\n\t0123456789aAbJnMHhxXyYMaiDezOkt\xC3\xA4");
    std::uniform_int_distribution<int> length(0, maxLength);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(meaningful.size()) - 1);
    QByteArray bytes;
    const int size = length(random);
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>(kind(random) == 0 ? anyByte(random) : meaningful.at(pick(random))));
    return bytes;
}

TEST(Fuzz, WordListsKeepTheirInvariants)
{
    // A fixed seed makes each run produce the same 2000 inputs, so a failure can be repeated.
    std::mt19937 random(20240315);
    const QStringList delimiterSets = {QStringLiteral(","), QStringLiteral(" ;"), QStringLiteral(",;|:. ")};
    for (int round = 0; round < 2000; ++round) {
        const QString text = DecodeText(RandomBytes(random, 40));
        // The three delimiter sets take turns with round % 3.
        const QString delims = delimiterSets.at(round % delimiterSets.size());
        const QStringList words = WordList(text, delims);
        ASSERT_EQ(WordCount(text, delims), words.size());
        // Words are numbered from 1, as ExtractWord and WordPosition expect; the position is
        // 1-based too, hence mid(position - 1).
        for (int n = 1; n <= words.size(); ++n) {
            const QString &word = words.at(n - 1);
            ASSERT_FALSE(word.isEmpty());
            for (QChar c : word)
                ASSERT_FALSE(delims.contains(c));
            ASSERT_EQ(ExtractWord(n, text, delims), word);
            bool found = false;
            const int position = WordPosition(n, text, delims, &found);
            ASSERT_TRUE(found);
            ASSERT_EQ(text.mid(position - 1, word.size()), word);
            ASSERT_TRUE(IsIncluded(word, text, delims, true));
        }
        // Asking for the word one past the last gives an empty string.
        ASSERT_EQ(ExtractWord(static_cast<int>(words.size()) + 1, text, delims), QString());
        if (!words.isEmpty())
            ASSERT_FALSE(WordList(RemoveWord(words.first(), text, delims), delims).contains(words.first()));
        // Any text, even one with no number, must give a finite value; -0.5 is passed as the
        // default.
        const double decimal = TextToDecimal(text, -0.5);
        ASSERT_TRUE(std::isfinite(decimal));
        QString remaining = text;
        // The guard stops after 100 calls in case NextToken makes no progress; by then only
        // delimiters, if anything, may be left.
        for (int guard = 0; guard < 100 && !remaining.isEmpty(); ++guard)
            NextToken(remaining, delims);
        ASSERT_TRUE(WordList(remaining, delims).isEmpty());
    }
}

// Numbers in the ranges of days, months and years, separators and month
// names, so that many inputs come close to a date.
QString RandomDateLikeText(std::mt19937 &random)
{
    static const QStringList separators = {QStringLiteral("."), QStringLiteral("-"), QStringLiteral("/"),
                                           QStringLiteral(" "), QStringLiteral(":"), QString()};
    static const QStringList months = {QStringLiteral("Mär"), QStringLiteral("May"), QStringLiteral("dez"),
                                       QStringLiteral("Xyz")};
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> kind(0, 5);
    // Days run from 0 to 32 and months from 0 to 13, so values just outside the valid ranges occur
    // as well.
    std::uniform_int_distribution<int> day(0, 32);
    std::uniform_int_distribution<int> month(0, 13);
    std::uniform_int_distribution<int> year(0, 9999);
    std::uniform_int_distribution<int> separator(0, static_cast<int>(separators.size()) - 1);
    std::uniform_int_distribution<int> monthName(0, static_cast<int>(months.size()) - 1);
    QString text;
    const int parts = count(random);
    for (int part = 0; part < parts; ++part) {
        if (part > 0)
            text += separators.at(separator(random));
        switch (kind(random)) {
        case 0:
            text += QString::number(day(random));
            break;
        case 1:
            text += QString::number(day(random)).rightJustified(2, QLatin1Char('0'));
            break;
        case 2:
            text += QString::number(month(random)).rightJustified(2, QLatin1Char('0'));
            break;
        case 3:
            text += QString::number(year(random)).rightJustified(4, QLatin1Char('0'));
            break;
        case 4:
            text += QString::number(year(random) % 100).rightJustified(2, QLatin1Char('0'));
            break;
        default:
            // "Xyz" is no month name and must never give a date.
            text += months.at(monthName(random));
        }
    }
    return text;
}

TEST(Fuzz, DateAndTimeReadersGiveADateOrTheirSignal)
{
    std::mt19937 random(4711);
    // A date that is read must fall between 01.01.0001 and the last millisecond of 9999.
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0));
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    int datesRead = 0;
    for (int round = 0; round < 3000; ++round) {
        const QString text = round % 2 == 0 ? DecodeText(RandomBytes(random, 24)) : RandomDateLikeText(random);
        const double serial = DateFromText(text);
        // -1 is DateFromText's signal for no date.
        if (serial != -1) {
            ++datesRead;
            const QDateTime value = FromDateSerial(serial);
            ASSERT_TRUE(value.isValid()) << text.toStdString();
            ASSERT_GE(value, first) << text.toStdString();
            ASSERT_LE(value, last) << text.toStdString();
        }
        // -2 as the default keeps a refused time apart from any real result from 0 to 86399.999.
        const double seconds = TimeFromText(text, -2);
        ASSERT_TRUE(seconds == -2 || (seconds >= 0 && seconds < 86400)) << text.toStdString();
    }
    // At least one random text must have been read as a date, or the range checks above would
    // never have run.
    EXPECT_GT(datesRead, 0); // the invariant was checked on real dates too
}

TEST(Fuzz, IniReaderKeepsItsInvariantsOnRandomFiles)
{
    // Logging is reset before and after, so warnings about broken files do not reach other tests.
    ResetLogging();
    ScopedWorkDir dir;
    std::mt19937 random(1899);
    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    // Every save is flushed to the disk, so only every 25th round saves; the
    // parser itself gets many more rounds in memory below.
    for (int round = 0; round < 100; ++round) {
        WriteBytes(path, RandomBytes(random, 300));
        // The second argument alternates each round, so both settings read the same kind of input.
        tZeb_IniFile ini(path, round % 2 == 0, false, false);
        const QStringList sections = ini.ReadSections();
        // removeDuplicates returns how many names it dropped; 0 means every section name is
        // unique.
        ASSERT_EQ(QStringList(sections).removeDuplicates(), 0);
        for (const QString &section : sections) {
            ASSERT_TRUE(ini.SectionExists(section));
            for (const QString &key : ini.ReadSection(section)) {
                ASSERT_TRUE(ini.ValueExists(section, key));
                ini.ReadString(section, key, QStringLiteral("d"));
            }
        }
        ASSERT_FALSE(ini.Dirty()); // reading existing keys changes nothing
        // Saves happen in rounds 0, 25, 50 and 75 only.
        if (round % 25 != 0)
            continue;
        ini.WriteString(QStringLiteral("FUZZ"), QStringLiteral("round"), QString::number(round));
        ASSERT_TRUE(ini.UpdateFile());
        // A new reader of the saved file must find the written value and the same list of
        // sections.
        tZeb_IniFile reread(path, round % 2 == 0, true, false);
        ASSERT_EQ(reread.ReadInteger(QStringLiteral("FUZZ"), QStringLiteral("round"), -1), round);
        ASSERT_EQ(reread.ReadSections(), ini.ReadSections());
    }
    ResetLogging();
}

TEST(Fuzz, ParsedSectionsAreConsistentAndSavedTextParsesToItself)
{
    std::mt19937 random(30121899);
    for (int round = 0; round < 2000; ++round) {
        // The comment marker alternates between ";" and none; the second parser is given the same
        // marker.
        IniSections first(round % 2 == 0 ? QStringLiteral(";") : QString());
        first.parse(DecodeText(RandomBytes(random, 200)));
        for (const QString &section : first.names()) {
            ASSERT_TRUE(first.exists(section));
            for (const QString &key : first.keys(section)) {
                bool found = false;
                first.value(section, key, &found);
                ASSERT_TRUE(found);
            }
        }
        const QString saved = first.toText();
        IniSections second(first.commentMarker());
        second.parse(saved);
        // Text written from the parse must be stable: parsing it and writing it again gives
        // exactly the same text.
        ASSERT_EQ(second.toText(), saved);
    }
}

} // namespace
