#pragma once

#include <QString>

class SearchLevels;

// What one phrase of a simple filter asks for.
struct SimpleFilterPhrase {
    int level = 0; // 0: the phrase names no field
    QString field;
    QString value;
};

// Reads one phrase, e.g. "Ort>=Bern" or "not (Name=Mei)": level 4 when its
// first word is "not"; otherwise the last of "=", "<", ">", "!" before its final
// character decides (= 1, > 2, < 3, ! 4; none: 1). Field and value are the
// first two words at blanks and the operator characters, without parentheses;
// "*" is removed from the value.
SimpleFilterPhrase ReadSimpleFilterPhrase(const QString &phrase);

// Fills the levels from a one-line filter such as "Name=Mei Ort>3000 SORT Name".
// An SQL statement (IsStatement) is not parsed: false, the levels unchanged.
// Otherwise all values are cleared first, the words are collected into phrases up to the
// keywords AND, OR, END and SORT (any case), and each phrase sets its value
// (SearchLevels::SetValue) or, for the field SORT, the sort. "~" stands for ";".
bool ParseSimpleFilter(const QString &text, SearchLevels &levels);
