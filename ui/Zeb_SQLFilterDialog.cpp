/*
 * Provides a filter editor for a data set with three modes, free SQL, assisted SQL and a simple
 * filter, and a companion window for stored scripts. Field and keyword entries are dragged from
 * side lists into the selection, condition and sort editors, where a mode-dependent FilterDropText
 * turns them into text. Switching modes converts the editor contents and leaves the dialog
 * consistent. Scripts are kept per table in FilterScriptFile. TSQLSaveLoad lists, shows, renames,
 * deletes, imports and exports them for SaveFilterScript and LoadFilterScript. EditFilterText
 * opens at most one filter dialog, and splitter sizes are remembered in the desktop ini file
 * between runs.
 */
#include "ui/Zeb_SQLFilterDialog.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DBSQL.h"
#include "data/Zeb_DBSQLTemplates.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbQuery.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>

namespace {

// This name means "no script chosen yet": Save stays disabled while it is current, and "Save as"
// replaces it with a numbered name.
const QString kScriptNamePlaceholder = QStringLiteral("ScriptName");
// Drag payload between EntryList and TSQLEdit: one letter, K for keyword or F for field, followed
// by the entry text.
const char *const kEntryMime = "application/x-kalvorix-filter-entry";

// A list whose dragged entries say whether they are keywords.
class EntryList : public QListWidget {
public:
    EntryList(bool keywords, QWidget *parent) : QListWidget(parent), keywords_(keywords)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // Only the first dragged item is encoded; with no items the data lacks this format, so
    // TSQLEdit reads an empty entry and refuses the drop.
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        auto *data = new QMimeData;
        if (!items.isEmpty())
            data->setData(QString::fromLatin1(kEntryMime),
                          (QString(keywords_ ? QLatin1Char('K') : QLatin1Char('F')) + items.first()->text()).toUtf8());
        return data;
    }

private:
    bool keywords_;
};

// The box is created without a parent and gets one when it is added to a layout or splitter.
QGroupBox *boxWith(const QString &title, QWidget *content, QWidget *extra = nullptr)
{
    auto *box = new QGroupBox(title);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    if (extra)
        layout->addWidget(extra);
    return box;
}

// Without a desktop ini file the default is returned, so layouts still get sizes.
int desktopValue(const QString &section, const QString &key, int def)
{
    tZeb_IniFile *desktop = DesktopIniFile();
    return desktop ? desktop->ReadInteger(section, key, def) : def;
}

void writeDesktopValue(const QString &section, const QString &key, int value)
{
    if (tZeb_IniFile *desktop = DesktopIniFile())
        desktop->WriteInteger(section, key, value);
}

bool isTextField(const DbFieldDef &def)
{
    return def.type == DbFieldType::String || def.type == DbFieldType::Memo;
}

// Lets EditFilterText detect a dialog already running; the QPointer turns null when the
// stack-allocated dialog is destroyed.
QPointer<TSQLFilterDialog> g_openDialog;

} // namespace

// ---- TSQLHighlighter

TSQLHighlighter::TSQLHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    QTextCharFormat keyword;
    keyword.setForeground(QColor(0x00, 0x00, 0xa0));
    keyword.setFontWeight(QFont::Bold);
    QTextCharFormat number;
    number.setForeground(QColor(0x80, 0x00, 0x80));
    QTextCharFormat name;
    name.setForeground(QColor(0x00, 0x70, 0x00));
    QTextCharFormat literal;
    literal.setForeground(QColor(0xa0, 0x00, 0x00));
    QTextCharFormat comment;
    comment.setForeground(Qt::gray);
    comment.setFontItalic(true);
    const QString words = QStringLiteral(
        "SELECT|FROM|WHERE|AND|OR|NOT|LIKE|IN|IS|NULL|ORDER|GROUP|BY|HAVING|DISTINCT|AS|JOIN|LEFT|RIGHT|INNER|OUTER|ON|"
        "UNION|ALL|WITH|CASE|WHEN|THEN|ELSE|END|BETWEEN|EXISTS|COUNT|SUM|MIN|MAX|AVG|UPPER|LOWER|DESC|ASC|UPDATE|"
        "DELETE|INSERT|INTO|VALUES|SET|DECLARE|IGNORE|CASE|DATE|TIME|TIMESTAMP");
    // Order matters because later rules recolour earlier matches. Example: in 'SELECT x' the
    // keyword is first made bold blue, then the literal rule paints the whole quoted span red. The
    // literal pattern accepts doubled quotes and an unclosed quote.
    rules_ << Rule{QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(words),
                                      QRegularExpression::CaseInsensitiveOption),
                   keyword}
           << Rule{QRegularExpression(QStringLiteral("\\b\\d+([.,]\\d+)?\\b")), number}
           << Rule{QRegularExpression(QStringLiteral("\\$\\w+")), name}
           << Rule{QRegularExpression(QStringLiteral("\"[^\"]*\"")), name}
           << Rule{QRegularExpression(QStringLiteral("'([^']|'')*'?")), literal}
           << Rule{QRegularExpression(QStringLiteral("--.*$")), comment};
}

