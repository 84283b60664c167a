#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class DbDataSet;
class QComboBox;

// The preparation methods of a tea: one rank box ("<none>", "1", "2", "3")
// per method name in two columns. A rank is given to one name only; the
// field Zubereitung keeps the names of ranks 1 to 3. The boxes change only
// while the article is being edited.
class TKalvo_LALagerZubereitungsFrame : public QWidget {
    Q_OBJECT
public:
    // `names`: [Lager] ZubereitungsNames.
    explicit TKalvo_LALagerZubereitungsFrame(const QStringList &names, QWidget *parent = nullptr);

    // The article data set whose field Zubereitung the boxes show.
    void SetDataSet(DbDataSet *dataSet);
    // Shows the field and enables the boxes while the data set is editing.
    void Refresh();
    // Gives `name` the rank (0 none) as a choice in its box would.
    void SetRank(const QString &name, int rank);
    int Rank(const QString &name) const;

    QList<QComboBox *> Boxes;

private:
    void chosen(int index);
    QStringList names_;
    QPointer<DbDataSet> dataSet_;
    bool showing_ = false;
};
