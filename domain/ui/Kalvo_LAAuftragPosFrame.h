#pragma once

#include "domain/Kalvo_OrderHeader.h"
#include "domain/Kalvo_OrderLines.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TDBM1;
class TKalvo_LagerViewFrame;

// The line mask of an order ("ETMaterialFrame1"): the lines of the order
// shown in the order mask, their list and one line's fields. Pricing and
// booking are the order-line service's; the mask only hands it the line at
// the right moments and shows what it did: the article's information texts,
// the special-price box in its colour, the pick-up label, the weight locked
// by GewichtSperren and the line's article in the article view.
class TKalvo_LAAuftragPosFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TKalvo_LAAuftragPosFrame(QWidget *parent = nullptr);
    ~TKalvo_LAAuftragPosFrame() override;

    // Binds the module's order lines; false without the line table.
    bool Open(TDBM1 &module);
    // The article view that follows the current line (may be null).
    void SetArticleView(TKalvo_LagerViewFrame *view);

    int InstanceCount(int delta) override;
    void ApplyFieldChange(QWidget *control, int key) override;
    void BeforePostRecord(DbDataSet *table) override;
    void OnBrowse(DbDataSet *table) override;
    void OnBeginEdit(DbDataSet *table) override;
    // Entering the lines stores the order's own edit first, sends the order
    // mask's actions to the lines and shows the article tab below.
    void ActivateFrame(const QString &handler) override;

    // Shows what belongs to the current line: the weight's lock, the
    // special-price colour, the pick-up label and the article view.
    void ShowLineState();
    // The colour a line is drawn in (empty: the grid's own).
    QString LineColourOf(bool sonderpreis, const QString &artikelnummer) const;
    // The background of a row of the line list (invalid: the grid's own).
    QColor RowColour(int row) const;

    QCheckBox *SonderpreisBox = nullptr;
    QLabel *AbholerLabel = nullptr;

private:
    void buildMask(TZebDataSource *source);
    // The article typed or chosen for the line; an unknown one may be created
    // in the article mask. True when it was, so that the line is booked.
    bool chooseArticle(DbDataSet &line, const QString &articleNumber);

    QPointer<TDBM1> module_;
    QPointer<TKalvo_LagerViewFrame> articleView_;
    LineColours colours_;
    QColor specialColour_;
    DbSubscription scrollHook_;
};