// Qt calls this once per text block (line), so an unclosed literal or a comment is coloured only
// to the end of its own line.
void TSQLHighlighter::highlightBlock(const QString &text)
{
    // Later rules win: a keyword inside a literal or comment takes the literal's colour.
    for (const Rule &rule : std::as_const(rules_)) {
        for (auto match = rule.pattern.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            setFormat(int(found.capturedStart()), int(found.capturedLength()), rule.format);
        }
    }
}

// ---- TSQLEdit

TSQLEdit::TSQLEdit(int editorTag, DropText dropText, QWidget *parent)
    : QPlainTextEdit(parent), editorTag_(editorTag), dropText_(std::move(dropText))
{
    // The highlighter is parented to the document and is deleted with it.
    new TSQLHighlighter(document());
    // Tab moves focus between the editors instead of inserting a tab character.
    setTabChangesFocus(true);
}

QString TSQLEdit::textFor(const QMimeData *data) const
{
    const QString entry = QString::fromUtf8(data->data(QString::fromLatin1(kEntryMime)));
    // Example: payload "Fname" calls dropText_ with "name", keyword false and this editor's tag;
    // an empty answer means the entry does not fit here.
    return entry.isEmpty() ? QString() : dropText_(entry.mid(1), entry.startsWith(QLatin1Char('K')), editorTag_);
}

