#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The criteria of a search mask on its four levels. Every level holds one item
// per search entry (field name and the value typed for it); an empty value is
// no criterion.
enum SearchLevel : int {
    SEARCH_EQUAL = 1, // equal, for text "begins with"
    SEARCH_FROM = 2,  // >=
    SEARCH_TO = 3,    // <=
    SEARCH_NOT = 4,   // <>, for text "does not begin with"
};
constexpr int kSearchLevelCount = 4;

struct SearchItem {
    QString field;
    QString value;
};

// The form in which a field name is compared with the field part of a search
// entry's name: without blanks, lower-case umlauts and "ß" written out, without
// ".", "-" and ",", in lower case.
QString SearchFieldKey(const QString &fieldName);
// "_" + key of the field + "_" + number: the name of a search entry.
QString SearchEntryName(const QString &fieldName, int number);
// The field part of an entry name: between the leading "_" and the last "_".
QString SearchEntryField(const QString &entryName);

// The value with its placeholders resolved: "$DATE" (optionally followed by a
// signed number of days), "$MONTHDAY1", "$MONTHDAY31" and "$YEARDAY1" make the
// whole value a date in the program's short date format; "$TIME", "$USERID" and
// "$STATIONID" are replaced where they stand. Letter case is ignored.
QString ExpandSearchValue(const QString &value, const QDate &today, const QTime &now);

class SearchLevels {
public:
    // One item per field on every level, all values empty; the sort is cleared.
    void setFields(const QStringList &fields);
    const QStringList &fields() const { return fields_; }
    // The field as it was given to setFields, matched by SearchFieldKey; empty when unknown.
    QString fieldNamed(const QString &name) const;

    const QList<SearchItem> &items(int level) const;
    QString value(int level, const QString &field) const;
    // Stores the value as it stands; false when the level or the field is unknown.
    bool storeValue(int level, const QString &field, const QString &value);
    // Stores the value with its placeholders resolved (ExpandSearchValue with
    // today's date and time); a field without an entry is ignored (false).
    bool SetValue(int level, const QString &field, const QString &value);
    // Empties the values of the level except those of the fields in the comma
    // list `keep`; level 1 also clears the sort.
    void ClearLevel(int level, const QString &keep = QString());
    void clearAll();

    const QString &sort() const { return sort_; }
    void setSort(const QString &sort) { sort_ = sort; }

private:
    int indexOf(const QString &field) const;

    QStringList fields_;
    QList<SearchItem> levels_[kSearchLevelCount];
    QString sort_;
};
