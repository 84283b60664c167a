#pragma once

#include "data/Zeb_SearchBufferLevels.h"
#include "data/engine/Zeb_DbDataSet.h"

#include <QList>
#include <QPointer>
#include <QString>

class QWidget;

// The search mask of a data-entry mask: search entries laid over the mask's
// data controls, the criteria on four levels and the SELECT built from them.
//
// Entries are plain Qt widgets named "_" + field key + "_" + number (see
// SearchEntryName): QLineEdit, QCheckBox (three states: partially checked means
// no criterion), QComboBox, QPlainTextEdit or QTextEdit. Each belongs to the
// mask control bound to the same field (GetControlFieldName).
class TZebSearchBuffer {
public:
    // Attaches every entry to the mask control of its field; entries without
    // one are left out. The levels get one empty item per field.
    void Bind(const QList<QWidget *> &entries, const QList<QWidget *> &maskControls);
    // Stores what the entries show as the values of the level.
    void ReadEntries(int level);
    // Shows the level's values in the entries with the level's pad character.
    void ShowLevel(int level);
    void ClearLevel(int level, const QString &keep = QString()) { levels_.ClearLevel(level, keep); }
    bool SetValue(int level, const QString &field, const QString &value)
    {
        return levels_.SetValue(level, field, value);
    }

    // Fills the levels from a simple filter (see ParseSimpleFilter); false for
    // an SQL statement, which is left alone.
    bool ParseSimpleFilter(const QString &text);
    // The SELECT of the bound data set with the criteria of all levels (see
    // BuildSearchStatement) and the sort, which is cleared afterwards. False,
    // with lastError() saying why, when a criterion does not fit its field.
    bool BuildStatement(bool withSelect, bool fullText, QString *sql, bool orMode);
    const QString &lastError() const { return lastError_; }

    SearchLevels &levels() { return levels_; }
    // The data set of the bound mask controls (null before Bind).
    DbDataSet *dataSet() const { return dataSet_; }

    // The pad character a masked entry shows on the level: "*", ">", "<", "!".
    static QChar PadCharacter(int level);

private:
    struct Entry {
        QPointer<QWidget> widget;
        QString field;
    };

    QList<Entry> entries_;
    SearchLevels levels_;
    QPointer<DbDataSet> dataSet_;
    QString lastError_;
};