void TSQLEdit::dragEnterEvent(QDragEnterEvent *event)
{
    // The same conversion decides acceptance, so the cursor already shows a refusal wherever the
    // drop would insert nothing.
    if (!textFor(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSQLEdit::dragMoveEvent(QDragMoveEvent *event)
{
    if (!textFor(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TSQLEdit::dropEvent(QDropEvent *event)
{
    const QString text = textFor(event->mimeData());
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    // At the caret, not where the mouse lets go.
    textCursor().insertText(text);
    setFocus();
    event->acceptProposedAction();
}

void TSQLEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // The dialog answers this by switching to the field names page so entries can be dragged in.
    emit entered();
}

// ---- TSQLFilterDialog

TSQLFilterDialog::TSQLFilterDialog(QWidget *owner, DbDataSet *dataSet, const QString &text)
    : QDialog(owner), dataSet_(dataSet)
{
    setObjectName(QStringLiteral("TSQLFilterForm"));
    caption_ = QStringLiteral("Filter ");
    setWindowTitle(caption_);
    tableName_ = GetDataTableName(dataSet);
    selectAll_ = SelectAll(dataSet, QStringLiteral("$TABLENAME"));
    const tIniVarFile *settings = GetTableSettings(dataSet);
    // SQL filtering needs either a non-blank Find entry in the table settings' SQLUPDATE section
    // or a data set that is a DbQuery.
    const bool hasFind = settings && settings->MainFile() &&
                         !settings->MainFile()
                              ->ReadString(QStringLiteral("SQLUPDATE"), QStringLiteral("Find"), QString())
                              .trimmed()
                              .isEmpty();
    sqlAllowed_ = hasFind || qobject_cast<DbQuery *>(dataSet) != nullptr;
    scriptName_ = kScriptNamePlaceholder;
    // Widgets must exist before the fields, scripts and sizes are filled in, and LoadText reads
    // the current editors, so it comes last.
    build();
    fillFields();
    readScripts();
    restoreLayout();
    LoadText(text);
    pages_->setCurrentIndex(1);
    condition_->setFocus();
    // When scripts exist and the passed text left the condition shorter than three characters, the
    // first script is loaded instead.
    if (scriptList_->count() > 0 && condition_->toPlainText().size() < 3)
        SelectScript(0);
}

TSQLFilterDialog::~TSQLFilterDialog() = default;

void TSQLFilterDialog::build()
{
    // mode_ is read when the drop happens, so dropped text follows the mode current at that
    // moment.
    const auto dropText = [this](const QString &entry, bool keyword, int editor) {
        return FilterDropText(entry, keyword, mode_, editor);
    };
    selection_ = new TSQLEdit(FILTER_SELECTION, dropText);
    condition_ = new TSQLEdit(FILTER_CONDITION, dropText);
    sort_ = new TSQLEdit(FILTER_SORT, dropText);
    descending_ = new QCheckBox(QStringLiteral("Descending"));
    caseSensitive_ = new QCheckBox(QStringLiteral("Case Sensitive"));
    selectionBox_ = boxWith(QStringLiteral("Field Selection"), selection_);
    sortBox_ = boxWith(QStringLiteral("Sort Order"), sort_, descending_);
    selectionBox_->setObjectName(QStringLiteral("GroupBox5"));
    sortBox_->setObjectName(QStringLiteral("GroupBox6"));

    editorSplit_ = new QSplitter(Qt::Vertical);
    editorSplit_->addWidget(selectionBox_);
    editorSplit_->addWidget(boxWith(QStringLiteral("Condition"), condition_));
    editorSplit_->addWidget(sortBox_);

    free_ = new QRadioButton(QStringLiteral("&Free-SQL"));
    assisted_ = new QRadioButton(QStringLiteral("Assisted S&QL"));
    simple_ = new QRadioButton(QStringLiteral("Simple &Filter"));
    // Checked before the toggled connections exist, so no modeChanged runs during construction.
    simple_->setChecked(true);
    auto *modes = new QHBoxLayout;
    for (QRadioButton *button : {free_, assisted_, simple_})
        modes->addWidget(button);
    modes->addStretch();
    modes->addWidget(caseSensitive_);
    // Each button reacts only to being switched on; the button switched off emits toggled(false),
    // which is ignored.
    connect(free_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            modeChanged(FilterMode::FreeSql);
    });
    connect(assisted_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            modeChanged(FilterMode::AssistedSql);
    });
    connect(simple_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            modeChanged(FilterMode::Simple);
    });
    // clicked, unlike toggled, does not fire on setChecked in showEditors, so loading editors does
    // not rewrite the sort text.
    connect(descending_, &QCheckBox::clicked, this,
            [this](bool on) { sort_->setPlainText(SortWithDirection(sort_->toPlainText(), on)); });

    fieldList_ = new EntryList(false, this);
    keywordList_ = new EntryList(true, this);
    auto *fieldPage = new QSplitter(Qt::Vertical);
    fieldPage->addWidget(fieldList_);
    fieldPage->addWidget(boxWith(QStringLiteral("Keywords"), keywordList_));
    scriptList_ = new QListWidget;
    remark_ = new QPlainTextEdit;
    remark_->setReadOnly(true);
    sideSplit_ = new QSplitter(Qt::Vertical);
    sideSplit_->addWidget(boxWith(QStringLiteral("Scripts"), scriptList_));
    sideSplit_->addWidget(boxWith(QStringLiteral("Description"), remark_));
    pages_ = new QTabWidget;
    pages_->addTab(fieldPage, QStringLiteral("Fieldnames"));
    pages_->addTab(sideSplit_, QStringLiteral("Filter"));
    // The row is -1 when the list is emptied, which must not load a script.
    connect(scriptList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SelectScript(row);
    });
    connect(scriptList_, &QListWidget::itemDoubleClicked, this, [this] { apply(); });

    auto *editorsWidget = new QWidget;
    auto *editorsLayout = new QVBoxLayout(editorsWidget);
    editorsLayout->setContentsMargins(0, 0, 0, 0);
    editorsLayout->addLayout(modes);
    editorsLayout->addWidget(editorSplit_);
    panel_ = new QSplitter(Qt::Horizontal);
    panel_->addWidget(editorsWidget);
    panel_->addWidget(pages_);
    panel_->setStretchFactor(0, 3);
    panel_->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](const QString &caption, auto slot) {
        auto *button = new QPushButton(caption);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("&Load Script"), [this] { loadScript(); });
    addButton(QStringLiteral("Sa&ve as.."), [this] { saveScript(true); });
    save_ = addButton(QStringLiteral("&Save"), [this] { saveScript(false); });
    addButton(QStringLiteral("&New Script"), [this] { newScript(); });
    buttons->addStretch();
    addButton(QStringLiteral("&Apply"), [this] { apply(); })->setDefault(true);
    addButton(QStringLiteral("&Cancel"), [this] { reject(); });
    save_->setEnabled(false);
    for (TSQLEdit *editor : {selection_, condition_, sort_}) {
        // Edits enable Save only when a script name is set and the editors are not being filled by
        // showEditors.
        connect(editor, &QPlainTextEdit::textChanged, this,
                [this] { save_->setEnabled(!busy_ && scriptName_ != kScriptNamePlaceholder); });
        connect(editor, &TSQLEdit::entered, this, [this] { pages_->setCurrentIndex(0); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel_, 1);
    layout->addLayout(buttons);
    resize(820, 520);
}

void TSQLFilterDialog::fillFields()
{
    QStringList names, textNames;
    // A null data set gives empty field lists.
    for (const DbFieldDef &def : dataSet_ ? dataSet_->fieldDefs() : QList<DbFieldDef>()) {
        names << def.name;
        if (isTextField(def))
            textNames << def.name;
    }
    // The first list holds every field name and the second only string and memo fields.
    fields_ = {FilterFieldList(names), FilterFieldList(textNames)};
    fieldList_->addItems(names);
}

void TSQLFilterDialog::readScripts()
{
    const QString current = scriptName_;
    // Blocked so refilling the list does not fire currentRowChanged and load a script over the
    // editors.
    const QSignalBlocker block(scriptList_);
    scriptList_->clear();
    scriptList_->addItems(FilterScriptFile(tableName_).names());
    const QList<QListWidgetItem *> found = scriptList_->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty())
        scriptList_->setCurrentItem(found.first());
    showRemark();
}

void TSQLFilterDialog::restoreLayout()
{
    const QString section = objectName();
    panel_->setSizes({desktopValue(section, QStringLiteral("Panel.Width"), 600),
                      desktopValue(section, QStringLiteral("PageControl1.Width"), 220)});
    // The condition box's height is not stored; it starts at 240 and the splitter shares out the
    // rest.
    editorSplit_->setSizes({desktopValue(section, QStringLiteral("GroupBox5.Height"), 90), 240,
                            desktopValue(section, QStringLiteral("GroupBox6.Height"), 90)});
    sideSplit_->setSizes({desktopValue(section, QStringLiteral("Scripts.Height"), 200), 150});
}

void TSQLFilterDialog::saveLayout()
{
    const QString section = objectName();
    // value() gives 0 when a splitter has fewer panes than the index.
    writeDesktopValue(section, QStringLiteral("Panel.Width"), panel_->sizes().value(0));
    writeDesktopValue(section, QStringLiteral("PageControl1.Width"), panel_->sizes().value(1));
    writeDesktopValue(section, QStringLiteral("GroupBox5.Height"), editorSplit_->sizes().value(0));
    writeDesktopValue(section, QStringLiteral("GroupBox6.Height"), editorSplit_->sizes().value(2));
    writeDesktopValue(section, QStringLiteral("Scripts.Height"), sideSplit_->sizes().value(0));
}

QRadioButton *TSQLFilterDialog::ModeButton(FilterMode mode) const
{
    // Any mode other than the two SQL modes maps to the simple button.
    return mode == FilterMode::FreeSql ? free_ : mode == FilterMode::AssistedSql ? assisted_ : simple_;
}

FilterEditors TSQLFilterDialog::editors() const
{
    FilterEditors editors;
    editors.mode = mode_;
    editors.selection = selection_->toPlainText();
    editors.condition = condition_->toPlainText();
    editors.sort = sort_->toPlainText();
    editors.caseSensitive = caseSensitive_->isChecked();
    editors.descending = descending_->isChecked();
    return editors;
}

QString TSQLFilterDialog::BuiltText() const
{
    return BuildFilterText(editors(), fields_);
}

void TSQLFilterDialog::showEditors(const FilterEditors &editors)
{
    // busy_ makes modeChanged ignore the toggled signal from setChecked and keeps textChanged from
    // enabling Save while the fields are set from code.
    busy_ = true;
    mode_ = editors.mode;
    ModeButton(mode_)->setChecked(true);
    selection_->setPlainText(editors.selection);
    condition_->setPlainText(editors.condition);
    sort_->setPlainText(editors.sort);
    descending_->setChecked(editors.descending);
    caseSensitive_->setChecked(editors.caseSensitive);
    followMode();
    busy_ = false;
}

void TSQLFilterDialog::followMode()
{
    free_->setEnabled(sqlAllowed_);
    assisted_->setEnabled(sqlAllowed_);
    // Selection and sort boxes exist only for assisted SQL; the free SQL statement lives wholly in
    // the condition editor.
    const bool assisted = mode_ == FilterMode::AssistedSql;
    selectionBox_->setVisible(assisted);
    sortBox_->setVisible(assisted);
    caseSensitive_->setEnabled(mode_ != FilterMode::Simple);
    keywordList_->clear();
    // The keyword list is rebuilt on every call, so it always offers the current mode's keywords.
    keywordList_->addItems(FilterKeywords(mode_));
}

void TSQLFilterDialog::LoadText(const QString &text, bool forceFree)
{
    // The current editor contents are the starting point that LoadFilterText fills from the text.
    FilterEditors loaded = editors();
    LoadFilterText(loaded, text, forceFree, true, selectAll_);
    if (!sqlAllowed_ && loaded.mode != FilterMode::Simple) {
        // Without a key to find the rows again, SQL cannot filter this table.
        loaded = FilterEditors();
    }
    showEditors(loaded);
}

// Conversion rules: to Simple clears everything; from Simple to SQL starts fresh, with selectAll_
// in the selection (assisted) or condition (free); assisted to free puts the built statement in
// the condition and clears selection and sort; free to assisted parses the condition back.
void TSQLFilterDialog::modeChanged(FilterMode mode)
{
    // Ignores the echo from showEditors setting the radio button and clicks on the mode already
    // active.
    if (busy_ || mode == mode_)
        return;
    const FilterMode from = mode_;
    FilterEditors next = editors();
    if (mode == FilterMode::Simple) {
        next = FilterEditors();
    } else if (from == FilterMode::Simple) {
        next = FilterEditors();
        next.mode = mode;
        next.selection = mode == FilterMode::AssistedSql ? selectAll_ : QString();
        next.condition = mode == FilterMode::FreeSql ? selectAll_ : QString();
    } else if (mode == FilterMode::FreeSql) {
        next.mode = FilterMode::FreeSql;
        // The free condition is the same text that applying in assisted mode would have produced.
        next.condition = BuildFilterText(editors(), fields_);
        next.selection.clear();
        next.sort.clear();
    } else {
        // Names already wrapped are unwrapped first, or they would be wrapped twice.
        const QString free = RemoveWrapper(condition_->toPlainText(), QStringLiteral("UPPER("), QLatin1Char(')'));
        const QString quoted = WrapFieldNames(free, fields_, !caseSensitive_->isChecked(), true);
        next.mode = FilterMode::AssistedSql;
        LoadFilterText(next, quoted, false, false, selectAll_);
    }
    // Set again because the Simple branch resets to default editors, whose mode may differ.
    next.mode = mode;
    showEditors(next);
}

void TSQLFilterDialog::SelectScript(int row)
{
    QListWidgetItem *item = scriptList_->item(row);
    if (!item)
        return;
    {
        // Blocked so moving the current row does not re-enter this method through
        // currentRowChanged.
        const QSignalBlocker block(scriptList_);
        scriptList_->setCurrentRow(row);
    }
    const FilterScript script = FilterScriptFile(tableName_).read(item->text());
    remark_->setPlainText(script.remark.join(QLatin1Char('\n')));
    // The widget that had focus is remembered and given focus again after the editors are
    // refilled.
    QWidget *focus = focusWidget();
    LoadText(script.lines.join(QLatin1Char('\n')));
    scriptName_ = script.name;
    showScriptName();
    // Filling the editors fired textChanged; the loaded text matches the stored script, so Save is
    // turned off again.
    save_->setEnabled(false);
    if (focus)
        focus->setFocus();
}

void TSQLFilterDialog::showRemark()
{
    // With no current item the first script's remark is shown; an empty list shows no remark.
    QListWidgetItem *item = scriptList_->currentItem() ? scriptList_->currentItem() : scriptList_->item(0);
    remark_->setPlainText(item ? FilterScriptFile(tableName_).read(item->text()).remark.join(QLatin1Char('\n'))
                               : QString());
}

void TSQLFilterDialog::showScriptName()
{
    // Keeps the caption up to its first space, for example "Filter" plus "  <Orders>".
    setWindowTitle(caption_.section(QLatin1Char(' '), 0, 0) + QStringLiteral("  <%1>").arg(scriptName_));
}

void TSQLFilterDialog::apply()
{
    resultText_ = BuiltText();
    accept();
}

void TSQLFilterDialog::saveScript(bool ask)
{
    const QStringList lines = BuiltText().split(QLatin1Char('\n'));
    QString name = scriptName_;
    // Example: unnamed with 4 scripts in the list, "ScriptName_5" is proposed.
    if (ask && name == kScriptNamePlaceholder)
        name = QStringLiteral("ScriptName_%1").arg(scriptList_->count() + 1);
    QString saved;
    // saved stays empty when the window is cancelled or nothing was written, and then the dialog
    // keeps its state.
    SaveFilterScript(this, tableName_, name, saved, ask, 0, lines);
    if (saved.isEmpty())
        return;
    scriptName_ = saved;
    readScripts();
    showScriptName();
    save_->setEnabled(false);
}

void TSQLFilterDialog::loadScript()
{
    QString name = scriptName_;
    QStringList lines;
    // name goes in as the proposal and comes back as the chosen script.
    if (!LoadFilterScript(this, tableName_, name, 0, lines))
        return;
    LoadText(lines.join(QLatin1Char('\n')));
    scriptName_ = name;
    readScripts();
    showScriptName();
    save_->setEnabled(false);
}

void TSQLFilterDialog::newScript()
{
    FilterEditors empty;
    empty.mode = mode_;
    // Empty text is run through LoadFilterText in the current mode, so the editors get that mode's
    // starting content.
    LoadFilterText(empty, QString(), false, false, selectAll_);
    showEditors(empty);
    scriptName_ = kScriptNamePlaceholder;
    setWindowTitle(caption_);
    save_->setEnabled(false);
}

void TSQLFilterDialog::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Enter applies from anywhere, including inside the editors that take a plain Enter as a
    // new line.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        apply();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSQLFilterDialog::done(int result)
{
    // done runs for both accept and reject, so splitter sizes are saved however the dialog ends.
    saveLayout();
    QDialog::done(result);
}

// ---- TSQLSaveLoad

TSQLSaveLoad::TSQLSaveLoad(QWidget *owner, const QString &tableName, const QString &name, Mode mode,
                           const QStringList &lines)
    : QDialog(owner), file_(tableName), mode_(mode)
{
    setObjectName(QStringLiteral("TSQLSaveLoad"));
    // The window's hint holds both captions: "Load Script,Save Script".
    setToolTip(QStringLiteral("Load Script,Save Script"));
    // The tooltip holds both titles; section 0 is used for Load and section 1 for Save.
    setWindowTitle(toolTip().section(QLatin1Char(','), mode == Mode::Load ? 0 : 1, mode == Mode::Load ? 0 : 1));
    list_ = new QListWidget;
    nameEdit_ = new QLineEdit;
    script_ = new QPlainTextEdit;
    script_->setReadOnly(true);
    new TSQLHighlighter(script_->document());
    remark_ = new QPlainTextEdit;
    remarkBox_ = boxWith(QStringLiteral("Remarks"), remark_);
    split_ = new QSplitter(Qt::Vertical);
    split_->addWidget(boxWith(QStringLiteral("Filter Script"), script_));
    split_->addWidget(remarkBox_);

    auto *left = new QVBoxLayout;
    left->addWidget(boxWith(QStringLiteral("Scripts"), list_));
    left->addWidget(nameEdit_);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(split_, 2);

    auto *buttons = new QHBoxLayout;
    const auto addButton = [&](const QString &caption, auto slot) {
        auto *button = new QPushButton(caption);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        buttons_ << button;
        return button;
    };
    addButton(QStringLiteral("&Rename"), [this] { rename(); });
    addButton(QStringLiteral("&Delete"), [this] { remove(); });
    addButton(QStringLiteral("&Load"), [this] {
        // saveChangedFirst returns true on every path, so loading always proceeds after the
        // question about changed remarks.
        if (saveChangedFirst())
            accept();
    })->setDefault(mode_ == Mode::Load);
    addButton(QStringLiteral("&Save"), [this] {
        // In Save mode saving also ends the window; in Load mode it only stores the changed remark
        // and stays open.
        Save();
        if (mode_ == Mode::Save)
            accept();
    });
    addButton(QStringLiteral("&Import from .."), [this] {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("SQL Files (*.SQL);;Simple Filter (*.TXT "
                                                                         "*.ASC);;All Files (*)"));
        if (!path.isEmpty())
            ImportFrom(path);
    });
    addButton(QStringLiteral("&Export to.."), [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), Name() + QStringLiteral(".SQL"),
                                                          QStringLiteral("SQL Files (*.SQL);;Simple Filter (*.TXT "
                                                                         "*.ASC);;All Files (*)"));
        if (!path.isEmpty())
            ExportTo(path);
    });
    buttons->addStretch();
    // Apply writes nothing; SaveFilterScript checks afterwards whether the name exists in the
    // file.
    addButton(QStringLiteral("&Apply"), [this] { accept(); });
    addButton(QStringLiteral("&Cancel"), [this] { reject(); });
    addButton(QStringLiteral("Help"), [] {});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(700, 420);

    connect(list_, &QListWidget::itemClicked, this, [this] { nameClicked(); });
    connect(nameEdit_, &QLineEdit::textChanged, this, [this] { updateButtons(); });
    connect(remark_, &QPlainTextEdit::textChanged, this, [this] {
        changed_ = true;
        updateButtons();
    });

    readList(QString());
    // A given name that exists is selected and shown; otherwise the list has no current item.
    if (file_.contains(name)) {
        list_->setCurrentItem(list_->findItems(name, Qt::MatchExactly).value(0));
        showScript(name);
    }
    nameEdit_->setText(name);
    // In Save mode the pane shows the lines to be saved, replacing any stored script shown for the
    // same name.
    if (mode_ == Mode::Save)
        script_->setPlainText(lines.join(QLatin1Char('\n')));
    // Setup may have fired the remark's textChanged, so the window starts unchanged.
    changed_ = false;
    const int height = desktopValue(objectName(), QStringLiteral("EditGroupBox"), 0);
    if (height > 0)
        split_->setSizes({split_->height() - height, height});
    updateButtons();
    if (mode_ == Mode::Save)
        remark_->setFocus();
    else
        list_->setFocus();
}

