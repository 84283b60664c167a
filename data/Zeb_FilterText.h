#pragma once

#include <QString>
#include <QStringList>

// The texts of the filter dialog without its window: how the three editors
// become the filter text a grid applies, and how a filter text is split back
// into the editors.

enum class FilterMode { FreeSql = 1, AssistedSql = 2, Simple = 3 };

// What the editors of the filter dialog hold.
struct FilterEditors {
    FilterMode mode = FilterMode::Simple;
    QString selection; // assisted SQL: SELECT ... FROM ...
    QString condition; // the condition (free SQL: the whole statement)
    QString sort;      // assisted SQL: the ORDER BY list without keyword
    bool caseSensitive = false;
    bool descending = false;
};

// The field list of a table as the dialog compares names with it: every name
// upper-cased in double quotes, comma-separated.
QString FilterFieldList(const QStringList &fieldNames);

// The fields of the filtered table: all of them, and those whose comparisons
// ignore letter case (text and memo fields). Only these are wrapped in
// UPPER( ... ): a number, date or amount inside UPPER would compare as text.
struct FilterFields {
    QString all;  // FilterFieldList of every field
    QString text; // FilterFieldList of the text fields
};

// Cuts the text into tokens at control characters, blank, ( ) , ; < = > [ ]
// and copies the separators and literals ('...') unchanged. A token that is a
// field written in double quotes (any case) stays quoted; with
// `matchUnquoted` a bare field name matches too and is quoted. With `wrap`
// a text field is enclosed in UPPER( ... ), except after an ORDER token (up
// to the next ")" or ";").
QString WrapFieldNames(const QString &text, const FilterFields &fields, bool wrap, bool matchUnquoted = false);

// The filter text of the editors in their mode:
// - free SQL: the condition with every UPPER( ... ) removed and the field
//   names wrapped again;
// - assisted SQL: selection, condition (with "WHERE " in front unless it
//   begins with WHERE or GROUP) and sort ("ORDER BY " in front, names quoted,
//   never wrapped) on three lines;
// - simple filter: the condition without UPPER( ... ), " LIKE" turned into
//   "=" and double quotes removed, both outside literals only.
// Unless caseSensitive (never in the simple mode) the text is upper-cased;
// it is trimmed.
QString BuildFilterText(const FilterEditors &editors, const FilterFields &fields);

// Puts a filter text into the editors. A text with SELECT, UPDATE or DELETE
// is SQL: free mode with `forceFree`, or with `detect` when it has more than
// five lines or does not begin with SELECT; else assisted mode, cut into its
// three parts. An empty SQL editor takes `selectAll` (the SELECT of every
// field of the table). Other text is a simple filter ("%" shown as "*",
// characters 1 removed). An empty text keeps the mode. Descending and Case
// Sensitive follow the text.
void LoadFilterText(FilterEditors &editors, const QString &text, bool forceFree, bool detect, const QString &selectAll);

// Each comma item of the sort text reduced to its first word, followed by
// " DESC" when descending; joined with ",".
QString SortWithDirection(const QString &sort, bool descending);

// The editors of the filter dialog, by tag.
enum FilterEditor : int { FILTER_SELECTION = 1, FILTER_CONDITION = 2, FILTER_SORT = 3 };

// What dropping an entry of the field list (or, with `keyword`, of the
// keyword list) into an editor inserts; empty when it may not go there
// (keywords go into the selection and the condition only). Assisted SQL: a
// field name in double quotes (in the sort followed by ","); otherwise the
// entry between two blanks, a keyword beginning with "$" in double quotes.
QString FilterDropText(const QString &entry, bool keyword, FilterMode mode, int editor);

// The entries of the keyword list of a mode.
QStringList FilterKeywords(FilterMode mode);
