#pragma once

#include "domain/Kalvo_Blend.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class DbDataSet;
class DbDatabase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The recipe of a blend: the base teas with their amounts and prices, the
// blend's price per kilogram, the pack units with multiplier and fixed
// costs, and the take-over of a price into the article. Every figure comes
// from the blend rules (Kalvo_Blend); the frame only shows and collects.
class TKalvo_LAMischteeFrame : public QWidget {
    Q_OBJECT
public:
    TKalvo_LAMischteeFrame(DbDatabase *database, const QString &table, const QString &baseField,
                           QWidget *parent = nullptr);

    // Shows a recipe (the memo's text).
    void LoadRecipe(const QString &text);
    // The recipe as the grids and boxes hold it now, totals computed.
    BlendRecipe CurrentRecipe();
    // Recomputes totals, the warning and the pack price from the grids.
    void Recalculate();
    // F3 in the article column of a grid: the articles whose number begins
    // with the typed text; one found is taken at once, several are offered.
    bool SearchArticle(QTableWidget *grid, int row);
    void AddTeaRow();
    void DeleteTeaRow();
    void SetPercent(bool percent);
    // Selects a pack unit by name (a new name renames the current one).
    void ChoosePack(int index);
    QString PackName() const;

    QTableWidget *TeaGrid = nullptr;
    QTableWidget *CostGrid = nullptr;
    QCheckBox *ProzentBox = nullptr;
    QLabel *WarningLabel = nullptr;
    QLabel *GesamtMengeLabel = nullptr;
    QLabel *PreisProKgLabel = nullptr;
    QComboBox *PackBox = nullptr;
    QLineEdit *TeeMengeEdit = nullptr;
    QLineEdit *MultiEdit = nullptr;
    QLabel *NebenkostenLabel = nullptr;
    QLabel *PreisProVPLabel = nullptr;
    QCheckBox *PreisKgBox = nullptr;
    QCheckBox *PreisVPBox = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTeas();
    void showPack();
    void readTeas();
    void readPack();
    void headers();

    DbDatabase *database_;
    QString table_;
    QString baseField_;
    BlendRecipe recipe_;
    int pack_ = 0;
    bool showing_ = false;
};

// The modal window "Basistees" around the frame with "Übernehmen" and
// "Schließen"; the two take-over boxes are kept in [Lager].
class TKalvo_MischteeForm : public QDialog {
    Q_OBJECT
public:
    TKalvo_MischteeForm(DbDataSet *article, const QString &memoField, const QString &baseField,
                        QWidget *parent = nullptr);
    ~TKalvo_MischteeForm() override;

    // "Übernehmen": the recipe into the article, the chosen price into its
    // purchase price; false when the article could not be stored.
    bool TakeOver();

    TKalvo_LAMischteeFrame *Frame = nullptr;
    QPushButton *TakeOverButton = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void done(int result) override;

private:
    QPointer<DbDataSet> article_;
    QString memoField_;
};

// Opens the blend window for the current article: the stored recipe's
// prices are brought up to date first. A field that is not a memo field
// closes it at once (answers false). Tests reach the open window through
// the hook, which gets it before it waits for the user.
bool OpenBlendWindow(DbDataSet *article, const QString &memoField, const QString &baseField, QWidget *parent);
using BlendWindowHook = std::function<void(TKalvo_MischteeForm &form)>;
void SetBlendWindowHook(BlendWindowHook hook);