TSQLSaveLoad::~TSQLSaveLoad() = default;

QPushButton *TSQLSaveLoad::Button(const QString &caption) const
{
    // Looks buttons up by caption including the ampersand; an unknown caption gives null, so
    // captions here and in updateButtons must match exactly.
    for (QPushButton *button : buttons_)
        if (button->text() == caption)
            return button;
    return nullptr;
}

QString TSQLSaveLoad::Name() const
{
    return nameEdit_->text().trimmed();
}

QStringList TSQLSaveLoad::Lines() const
{
    return script_->toPlainText().split(QLatin1Char('\n'));
}

void TSQLSaveLoad::readList(const QString &select)
{
    list_->clear();
    list_->addItems(file_.names());
    // value(0) yields null when nothing matches, for example an empty select name, leaving no
    // current item.
    if (QListWidgetItem *item = list_->findItems(select, Qt::MatchExactly).value(0))
        list_->setCurrentItem(item);
}

void TSQLSaveLoad::showScript(const QString &name)
{
    FilterScript script = file_.read(name);
    // Leading empty lines go while more than one line is left.
    while (script.lines.size() > 1 && script.lines.first().trimmed().isEmpty())
        script.lines.removeFirst();
    // Blocked so loading a remark does not count as a user change.
    const QSignalBlocker block(remark_);
    script_->setPlainText(script.lines.join(QLatin1Char('\n')));
    remark_->setPlainText(script.remark.join(QLatin1Char('\n')));
    shown_ = name;
    changed_ = false;
}

