/*
 * Shows the ranked preparation methods of a tea as rank boxes and writes the ranks back into the
 * article's Zubereitung field. Refresh loads the field into the boxes with showing_ set, so those
 * changes are not taken as choices. A real choice while the data set is editing clears the same
 * rank in other boxes and rebuilds the field from ranks 1 to 3.
 */
#include "domain/ui/Kalvo_LALagerZubereitungsFrame.h"

#include "data/engine/Zeb_DbDataSet.h"
#include "domain/Kalvo_Article.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {
const QString kField = QStringLiteral("Zubereitung");
} // namespace

TKalvo_LALagerZubereitungsFrame::TKalvo_LALagerZubereitungsFrame(const QStringList &names, QWidget *parent)
    : QWidget(parent), names_(names)
{
    setObjectName(QStringLiteral("LALagerZubereitungsFrame"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    // The left column fills first: with 5 names half is 3, so names 0 to 2 go in grid column 0 and
    // names 3 and 4 in column 2, each with its label beside it.
    const int half = int(names_.size() + 1) / 2;
    for (int i = 0; i < names_.size(); ++i) {
        auto *box = new QComboBox(this);
        box->setObjectName(QStringLiteral("Rank_%1").arg(i));
        box->addItems({QStringLiteral("<none>"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        box->setEnabled(false);
        const int column = i < half ? 0 : 2;
        const int row = i < half ? i : i - half;
        grid->addWidget(box, row, column);
        grid->addWidget(new QLabel(names_[i], this), row, column + 1);
        connect(box, &QComboBox::currentIndexChanged, this, [this, i](int) {
            if (!showing_)
                chosen(i);
        });
        Boxes << box;
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TKalvo_LALagerZubereitungsFrame::SetDataSet(DbDataSet *dataSet)
{
    dataSet_ = dataSet;
    Refresh();
}

void TKalvo_LALagerZubereitungsFrame::Refresh()
{
    DbField *field = dataSet_ ? dataSet_->findField(kField) : nullptr;
    // A record counts when the set is open and either has rows or is editing; the boxes are
    // enabled only while it is editing.
    const bool hasRecord = field && dataSet_->isOpen() && (!dataSet_->isEmpty() || dataSet_->isEditing());
    const QString text = hasRecord ? field->asString() : QString();
    showing_ = true;
    for (int i = 0; i < Boxes.size(); ++i) {
        Boxes[i]->setCurrentIndex(ZubereitungRank(text, names_[i]));
        Boxes[i]->setEnabled(hasRecord && dataSet_->isEditing());
    }
    showing_ = false;
}

int TKalvo_LALagerZubereitungsFrame::Rank(const QString &name) const
{
    const int i = int(names_.indexOf(name));
    // An unknown name has rank 0.
    return i < 0 ? 0 : Boxes[i]->currentIndex();
}

void TKalvo_LALagerZubereitungsFrame::SetRank(const QString &name, int rank)
{
    const int i = int(names_.indexOf(name));
    // Boxes that are disabled (not editing) are left unchanged. An enabled change goes through
    // chosen, just like a click.
    if (i >= 0 && Boxes[i]->isEnabled())
        Boxes[i]->setCurrentIndex(rank);
}

void TKalvo_LALagerZubereitungsFrame::chosen(int index)
{
    // A choice made while not editing is undone by showing the field again.
    if (!dataSet_ || !dataSet_->isEditing())
        return Refresh();
    const int rank = Boxes[index]->currentIndex();
    showing_ = true;
    for (int i = 0; i < Boxes.size(); ++i) {
        if (i != index && rank > 0 && Boxes[i]->currentIndex() == rank)
            Boxes[i]->setCurrentIndex(0);
    }
    showing_ = false;
    // ranked[0] to ranked[2] hold the names of ranks 1 to 3, left empty where no box has that
    // rank.
    QStringList ranked{QString(), QString(), QString()};
    for (int i = 0; i < Boxes.size(); ++i) {
        if (Boxes[i]->currentIndex() > 0)
            ranked[Boxes[i]->currentIndex() - 1] = names_[i];
    }
    if (DbField *field = dataSet_->findField(kField))
        field->setValue(WriteZubereitung(ranked));
}
