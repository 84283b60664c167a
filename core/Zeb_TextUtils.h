#pragma once

#include <QString>
#include <QStringList>

// Text, number and date helpers shared by every part of the program: splitting
// setting and command texts into words, converting them, numbered message texts,
// caption translation and reading typed dates and times.
//
// Word lists: a word is a maximal run of characters that are not in `delims`;
// runs of delimiters collapse, so a word list never holds an empty word. Words
// are counted from 1.

int WordCount(const QString &text, const QString &delims);
QString ExtractWord(int n, const QString &text, const QString &delims);
// 1-based character position of word n; 0 and *found = false when there is none.
int WordPosition(int n, const QString &text, const QString &delims, bool *found = nullptr);
// All words in order.
QStringList WordList(const QString &text, const QString &delims);
// True when a word of `list` equals `word` (exact) or begins with it (not exact);
// letter case never matters.
bool IsIncluded(const QString &word, const QString &list, const QString &delims, bool exact);
// The list without every word equal to `word` (case-sensitive); each remaining
// word is followed by `delims`.
QString RemoveWord(const QString &word, const QString &list, const QString &delims);

int IntOfWord(int n, const QString &text, int def, const QString &delims);
double DecimalOfWord(int n, const QString &text, const QString &delims, double def);
bool BoolOfWord(int n, const QString &text, bool def, const QString &delims);

// Boolean words: true = "ON,1,TRUE,YES,J,Y,WAHR", false = "OFF,0,FALSE,NO,N,FALSCH".
extern const QString kTrueWords;
extern const QString kFalseWords;

// Decimal integer, or hexadecimal when the text ends in "H", begins with "0x" or
// "$" (letter case ignored); blanks around are ignored; else `def`.
qint64 TextToInt64(const QString &text, qint64 def);
int TextToInt(const QString &text, int def);
// Blanks removed, decimal comma or point, empty text is 0; else `def`.
double TextToDecimal(const QString &text, double def);
bool TextToBool(const QString &text, bool def);

// Removes leading and trailing characters with codes up to 32.
QString TrimControl(const QString &text);
// Removes leading and trailing blanks only.
QString TrimBlanks(const QString &text);
QString RemoveChars(const QString &text, const QString &set);
QString TranslateChars(const QString &text, const QString &from, const QString &to);
// Every occurrence of `oldText`, compared case-insensitively, becomes `newText`.
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);
// Without blanks, "ß" -> "ss", "ä" -> "ae", "ö" -> "oe", "ü" -> "ue".
QString KeyForm(const QString &text);
// Skips leading delimiters, returns the text up to the next delimiter and removes
// it and that delimiter from `text`.
QString NextToken(QString &text, const QString &delims);
// Each `placeholder` in `templ` is replaced left to right by the next token of
// `args` (split at `argDelims`); placeholders left over are removed. When `args`
// is exactly the placeholder character the template is returned unchanged.
QString FillPlaceholders(const QString &templ, QChar placeholder, const QString &args, const QString &argDelims);

// Numbered message texts from "<program>.ASC" and "ZEB_INFO.ASC" in the work
// directory (plus up to two files named comma-separated in `extraFiles`).
QString MessageText(int number, const QString &args);
void LoadMessageFiles(const QString &extraFiles = QString());
// The name of a language number ([DEFAULT] Language): 1 "German", 2
// "English", empty for the others. The message texts come from
// "<program>_<name>.ASC" when that file exists, else from "<program>.ASC".
QString LanguageName(int language);
// Forgets the loaded message texts, so the next MessageText loads them again.
void ResetMessageTexts();

// Caption translation through the resource-string file.
QString TranslateCaption(const QString &section, const QString &keyText, const QString &def);
// As TranslateCaption, with every "&" removed from the result.
QString TranslateCaptionPlain(const QString &section, const QString &keyText, const QString &def);
// Closes the resource-string file (saving keys added to it) so it is opened anew.
void CloseResourceStrings();

// Date serial: days since 30.12.1899 with the time of day as fraction.
using TDateTime = double;
// The date (and optional time) typed in one of the accepted patterns, or -1.
TDateTime DateFromText(const QString &text);
// Seconds since midnight, or `def` when no time pattern fits.
double TimeFromText(const QString &text, double def);

class QDateTime;
class QDate;
TDateTime ToDateSerial(const QDateTime &value);
TDateTime ToDateSerial(const QDate &value);
QDateTime FromDateSerial(TDateTime serial);