bool TSQLSaveLoad::saveChangedFirst()
{
    if (!changed_ || Name().isEmpty())
        return true;
    // Any answer other than Yes drops the unsaved remark edits, since changed_ is cleared either
    // way.
    const MsgButton answer = AskYesNo(2101, Name(), this);
    if (answer == MsgButton::Yes)
        Save();
    changed_ = false;
    return true;
}

void TSQLSaveLoad::nameClicked()
{
    QListWidgetItem *item = list_->currentItem();
    if (!item)
        return;
    saveChangedFirst();
    // In Save mode the pane keeps the lines to be saved; only the name is taken from the list.
    if (mode_ == Mode::Save) {
        nameEdit_->setText(item->text());
    } else {
        showScript(item->text());
        nameEdit_->setText(item->text());
    }
    updateButtons();
}

void TSQLSaveLoad::updateButtons()
{
    const bool load = mode_ == Mode::Load;
    const bool selected = list_->currentItem() != nullptr;
    // Load and Import are usable only in Load mode.
    Button(QStringLiteral("&Load"))->setEnabled(load);
    Button(QStringLiteral("&Import from .."))->setEnabled(load);
    Button(QStringLiteral("&Delete"))->setEnabled(selected);
    // Renaming needs a selected script and a non-empty name that is not already stored.
    Button(QStringLiteral("&Rename"))->setEnabled(selected && !Name().isEmpty() && !file_.contains(Name()));
    // In Load mode Save is enabled only after a remark edit; in Save mode whenever a name is
    // entered.
    Button(QStringLiteral("&Save"))->setEnabled(load ? changed_ : !Name().isEmpty());
}

