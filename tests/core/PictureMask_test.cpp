/*
 * Exercises picture masks, which drive a fixed-format edit field. Each mask character decides what
 * a typed key may become at that place, and the kind decides how the text reads back as a value.
 * Typing is simulated by feeding keys one at a time through ApplyPictureKey and DeletePictureChar.
 * Each call returns a new text, caret and accepted flag, which the next key starts from.
 * ReadPicture turns text into a value and FormatPicture goes the other way, with German
 * conventions: a ',' in the mask shows as '.', and a '.' shows as the decimal comma.
 */
#include "core/Zeb_PictureMask.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTime>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using K = TPictureKind;

// Types `keys` into the empty field, character by character, in insert mode
// (a "\b" is a Backspace); `accepted` is false when any key was refused.
TPictureEdit typeKeys(const TPictureMask &mask, const QString &keys, bool insert = true)
{
    // Typing starts from the blank rendering of the mask with the caret at the front. A refused
    // key leaves text and caret as they were, so later keys still land, but the overall flag stays
    // false.
    TPictureEdit edit{FormatPicture(mask, QVariant()), 0, true};
    for (const QChar key : keys) {
        // The last argument chooses Backspace rather than forward delete.
        const TPictureEdit next = key == QLatin1Char('\b') ? DeletePictureChar(mask, edit.text, edit.caret, true)
                                                           : ApplyPictureKey(mask, edit.text, edit.caret, key, insert);
        if (!next.accepted)
            edit.accepted = false;
        else
            edit = {next.text, next.caret, edit.accepted};
    }
    return edit;
}

// Describes one typing case: the mask and kind, the keys typed, the expected shown text and value,
// and whether every key was accepted. The value is invalid when nothing should be read.
struct KeyCase {
    const char *mask;
    K kind;
    const char *keys;
    const char *shown;
    QVariant value;
    bool accepted;
};

} // namespace

