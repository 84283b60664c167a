/*
 * Checks the file helpers: decoding bytes as UTF-8 with a Windows-1252 fallback, reading a text
 * file, writing one atomically, turning backslashes into slashes, and finding a file whose name
 * differs only in letter case.
 */
#include "core/Zeb_FileUtils.h"

#include "support/PrintQt.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(DecodeText, ReadsUtf8WithOrWithoutByteOrderMark)
{
    EXPECT_EQ(DecodeText(QByteArray("Gr\xC3\xBCntee")), QStringLiteral("Grüntee"));
    // The UTF-8 byte order mark EF BB BF is dropped and not returned as a character.
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBFTee")), QStringLiteral("Tee"));
    EXPECT_EQ(DecodeText(QByteArray()), QString());
}

TEST(DecodeText, FallsBackToWindows1252ForInvalidUtf8)
{
    // 0xFC is "ü", 0x80 the euro sign, 0x9F "Ÿ" in Windows-1252.
    EXPECT_EQ(DecodeText(QByteArray("Gr\xFCntee \x80 \x9F")), QStringLiteral("Grüntee € Ÿ"));
}

TEST(ReadTextFile, FailsForAMissingFileAndReadsAnExistingOne)
{
    ScopedWorkDir dir;
    QString text = QStringLiteral("unchanged");
    // A failed read returns false and leaves the output string as it was.
    EXPECT_FALSE(ReadTextFile(dir.filePath(QStringLiteral("missing.txt")), &text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    // 0xE4 alone is not valid UTF-8, so the file is read as Windows-1252 and gives "ä".
    WriteBytes(dir.filePath(QStringLiteral("alt.txt")), QByteArray("M\xE4rz"));
    ASSERT_TRUE(ReadTextFile(dir.filePath(QStringLiteral("alt.txt")), &text));
    EXPECT_EQ(text, QStringLiteral("März"));
}

TEST(WriteTextFileAtomic, ReplacesTheFileWithUtf8Text)
{
    ScopedWorkDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ini"));
    WriteUtf8(path, QStringLiteral("old content that is longer than the new one"));
    ASSERT_TRUE(WriteTextFileAtomic(path, QStringLiteral("Größe=1\n")));
    // The new text is stored as UTF-8 without a byte order mark, and nothing of the longer old
    // content is left after it.
    EXPECT_EQ(ReadBytes(path), QByteArray("Gr\xC3\xB6\xC3\x9F"
                                          "e=1\n"));
    // Only out.ini is in the folder afterwards, so no temporary file from the atomic write is left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.ini")});
}

TEST(WriteTextFileAtomic, ReportsAFolderThatDoesNotExist)
{
    ScopedWorkDir dir;
    QString error;
    EXPECT_FALSE(WriteTextFileAtomic(dir.filePath(QStringLiteral("nofolder/out.ini")), QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(NormalizePath, TurnsBackslashesIntoSlashes)
{
    EXPECT_EQ(NormalizePath(QStringLiteral("DATASETTINGS\\Adressen.INI")), QStringLiteral("DATASETTINGS/Adressen.INI"));
    EXPECT_EQ(NormalizePath(QStringLiteral("a/b")), QStringLiteral("a/b"));
}

TEST(FindFileNoCase, FindsAFileWhateverItsLetterCase)
{
    ScopedWorkDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Sub")));
    WriteUtf8(dir.filePath(QStringLiteral("Sub/Kalvorix.INI")), QStringLiteral("x"));
    // A relative path is looked up from the current folder; the backslash is turned into a slash
    // and the file name is matched in any letter case.
    EXPECT_EQ(FindFileNoCase(QStringLiteral("Sub\\KALVORIX.ini")), QStringLiteral("Sub/Kalvorix.INI"));
    EXPECT_EQ(FindFileNoCase(dir.filePath(QStringLiteral("Sub/kalvorix.ini"))),
              dir.filePath(QStringLiteral("Sub/Kalvorix.INI")));
    EXPECT_EQ(FindFileNoCase(QStringLiteral("Sub/Kalvorix.INI")), QStringLiteral("Sub/Kalvorix.INI"));
    // With no file of that name in any case, the path comes back unchanged.
    EXPECT_EQ(FindFileNoCase(QStringLiteral("Sub/other.ini")), QStringLiteral("Sub/other.ini"));
    // The folder part must be written as it is.
    EXPECT_EQ(FindFileNoCase(QStringLiteral("sub/kalvorix.ini")), QStringLiteral("sub/kalvorix.ini"));
    WriteUtf8(dir.filePath(QStringLiteral("zeb_info.asc")), QStringLiteral("x"));
    EXPECT_EQ(FindFileNoCase(QStringLiteral("ZEB_INFO.ASC")), QStringLiteral("zeb_info.asc"));
}

} // namespace