void TSQLSaveLoad::Save()
{
    if (Name().isEmpty())
        return;
    const QString remark = remark_->toPlainText();
    // An empty remark is written as no lines, because splitting "" would give one empty line.
    file_.write({Name(), Lines(), remark.isEmpty() ? QStringList() : remark.split(QLatin1Char('\n'))});
    changed_ = false;
    // The list is reread so a new name appears and is selected.
    readList(Name());
    shown_ = Name();
    updateButtons();
}

void TSQLSaveLoad::rename()
{
    QListWidgetItem *item = list_->currentItem();
    if (!item || Name().isEmpty() || file_.contains(Name()))
        return;
    file_.rename(item->text(), Name());
    readList(Name());
    updateButtons();
}

void TSQLSaveLoad::remove()
{
    QListWidgetItem *item = list_->currentItem();
    if (!item)
        return;
    file_.erase(item->text());
    // After deleting, the first remaining script is shown, or both panes are cleared when none is
    // left.
    readList(QString());
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
        showScript(list_->item(0)->text());
        nameEdit_->setText(list_->item(0)->text());
    } else {
        script_->clear();
        const QSignalBlocker block(remark_);
        remark_->clear();
    }
    updateButtons();
}

void TSQLSaveLoad::ImportFrom(const QString &path)
{
    const std::optional<FilterScript> script = ImportFilterScript(path);
    if (!script) {
        ShowError(0, QStringLiteral("Datei nicht lesbar: ") + path, this);
        return;
    }
    // The imported script is not in the list until saved, so no item is current, Rename is off and
    // Save is on.
    list_->clearSelection();
    list_->setCurrentItem(nullptr);
    script_->setPlainText(script->lines.join(QLatin1Char('\n')));
    {
        const QSignalBlocker block(remark_);
        remark_->setPlainText(script->remark.join(QLatin1Char('\n')));
    }
    nameEdit_->setText(script->name);
    changed_ = true;
    updateButtons();
    Button(QStringLiteral("&Rename"))->setEnabled(false);
    Button(QStringLiteral("&Save"))->setEnabled(true);
}

