#pragma once

#include "domain/Kalvo_Discount.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The mask of the discount scales: name and description above seven rows of
// range, unit, discount, quantity flag and active flag. It registers under
// "Preisstaffel", where the price command Staffelpreis stays with the scale
// service (which reads the scales at each command).
class TKalvo_PreisstaffelFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TKalvo_PreisstaffelFrame(QWidget *parent = nullptr);
    ~TKalvo_PreisstaffelFrame() override;

    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    int InstanceCount(int delta) override;

protected:
    void showEvent(QShowEvent *event) override;
    void BeforePostRecord(DbDataSet *table) override;

private:
    void buildControls(TZebDataSource *source);
    bool sized_ = false;
};

// The window "VK-Preise": the sale prices of one article for every customer
// group and quantity or weight step, or with "in Prozent" the discounts.
// One window for the program; the article mask refreshes it while it is open.
class TKalvo_VKPreiseForm : public QDialog {
    Q_OBJECT
public:
    explicit TKalvo_VKPreiseForm(QWidget *parent = nullptr);
    ~TKalvo_VKPreiseForm() override;

    // Builds the lines for the article (scale, unit, list price) anew.
    void ShowArticle(DbDatabase *database, const QString &article, const QString &scale, const QString &unit,
                     double listPrice);
    // The open window, if any.
    static TKalvo_VKPreiseForm *Instance();
    QString Article() const { return article_; }
    const SalePriceTable &Table() const { return table_; }
    // The cells shown now, row by row (group first).
    QStringList ShownLine(int row) const;

    QLabel *TitleLabel = nullptr;
    QTableWidget *Grid = nullptr;
    QCheckBox *InProzent = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    void fill();

    QString article_;
    SalePriceTable table_;
};
