#pragma once

#include "data/engine/Zeb_DbTypes.h"
#include "ui/Zeb_BaseFrame.h"
#include "ui/Zeb_PopupForm.h"

#include <QStringList>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TxMaskEdit;

// ---- composing a picture mask from examples

enum class TPictureCategory { Text, Numbers, Currency, Date, Time };

struct TPictureExample {
    QString example; // what the list shows
    QString mask;
};

// "Text", "Zahlen", "Währung", "Datum", "Uhrzeit".
QStringList PictureCategoryNames();
// The examples of a category, in the order the list shows them.
const std::vector<TPictureExample> &PictureExamples(TPictureCategory category);
// The category a field type starts on: text fields "Text", whole and
// decimal numbers "Zahlen", money "Währung", dates "Datum", times and
// date-times "Uhrzeit".
TPictureCategory CategoryForField(DbFieldType type);
// The example whose mask equals the first 10 characters of `mask` (letter
// case ignored), else the first.
int PreselectedExample(const QString &mask, TPictureCategory category);
// A number mask with `decimals` places: its part before the first "." or
// blank, then "." and the places (none for 0); with a symbol its first word,
// a blank and the symbol.
QString MaskWithDecimals(const QString &mask, int decimals, const QString &symbol);
// What the example list shows with decimals: the example, "," and 1..n.
QString ExampleWithDecimals(const QString &example, int decimals);
// The sample shown under a mask: "1234" for numbers, "abcdefghijklmnop" for
// text, "141355" for times, "14031999" for dates, typed through the mask.
QString PictureSample(const QString &mask, TPictureCategory category);

// The chooser: category list, one page of examples per category (numbers
// and currency with decimals, currency with a symbol), the mask field
// "Eingabemaske" and the sample "Beispiel".
class TZebPictureMaskFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TZebPictureMaskFrame(QWidget *parent = nullptr);

    void Start(const QString &currentMask, DbFieldType fieldType);
    TPictureCategory Category() const;
    void SetCategory(TPictureCategory category);
    void ChooseExample(int row);
    void SetDecimals(int decimals);
    void SetSymbol(const QString &symbol);
    QString Mask() const;
    bool Changed() const { return changed_; }

    QListWidget *CategoryList = nullptr;
    QStackedWidget *Pages = nullptr;
    QLineEdit *MaskEdit = nullptr;     // "Eingabemaske"
    TxMaskEdit *SampleEdit = nullptr;  // "Beispiel"
    QSpinBox *Decimals[2] = {};        // numbers, currency
    QComboBox *SymbolCombo = nullptr;  // currency
    QListWidget *ExampleLists[5] = {}; // one per category

signals:
    void MaskChanged();

private:
    QWidget *makePage(TPictureCategory category);
    void refreshExamples();
    void composeMask();

    int decimals_ = 0;
    QString symbol_;
    QString baseMask_;
    bool changed_ = false;
};

// The window "Picturemask" around the chooser with "Übernehmen" (enabled
// after a change) and "Schließen".
class TZebPictureMaskForm : public TPopupForm {
    Q_OBJECT
public:
    TZebPictureMaskForm(QWidget *owner, const QString &currentMask, DbFieldType fieldType);

    TZebPictureMaskFrame *Frame = nullptr;
    QPushButton *TakeButton = nullptr;
    QPushButton *CloseButton = nullptr;

    // The mask answered: the chosen one after "Übernehmen", the current one otherwise.
    QString Result() const { return result_; }
    void Take();
    void CloseUnchanged();
    QString ExecModal();

private:
    QString result_;
};

// Lets the user compose a mask; `mask` receives it. A text field's mask is
// padded with its last character to `length` (FitPictureMask). False when
// the window was closed without taking a mask, or no display can show it.
bool ChoosePictureMask(const QString &currentMask, int length, DbFieldType fieldType, QString &mask);