bool TSQLSaveLoad::ExportTo(const QString &path)
{
    const QString remark = remark_->toPlainText();
    QString error;
    if (ExportFilterScript(path, {Name(), Lines(), remark.isEmpty() ? QStringList() : remark.split(QLatin1Char('\n'))},
                           &error))
        return true;
    ShowError(0, error, this);
    return false;
}

void TSQLSaveLoad::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSQLSaveLoad::done(int result)
{
    // The remark box height is read back by the constructor under the same key.
    writeDesktopValue(objectName(), QStringLiteral("EditGroupBox"), remarkBox_->height());
    QDialog::done(result);
}

// ---- entry points

bool EditFilterText(QWidget *owner, DbDataSet *dataSet, QString &text, int helpScripts, int helpSql, int helpSimple)
{
    // There is no help file to open; the contexts stay for callers that pass them.
    static_cast<void>(helpScripts);
    static_cast<void>(helpSql);
    static_cast<void>(helpSimple);
    // A second call while a dialog is open raises that dialog and returns false, leaving text
    // unchanged.
    if (g_openDialog) {
        g_openDialog->raise();
        return false;
    }
    // The dialog lives on the stack for the duration of exec(), and g_openDialog clears itself
    // when it is destroyed.
    TSQLFilterDialog dialog(owner, dataSet, text);
    g_openDialog = &dialog;
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed)
        text = dialog.ResultText();
    return confirmed;
}

void SaveFilterScript(QWidget *owner, const QString &tableName, const QString &name, QString &savedName, bool askAlways,
                      int help, const QStringList &lines)
{
    static_cast<void>(help);
    savedName.clear();
    // With a name and no request to ask, the lines are written directly, and savedName is set only
    // when writeLines succeeds.
    if (!name.isEmpty() && !askAlways) {
        if (FilterScriptFile(tableName).writeLines(name, lines))
            savedName = name;
        return;
    }
    TSQLSaveLoad window(owner, tableName, name, TSQLSaveLoad::Mode::Save, lines);
    // "&Apply" writes nothing: only a name saved in the window is answered.
    if (window.exec() == QDialog::Accepted && FilterScriptFile(tableName).contains(window.Name()))
        savedName = window.Name();
}

bool LoadFilterScript(QWidget *owner, const QString &tableName, QString &name, int help, QStringList &lines)
{
    static_cast<void>(help);
    TSQLSaveLoad window(owner, tableName, name, TSQLSaveLoad::Mode::Load);
    if (window.exec() != QDialog::Accepted)
        return false;
    // The name is the trimmed edit text and the lines come from the script pane, which may differ
    // from the selected list entry.
    name = window.Name();
    lines = window.Lines();
    return true;
}
