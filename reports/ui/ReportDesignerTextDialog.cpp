/*
 * Dialog for editing one text object. The constructor copies the text's content, display format,
 * highlight and before-print script into four tabs. It also fills a tree with data fields,
 * variables and system values; each leaf carries an expression string under a user role. A double
 * click or the Insert button puts that expression at the cursor. The highlight colours are held in
 * two members and changed through QColorDialog. Nothing reaches the text until the caller invokes
 * applyTo.
 */
#include "reports/ui/ReportDesignerTextDialog.h"

#include "reports/ReportVariables.h"
#include "reports/ui/ReportDesignerCaptions.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data role that holds the expression a tree entry inserts. Roots, data sets and categories
// have none, so choosing them inserts nothing.
enum Role { ExpressionRole = Qt::UserRole };

// An invalid colour stands for "no colour" and shows the None caption instead of a #rrggbb name.
QString colorCaption(const QColor &color, const ReportResources *resources)
{
    return color.isValid() ? color.name() : designerText(resources, "None");
}
} // namespace

ReportDesignerTextDialog::ReportDesignerTextDialog(const ReportText &text, const QMap<QString, QStringList> &dataFields,
                                                   const QStringList &variables, const ReportResources *resources,
                                                   QWidget *parent)
    : QDialog(parent), resources(resources), fontColor(text.highlight.fontColor), fillColor(text.highlight.fillColor)
{
    setWindowTitle(designerText(resources, "TextEditorTitle") + QStringLiteral(" – ") + text.name);
    resize(820, 520);
    auto *tabs = new QTabWidget(this);

    // Content with the lists to pick from.
    auto *contentPage = new QWidget(tabs);
    auto *contentLayout = new QVBoxLayout(contentPage);
    auto *hint = new QLabel(designerText(resources, "TextEditorHint"), contentPage);
    hint->setWordWrap(true);
    auto *splitter = new QSplitter(contentPage);
    // The splitter owns both the editor and the tree. The stretch factors 3:2 set below give the
    // editor about three fifths of the width.
    content = new QPlainTextEdit(splitter);
    content->setPlainText(text.text);
    QFont mono = content->font();
    mono.setFamily(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    content->setFont(mono);
    fields = new QTreeWidget(splitter);
    fields->setHeaderHidden(true);
    auto *fieldRoot = new QTreeWidgetItem(fields, {designerText(resources, "DataFields")});
    for (auto it = dataFields.constBegin(); it != dataFields.constEnd(); ++it) {
        auto *set = new QTreeWidgetItem(fieldRoot, {it.key()});
        for (const QString &field : it.value()) {
            auto *item = new QTreeWidgetItem(set, {field});
            // For example, data set "Orders" with field "Total" inserts [<Orders."Total">].
            item->setData(0, ExpressionRole, QStringLiteral("[<%1.\"%2\">]").arg(it.key(), field));
        }
    }
    auto *variableRoot = new QTreeWidgetItem(fields, {designerText(resources, "Variables")});
    // Names before the first category hang directly under the Variables root. After a category
    // name, the following names go under that category until the next one.
    QTreeWidgetItem *category = variableRoot;
    for (const QString &name : variables) {
        if (ReportVariables::isCategory(name)) {
            // Category entries get no expression data, so they insert nothing.
            category = new QTreeWidgetItem(variableRoot, {name.trimmed()});
            continue;
        }
        auto *item = new QTreeWidgetItem(category, {name});
        // For example, variable "Vat" inserts [<Vat>].
        item->setData(0, ExpressionRole, QStringLiteral("[<%1>]").arg(name));
    }
    auto *systemRoot = new QTreeWidgetItem(fields, {designerText(resources, "Functions")});
    // Each pair is a shown caption and the system value name. The inserted expression is the name
    // in brackets, for example [Page#], and the entry shows "caption (Page#)".
    const std::pair<const char *, const char *> systemValues[] = {
        {"Datum", "Date"}, {"Uhrzeit", "Time"}, {"Seite", "Page#"}, {"Seitenzahl", "TotalPages#"}, {"Zeile", "Line#"}};
    for (const auto &[caption, value] : systemValues) {
        const QString name = QString::fromLatin1(value);
        auto *item = new QTreeWidgetItem(systemRoot, {QString::fromUtf8(caption) + QStringLiteral(" (") + name + ')'});
        item->setData(0, ExpressionRole, QLatin1Char('[') + name + QLatin1Char(']'));
    }
    // Depth 1 expands the three roots and their direct children, such as data sets and variable
    // categories, so the leaves become visible.
    fields->expandToDepth(1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    connect(fields, &QTreeWidget::itemDoubleClicked, this, &ReportDesignerTextDialog::insertEntry);
    auto *insert = new QPushButton(designerText(resources, "Insert"), contentPage);
    // The button inserts the current item. With no current item, expressionFor receives null and
    // nothing is inserted.
    connect(insert, &QPushButton::clicked, this, [this] { insertEntry(fields->currentItem()); });
    contentLayout->addWidget(hint);
    contentLayout->addWidget(splitter, 1);
    contentLayout->addWidget(insert, 0, Qt::AlignRight);
    tabs->addTab(contentPage, designerText(resources, "Content"));

    // Display format.
    auto *formatPage = new QWidget(tabs);
    auto *formatLayout = new QFormLayout(formatPage);
    formatKind = new QComboBox(formatPage);
    // Each item's data is the Kind as an int; applyTo casts currentData back to
    // DisplayFormat::Kind.
    formatKind->addItem(designerText(resources, "FormatText"), static_cast<int>(DisplayFormat::Kind::Text));
    formatKind->addItem(designerText(resources, "FormatNumber"), static_cast<int>(DisplayFormat::Kind::Number));
    formatKind->addItem(designerText(resources, "FormatDate"), static_cast<int>(DisplayFormat::Kind::DateTime));
    formatKind->addItem(designerText(resources, "FormatBoolean"), static_cast<int>(DisplayFormat::Kind::Boolean));
    formatKind->setCurrentIndex(formatKind->findData(static_cast<int>(text.displayFormat.kind)));
    formatPattern = new QComboBox(formatPage);
    formatPattern->setEditable(true);
    // These are presets for quick picking. The edit text set next shows the text's own pattern,
    // which need not be one of them.
    formatPattern->addItems({QStringLiteral("%2.2m"), QStringLiteral("%0.2f"), QStringLiteral("%d"),
                             QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy hh:nn"),
                             QStringLiteral("Nein,Ja")});
    formatPattern->setEditText(text.displayFormat.format);
    // Each separator edit holds one character at most. An empty edit leaves the target's separator
    // unchanged in applyTo.
    decimalSeparator = new QLineEdit(QString(text.displayFormat.decimalSeparator), formatPage);
    decimalSeparator->setMaxLength(1);
    thousandSeparator = new QLineEdit(QString(text.displayFormat.thousandSeparator), formatPage);
    thousandSeparator->setMaxLength(1);
    formatLayout->addRow(designerText(resources, "DisplayFormat"), formatKind);
    formatLayout->addRow(designerText(resources, "FormatPattern"), formatPattern);
    formatLayout->addRow(designerText(resources, "DecimalSeparator"), decimalSeparator);
    formatLayout->addRow(designerText(resources, "ThousandSeparator"), thousandSeparator);
    tabs->addTab(formatPage, designerText(resources, "DisplayFormat"));

    // Highlight.
    auto *highlightPage = new QWidget(tabs);
    auto *highlightLayout = new QFormLayout(highlightPage);
    condition = new QLineEdit(text.highlight.condition, highlightPage);
    condition->setPlaceholderText(QStringLiteral("<MasterData.\"Betrag\"> < 0"));
    // The button captions show the colour names; the colours themselves live in fontColor and
    // fillColor.
    highlightFont = new QPushButton(colorCaption(fontColor, resources), highlightPage);
    highlightFill = new QPushButton(colorCaption(fillColor, resources), highlightPage);
    highlightBold = new QCheckBox(designerText(resources, "Bold"), highlightPage);
    highlightBold->setChecked(text.highlight.bold);
    // chooseColor receives the member by reference, so the chosen colour updates fontColor or
    // fillColor directly.
    connect(highlightFont, &QPushButton::clicked, this, [this] { chooseColor(highlightFont, fontColor); });
    connect(highlightFill, &QPushButton::clicked, this, [this] { chooseColor(highlightFill, fillColor); });
    highlightLayout->addRow(designerText(resources, "Condition"), condition);
    highlightLayout->addRow(designerText(resources, "TextColor"), highlightFont);
    highlightLayout->addRow(designerText(resources, "FillColor"), highlightFill);
    highlightLayout->addRow(QString(), highlightBold);
    tabs->addTab(highlightPage, designerText(resources, "Highlight"));

    // Script.
    script = new QPlainTextEdit(tabs);
    script->setFont(mono);
    script->setPlainText(text.beforePrint);
    tabs->addTab(script, designerText(resources, "BeforePrint"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // Focus starts in the content editor on the first tab.
    content->setFocus();
}

QString ReportDesignerTextDialog::expressionFor(const QTreeWidgetItem *item)
{
    // Both null and entries without expression data give an empty string.
    return item ? item->data(0, ExpressionRole).toString() : QString();
}

void ReportDesignerTextDialog::insertEntry(QTreeWidgetItem *item)
{
    const QString expression = expressionFor(item);
    // Entries with no expression (roots, data sets, categories) do nothing and leave focus
    // unchanged.
    if (expression.isEmpty())
        return;
    // The expression goes in at the cursor and replaces any selected text.
    content->insertPlainText(expression);
    content->setFocus();
}

void ReportDesignerTextDialog::chooseColor(QPushButton *button, QColor &color)
{
    // With no colour set yet, the picker opens on red. Cancelling returns an invalid colour, which
    // leaves the member and the caption unchanged.
    const QColor chosen = QColorDialog::getColor(color.isValid() ? color : QColor(Qt::red), this);
    if (!chosen.isValid())
        return;
    color = chosen;
    button->setText(colorCaption(color, resources));
}

void ReportDesignerTextDialog::applyTo(ReportText &target) const
{
    // Every field overwrites the target except the two separators. These are replaced only when
    // their edit holds a character, and then only by its first character.
    target.text = content->toPlainText();
    target.displayFormat.kind = static_cast<DisplayFormat::Kind>(formatKind->currentData().toInt());
    target.displayFormat.format = formatPattern->currentText();
    if (!decimalSeparator->text().isEmpty())
        target.displayFormat.decimalSeparator = decimalSeparator->text().at(0);
    if (!thousandSeparator->text().isEmpty())
        target.displayFormat.thousandSeparator = thousandSeparator->text().at(0);
    target.highlight.condition = condition->text();
    target.highlight.fontColor = fontColor;
    target.highlight.fillColor = fillColor;
    target.highlight.bold = highlightBold->isChecked();
    target.beforePrint = script->toPlainText();
}
