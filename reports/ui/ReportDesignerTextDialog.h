#pragma once

#include "reports/ReportText.h"

#include <QDialog>
#include <QMap>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ReportResources;

// Editing a text object: its content with the data fields of the bound data
// sets, the report variables and the system values to pick from, its display
// format, its highlight and its script run before it is printed.
class ReportDesignerTextDialog : public QDialog {
    Q_OBJECT

public:
    // `fields`: data set user name -> field names.
    ReportDesignerTextDialog(const ReportText &text, const QMap<QString, QStringList> &fields,
                             const QStringList &variables, const ReportResources *resources, QWidget *parent = nullptr);

    // Writes what was edited into `target`.
    void applyTo(ReportText &target) const;
    QPlainTextEdit *contentEditor() const { return content; }
    QTreeWidget *fieldTree() const { return fields; }
    // What a double click on an entry inserts (for tests).
    static QString expressionFor(const QTreeWidgetItem *item);

private:
    void insertEntry(QTreeWidgetItem *item);
    void chooseColor(QPushButton *button, QColor &color);

    const ReportResources *resources;
    QPlainTextEdit *content = nullptr;
    QTreeWidget *fields = nullptr;
    QComboBox *formatKind = nullptr;
    QComboBox *formatPattern = nullptr;
    QLineEdit *decimalSeparator = nullptr;
    QLineEdit *thousandSeparator = nullptr;
    QLineEdit *condition = nullptr;
    QPushButton *highlightFont = nullptr;
    QPushButton *highlightFill = nullptr;
    QCheckBox *highlightBold = nullptr;
    QPlainTextEdit *script = nullptr;
    QColor fontColor;
    QColor fillColor;
};
