#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

class DbDataSet;
class QComboBox;
class QLineEdit;
class QPushButton;
class TCheckListBoxFrame;
class tZeb_IniFile;

// The named column layouts of a grid: the names (LINENAMES), the current one
// and the text of each ("field:width,...").
struct TColumnLayouts {
    QStringList names;
    QString current;
    QMap<QString, QString> texts;
};

// The column chooser of "Customize Gridview": the fields as a check list in
// three columns, the ticked ones in layout order; the combo of layout names;
// the caption of the selected field; "Reset Width", "Save" and "&Delete".
class TCheckListForm : public QDialog {
    Q_OBJECT
public:
    TCheckListForm(QWidget *parent, const TColumnLayouts &layouts, const QStringList &fieldNames,
                   const DbDataSet *dataSet, tZeb_IniFile *settings);

    // The ticked names in list order, each with ":" and its width in the
    // layout shown before when that is not 0 (no widths after Reset Width).
    QString LayoutText() const;
    const TColumnLayouts &Layouts() const { return layouts_; }

    // Shows a layout; a name not yet known is added with the current ticks.
    void ChooseLayout(const QString &name);
    void SaveCurrent();
    void ResetWidth();
    // Removes the current layout after question 1018 and shows its neighbour.
    void DeleteCurrent();
    // Writes the caption of the selected field.
    void StoreCaption();

    TCheckListBoxFrame *CheckList = nullptr;
    QComboBox *LayoutCombo = nullptr;
    QLineEdit *CaptionEdit = nullptr;
    QPushButton *ResetWidthButton = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *DeleteButton = nullptr;

private:
    void showLayout(const QString &name);
    void selectionChanged();

    TColumnLayouts layouts_;
    QStringList fieldNames_;
    const DbDataSet *dataSet_;
    tZeb_IniFile *settings_;
    bool withWidths_ = true;
    QString captionField_;
};

// Opens the column chooser; on OK `layouts` gets the layouts, current one
// included, and true is answered.
bool EditColumnLayout(QWidget *parent, TColumnLayouts &layouts, const QStringList &fieldNames, const DbDataSet *dataSet,
                      tZeb_IniFile *settings, const QString &caption = QStringLiteral("Customize Gridview"));

// The field names of a data set in their order.
QStringList FieldNamesOf(const DbDataSet *dataSet);