TEST(PictureMask, TypedKeysGiveShownTextAndValue)
{
    // Refusals show the place rules. 'i' takes only digits, '9' digits or blanks, and '#' also a
    // sign, while 'L' lowers and '!' raises letters. In '99-99' the literal '-' is skipped while
    // typing. Grouped numbers regroup as they are typed: '1234' into '##,###,###' shows '1.234',
    // and a ninth digit is refused because only eight places exist. 'MM' and 'HH' accept a blank
    // as a leading digit, and 'tt' turns 'p' into PM. Texts such as 31.02.1998 or 25:61 are shown
    // but read no value.
    const KeyCase cases[] = {
        // text places
        {"!XXXXXXXXX", K::String, "tee aus china", "Tee aus ch", QStringLiteral("Tee aus ch"), false},
        {"LLLL", K::String, "ABCD", "abcd", QStringLiteral("abcd"), true},
        {"!!!!", K::String, "ab1d", "AB1D", QStringLiteral("AB1D"), true},
        {"iiii", K::String, "1a2 3", "123 ", QStringLiteral("123"), false},
        {"9999", K::String, "1 2x", "1 2 ", QStringLiteral("1 2"), false},
        {"###", K::String, "-1a", "-1 ", QStringLiteral("-1"), false},
        {"99-99", K::String, "1234", "12-34", QStringLiteral("12-34"), true},
        {"XX", K::String, "a\b", "  ", QString(), true},
        {"", K::String, "frei", "frei", QStringLiteral("frei"), true},
        {"", K::Char, "ab", "a", QStringLiteral("a"), false},
        // yes/no and booleans
        {"", K::YesNo, "j", "J", true, true},
        {"", K::Boolean, "f", "F", false, true},
        {"", K::Boolean, "x", " ", QVariant(), false},
        // numbers: grouping, decimals, signs
        {"##,###,###", K::LongInt, "1234", "1.234", 1234, true},
        {"##,###,###", K::LongInt, "-1234567", "-1.234.567", -1234567, true},
        {"##,###,###", K::LongInt, "123456789", "12.345.678", 12345678, false},
        {"##,###.##", K::Double, "1234,5", "1.234,5", 1234.5, true},
        {"##,###.##", K::Double, "12,345", "12,34", 12.34, false},
        {"#####.##", K::Double, "12.5", "12,5", 12.5, true},
        {"99999", K::Word, "-12", "12", 12, false},
        {"###.##", K::Integer, "5", "5", 5, true},
        {"###", K::Byte, "300", "300", QVariant(), true},
        {"##,###.## €", K::Double, "-9,9", "-9,9 €", -9.9, true},
        // dates and times
        {"dd,mm,yyyy", K::Date, "14041998", "14.04.1998", QDate(1998, 4, 14), true},
        {"dd,mm,yyyy", K::Date, "31021998", "31.02.1998", QVariant(), true},
        {"dd,MM,yyyy", K::Date, "14 41998", "14. 4.1998", QDate(1998, 4, 14), true},
        {"dd,nnn,yyyy", K::Date, "14apr1998", "14.Apr.1998", QDate(1998, 4, 14), true},
        {"yyyy,nnn,dd", K::Date, "1998MAR14", "1998.Mar.14", QDate(1998, 3, 14), true},
        {"yyyy,mm,dd", K::Date, "19980414", "1998.04.14", QDate(1998, 4, 14), true},
        {"dd,mm", K::Date, "1404", "14.04", QDate(QDate::currentDate().year(), 4, 14), true},
        {"hh:mm", K::Time, "1330", "13:30", QTime(13, 30), true},
        {"hh:mm:ss", K::Time, "133055", "13:30:55", QTime(13, 30, 55), true},
        {"HH:MM tt", K::Time, " 130p", " 1:30 PM", QTime(13, 30), true},
        {"HH:MM tt", K::Time, "1230a", "12:30 AM", QTime(0, 30), true},
        {"hh:mm", K::Time, "2561", "25:61", QVariant(), true},
        {"dd,mm,yyyy hh:mm", K::DateTime, "140419981330", "14.04.1998 13:30",
         QDateTime(QDate(1998, 4, 14), QTime(13, 30)), true},
        {"dd,mm,yyyy", K::Date, "14a", "14.  .    ", QVariant(), false},
    };
    // Each case types into a fresh blank field and then reads the shown text back.
    for (const KeyCase &c : cases) {
        const TPictureMask mask(QString::fromUtf8(c.mask), c.kind);
        const TPictureEdit edit = typeKeys(mask, QString::fromUtf8(c.keys));
        EXPECT_EQ(edit.text, QString::fromUtf8(c.shown)) << c.mask << " " << c.keys;
        EXPECT_EQ(edit.accepted, c.accepted) << c.mask << " " << c.keys;
        // Reading uses only the shown text, so this also checks that the typed result is something
        // the reader understands.
        const TPictureValue read = ReadPicture(mask, edit.text);
        if (c.value.isValid()) {
            EXPECT_TRUE(read.valid) << c.mask << " " << c.keys;
            // Doubles are compared with a tolerance because values such as 12.34 or -9.9 have no
            // exact binary form.
            if (c.value.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(read.value.toDouble(), c.value.toDouble()) << c.mask << " " << c.keys;
            else
                EXPECT_EQ(read.value, c.value) << c.mask << " " << c.keys;
        } else {
            // A case without a value passes when the read is invalid or yields a null value. Byte
            // '300' and 31.02.1998 both land here.
            EXPECT_FALSE(read.valid && !read.value.isNull()) << c.mask << " " << c.keys;
        }
    }
}

// Describes one formatting case: the mask, the kind, the value and the exact text expected.
struct FormatCase {
    const char *mask;
    K kind;
    QVariant value;
    const char *shown;
};

TEST(PictureMask, ValuesAreShownGerman)
{
    // With no ',' in the mask, no thousands mark appears. A value too wide for its places ('###'
    // with 12345) shows as stars, and -0.001 rounds to 0,00 without a sign. '9' places pad with
    // zeros, and formatted month names are German ('Mär', 'Dez'). 'HH' without 'tt' still shows
    // 12-hour time. A null date shows only the separators. With '99-99', the literal is inserted
    // when the value lacks it.
    const FormatCase cases[] = {
        {"##########", K::LongInt, -1234, "-1234"},
        {"##,###,###", K::LongInt, -1234, "-1.234"},
        {"##,###,###.##", K::Double, 1234567.891, "1.234.567,89"},
        {"##,###,###.##", K::Double, 0.5, "0,50"},
        {"###.##", K::Double, -0.001, "0,00"},
        {"99999", K::Word, 42, "00042"},
        {"###", K::LongInt, 12345, "***"},
        {"##,###.## €", K::Double, 3.5, "3,50 €"},
        {"", K::Double, 2.25, "2,25"},
        {"", K::LongInt, QVariant(), ""},
        {"dd,mm,yyyy", K::Date, QDate(1998, 4, 14), "14.04.1998"},
        {"dd,MM,yyyy", K::Date, QDate(1998, 4, 14), "14. 4.1998"},
        {"dd,nnn,yy", K::Date, QDate(1998, 3, 14), "14.Mär.98"},
        {"yyyy,nnn,dd", K::Date, QDate(1998, 12, 1), "1998.Dez.01"},
        {"dd,mm", K::Date, QDate(1998, 4, 14), "14.04"},
        {"", K::Date, QDate(2026, 12, 14), "14.12.2026"},
        {"", K::Date, QVariant(), "  .  .    "},
        {"hh:mm", K::Time, QTime(13, 30), "13:30"},
        {"HH:MM tt", K::Time, QTime(13, 30), " 1:30 PM"},
        {"HH:MM:SS", K::Time, QTime(13, 30, 55), " 1:30:55"},
        {"", K::DateTime, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "02.01.2026 03:04:05"},
        {"!XXXXXXXXX", K::String, QStringLiteral("erster"), "Erster    "},
        {"99-99", K::String, QStringLiteral("12-34"), "12-34"},
        {"99-99", K::String, QStringLiteral("1234"), "12-34"},
        {"", K::YesNo, true, "J"},
        {"", K::Boolean, false, "F"},
    };
    // The comparison is character for character, so padding blanks count.
    for (const FormatCase &c : cases)
        EXPECT_EQ(FormatPicture(TPictureMask(QString::fromUtf8(c.mask), c.kind), c.value), QString::fromUtf8(c.shown))
            << c.mask;
}

TEST(PictureMask, GroupedNumbersReadThePointAsThousands)
{
    // Whether '.' is a thousands mark or the decimal point depends on the mask. With ',' grouping
    // in the mask it groups, so '1.234' reads as 1234.
    EXPECT_DOUBLE_EQ(PictureNumber(TPictureMask(QStringLiteral("##,###,###"), K::LongInt), QStringLiteral("1.234")),
                     1234);
    EXPECT_DOUBLE_EQ(PictureNumber(TPictureMask(QStringLiteral("##,###.##"), K::Double), QStringLiteral("1.234,5")),
                     1234.5);
    // Without grouping, '.' is read as the decimal point, and blanks among the digits are ignored.
    EXPECT_DOUBLE_EQ(PictureNumber(TPictureMask(QStringLiteral("#####.##"), K::Double), QStringLiteral("1.5")), 1.5);
    EXPECT_DOUBLE_EQ(PictureNumber(TPictureMask(QStringLiteral("#####.##"), K::Double), QStringLiteral(" 1 234,5")),
                     1234.5);
    // An empty mask with more than one decimal comma gives NaN rather than a partial number.
    EXPECT_TRUE(std::isnan(PictureNumber(TPictureMask(QString(), K::Double), QStringLiteral("1,2,3"))));
}

TEST(PictureMask, OverwriteAndInsertOnAFullMask)
{
    // All four places are filled in the first checks, so insert mode has no free place to shift
    // into.
    const TPictureMask text(QStringLiteral("XXXX"), K::String);
    // Insert into a full field is refused, overwrite replaces.
    EXPECT_FALSE(ApplyPictureKey(text, QStringLiteral("abcd"), 1, QLatin1Char('z'), true).accepted);
    // Overwrite replaces the character at the caret and moves the caret one place on, from 1 to 2.
    const TPictureEdit over = ApplyPictureKey(text, QStringLiteral("abcd"), 1, QLatin1Char('z'), false);
    EXPECT_EQ(over.text, QStringLiteral("azcd"));
    EXPECT_EQ(over.caret, 2);
    // Insert into a group with room moves the rest right.
    const TPictureEdit inserted = ApplyPictureKey(text, QStringLiteral("abc "), 1, QLatin1Char('z'), true);
    EXPECT_EQ(inserted.text, QStringLiteral("azbc"));
    // Delete moves the rest of the group left.
    EXPECT_EQ(DeletePictureChar(text, QStringLiteral("abcd"), 1, false).text, QStringLiteral("acd "));
    // A date typed over in overwrite mode.
    const TPictureMask date(QStringLiteral("dd,mm,yyyy"), K::Date);
    // Starting at caret 0 in overwrite mode, eight digits replace the eight digit places. The
    // caret jumps over each '.', so no key lands on a separator.
    TPictureEdit edit{QStringLiteral("14.04.1998"), 0, true};
    for (const QChar key : QStringLiteral("01012000"))
        edit = ApplyPictureKey(date, edit.text, edit.caret, key, false);
    EXPECT_EQ(edit.text, QStringLiteral("01.01.2000"));
    // A selection cleared, then typed.
    const TPictureEdit cleared = ClearPictureRange(date, QStringLiteral("14.04.1998"), 0, 10);
    EXPECT_EQ(cleared.text, QStringLiteral("  .  .    "));
    const TPictureMask number(QStringLiteral("##,###"), K::LongInt);
    // The range 1 to 4 of '12.345' takes out '2', '.' and '3', so the end is exclusive. The
    // remaining digits 1, 4 and 5 are regrouped, and three digits need no mark.
    EXPECT_EQ(ClearPictureRange(number, QStringLiteral("12.345"), 1, 4).text, QStringLiteral("145"));
    // Backspace in a grouped number drops the digit before the caret, the marks follow.
    const TPictureEdit back = DeletePictureChar(number, QStringLiteral("12.345"), 4, true);
    EXPECT_EQ(back.text, QStringLiteral("1.245"));
    EXPECT_EQ(back.caret, 3);
}

TEST(PictureMask, PastingTooLongTextKeepsWhatFits)
{
    const TPictureMask text(QStringLiteral("!XXX"), K::String);
    // Only four places fit, so 'darjeeling' is cut to 'Darj', with '!' raising the first letter.
    // The cut clears the accepted flag.
    const TPictureEdit pasted = PastePictureText(text, text.BlankText(), 0, QStringLiteral("darjeeling"), true);
    EXPECT_EQ(pasted.text, QStringLiteral("Darj"));
    EXPECT_FALSE(pasted.accepted);
    const TPictureMask date(QStringLiteral("dd,mm,yyyy"), K::Date);
    // Pasted separators that match the mask's own are passed over, so the whole date fits and is
    // accepted.
    const TPictureEdit pastedDate = PastePictureText(date, date.BlankText(), 0, QStringLiteral("14.04.1998"), true);
    EXPECT_EQ(pastedDate.text, QStringLiteral("14.04.1998"));
    EXPECT_TRUE(pastedDate.accepted);
    const TPictureMask number(QStringLiteral("###.##"), K::Double);
    // The paste goes into an empty text. The three integer places take 123, the surplus 4 and 5
    // are dropped, and the comma still starts the decimals. Only 6 and 7 fit there.
    const TPictureEdit pastedNumber = PastePictureText(number, QString(), 0, QStringLiteral("12345,678"), true);
    EXPECT_EQ(pastedNumber.text, QStringLiteral("123,67"));
    EXPECT_FALSE(pastedNumber.accepted);
}

// Random keys on random masks: nothing crashes, the text keeps the mask's
// length, and a value read back shows as the same text.
TEST(PictureMask, RandomTypingStaysWithinTheMaskAndFormatsStably)
{
    // The masks mix fixed-length text, date and time masks with numeric and free masks, whose
    // length may vary.
    const std::pair<const char *, K> masks[] = {
        {"!XXXXXXXXX", K::String},
        {"iiiiiiiiii", K::String},
        {"99-99", K::String},
        {"##,###,###", K::LongInt},
        {"##,###.## €", K::Double},
        {"#####.###", K::Extended},
        {"999", K::Byte},
        {"dd,mm,yyyy", K::Date},
        {"dd,nnn,yy", K::Date},
        {"HH:MM tt", K::Time},
        {"hh:mm:ss", K::Time},
        {"", K::DateTime},
        {"", K::YesNo},
        {"", K::Double},
        {"LLLL", K::String},
    };
    // The keys include digits, signs, separators, letters for month names and AM/PM, non-ASCII
    // letters, a blank and Backspace.
    const QString keys = QStringLiteral("0123456789-+,.aApPmMjnxäß !\b");
    // A fixed seed makes every run repeat the same sequence, so a failure can be reproduced.
    QRandomGenerator random(20261214);
    for (int run = 0; run < 3000; ++run) {
        const auto &[maskText, kind] = masks[random.bounded(int(std::size(masks)))];
        const TPictureMask mask(QString::fromUtf8(maskText), kind);
        TPictureEdit edit{FormatPicture(mask, QVariant()), 0, true};
        const int count = random.bounded(1, 16);
        for (int k = 0; k < count; ++k) {
            const QChar key = keys.at(random.bounded(int(keys.size())));
            // The caret is chosen afresh for each key, anywhere from 0 to the end, rather than
            // taken from the previous edit.
            const int caret = random.bounded(int(edit.text.size()) + 1);
            const bool insert = random.bounded(2) == 0;
            const TPictureEdit next = key == QLatin1Char('\b') ? DeletePictureChar(mask, edit.text, caret, true)
                                                               : ApplyPictureKey(mask, edit.text, caret, key, insert);
            // A refused key leaves the previous edit in place, just as in typeKeys.
            if (next.accepted)
                edit = next;
            ASSERT_GE(edit.caret, 0);
            ASSERT_LE(edit.caret, edit.text.size());
            // Numeric and free masks may change length as marks and signs come and go. All other
            // masks must keep exactly the mask's length.
            if (!mask.IsNumeric() && !mask.IsFree()) {
                ASSERT_EQ(edit.text.size(), mask.Length()) << maskText;
            }
        }
        const TPictureValue read = ReadPicture(mask, edit.text);
        // A text that reads no value, such as a half-typed date, has nothing to round-trip.
        if (!read.valid || read.value.isNull())
            continue;
        // The first formatted text may differ from the typed one. What must hold is that reading
        // it back and formatting again gives the same text.
        const QString shown = FormatPicture(mask, read.value);
        const TPictureValue again = ReadPicture(mask, shown);
        ASSERT_TRUE(again.valid) << maskText << " " << edit.text.toStdString() << " -> " << shown.toStdString();
        EXPECT_EQ(FormatPicture(mask, again.value), shown) << maskText << " " << edit.text.toStdString();
    }
}
