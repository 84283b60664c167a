#pragma once

#include <QString>
#include <QVariant>
#include <vector>

// Picture masks of the input fields: a mask says, character by character,
// what may be typed where and how a value is shown. docs/picture-masks.md
// describes the characters for users.
//
// Text, character, boolean, date and time kinds are edited by position: the
// shown text is as long as the mask, every input place holds one character
// (a blank while empty) and the other mask characters stand fixed. Number
// kinds are edited as a number: sign, digits and decimal comma are typed
// freely within the places the mask has, and the grouping marks follow.

// The data kinds of a masked field, in this order.
enum class TPictureKind {
    String,
    Char,
    Boolean,
    YesNo,
    LongInt,
    Word,
    Integer,
    Byte,
    ShortInt,
    Real,
    Extended,
    Double,
    Single,
    Comp,
    Date,
    Time,
    DateTime,
};
bool IsNumericKind(TPictureKind kind);
bool IsIntegerKind(TPictureKind kind);
bool HasDatePart(TPictureKind kind);
bool HasTimePart(TPictureKind kind);

// The mask a kind uses when none is given: dates "dd,mm,yyyy", times
// "hh:mm:ss", date-times both, booleans and characters one place; text and
// numbers none (free text, any number).
QString DefaultPicture(TPictureKind kind);

class TPictureMask {
public:
    // What one place of a positional mask takes.
    enum class Place {
        Fixed,      // a shown mask character
        Digit,      // "9": a digit or a blank
        DigitOnly,  // "i": a digit
        DigitSign,  // "#": a digit, a sign or a blank
        Upper,      // "!": any character, upper-cased
        Lower,      // "L": any character, lower-cased
        Any,        // "X": any character
        Day,        // dd
        Month,      // mm (month)
        MonthBlank, // MM (month, leading blank)
        MonthName,  // nnn
        Year2,      // yy
        Year4,      // yyyy
        Hour24,     // hh
        Hour12,     // HH (1..12, leading blank)
        Minute,     // mm or MM after an hour
        Second,     // ss or SS
        AmPm,       // tt
    };

    TPictureMask() = default;
    // An empty mask takes the kind's default picture.
    TPictureMask(const QString &mask, TPictureKind kind);

    const QString &Mask() const { return mask_; }
    TPictureKind Kind() const { return kind_; }
    bool IsNumeric() const { return IsNumericKind(kind_); }
    // No mask at all: any text, any number.
    bool IsFree() const { return mask_.isEmpty(); }
    // Places of a positional mask (= the shown text's length).
    int Length() const { return int(places_.size()); }
    Place PlaceAt(int position) const { return places_.at(size_t(position)).place; }
    bool IsInput(int position) const { return PlaceAt(position) != Place::Fixed; }
    // The shown character of a fixed place.
    QChar FixedAt(int position) const { return places_.at(size_t(position)).shown; }
    // The first and last place of the group or run of input places at `position`.
    int GroupStart(int position) const { return places_.at(size_t(position)).groupStart; }
    int GroupEnd(int position) const { return places_.at(size_t(position)).groupEnd; }

    // Number layout: places before the decimal comma (0: unlimited), decimals
    // (-1: any), grouping, sign, zero-padded places, text before and after.
    int IntegerPlaces() const { return integerPlaces_; }
    int Decimals() const { return decimals_; }
    bool Grouped() const { return grouped_; }
    bool SignAllowed() const { return signAllowed_; }
    int ZeroPlaces() const { return zeroPlaces_; }
    const QString &Prefix() const { return prefix_; }
    const QString &Suffix() const { return suffix_; }

    // The character stored at an input place for a typed character, or a null
    // QChar when the place refuses it.
    QChar Accept(int position, QChar typed) const;
    // The empty shown text: blanks at the input places.
    QString BlankText() const;

private:
    struct Slot {
        Place place = Place::Fixed;
        QChar shown;
        int groupStart = 0;
        int groupEnd = 0;
    };
    void parsePositional();
    void parseNumber();

    QString mask_;
    TPictureKind kind_ = TPictureKind::String;
    std::vector<Slot> places_;
    int integerPlaces_ = 0;
    int decimals_ = -1;
    bool grouped_ = false;
    bool signAllowed_ = true;
    int zeroPlaces_ = 1;
    QString prefix_;
    QString suffix_;
};

// ---- values

// The shown text of a value of the mask's kind: a QString for text kinds, a
// bool, a number (double or integer), a QDate, QTime or QDateTime. A null
// value shows the empty text. A number too large for the mask shows as many
// "*" as the mask is long.
QString FormatPicture(const TPictureMask &mask, const QVariant &value);

// A shown text read back. Empty text is a valid null value (no date, no
// number); a text that is no value of the kind is not valid.
struct TPictureValue {
    QVariant value;
    bool valid = false;
};
TPictureValue ReadPicture(const TPictureMask &mask, const QString &text);

// A typed number: blanks and the prefix and suffix of the mask removed; under
// a grouping mask "." marks thousands and "," decimals, otherwise both mark
// decimals. NaN when it is no number.
double PictureNumber(const TPictureMask &mask, const QString &text);

// ---- editing

struct TPictureEdit {
    QString text;
    int caret = 0;
    bool accepted = false; // false: the text is unchanged
};
// One typed character at the caret, inserted (the following characters of its
// group move right; a full group refuses) or overwriting.
TPictureEdit ApplyPictureKey(const TPictureMask &mask, const QString &text, int caret, QChar key, bool insert);
// Delete (forward) or Backspace at the caret.
TPictureEdit DeletePictureChar(const TPictureMask &mask, const QString &text, int caret, bool backwards);
// Empties the characters from `start` up to `end` (a selection).
TPictureEdit ClearPictureRange(const TPictureMask &mask, const QString &text, int start, int end);
// Types `pasted` character by character; what does not fit is dropped and
// the edit counts as not accepted.
TPictureEdit PastePictureText(const TPictureMask &mask, const QString &text, int caret, const QString &pasted,
                              bool insert);
