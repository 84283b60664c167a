#pragma once

#include "data/Zeb_FilterScripts.h"
#include "data/Zeb_FilterText.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <functional>

class DbDataSet;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTabWidget;

// Colours SQL text: keywords, literals, quoted names, numbers and comments.
class TSQLHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TSQLHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QList<Rule> rules_;
};

// An SQL editor that takes entries dragged from the dialog's lists: what
// `dropText` answers for the entry is inserted at the caret (the clipboard
// is not used).
class TSQLEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using DropText = std::function<QString(const QString &entry, bool keyword, int editor)>;
    TSQLEdit(int editorTag, DropText dropText, QWidget *parent = nullptr);
    int EditorTag() const { return editorTag_; }

signals:
    void entered();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString textFor(const QMimeData *data) const;
    int editorTag_;
    DropText dropText_;
};

// The filter dialog: edits a grid's filter text as a simple filter, an
// assisted SQL statement in three parts or a free SQL statement.
class TSQLFilterDialog : public QDialog {
    Q_OBJECT
public:
    TSQLFilterDialog(QWidget *owner, DbDataSet *dataSet, const QString &text);
    ~TSQLFilterDialog() override;

    // The text "&Apply" returns.
    QString ResultText() const { return resultText_; }
    QString BuiltText() const;
    FilterMode Mode() const { return editors().mode; }
    QString ScriptName() const { return scriptName_; }

    // Parts a test or a window of the program reaches.
    TSQLEdit *SelectionEdit() const { return selection_; }
    TSQLEdit *ConditionEdit() const { return condition_; }
    TSQLEdit *SortEdit() const { return sort_; }
    QListWidget *FieldList() const { return fieldList_; }
    QListWidget *KeywordList() const { return keywordList_; }
    QListWidget *ScriptList() const { return scriptList_; }
    QRadioButton *ModeButton(FilterMode mode) const;
    QCheckBox *CaseSensitiveBox() const { return caseSensitive_; }
    // Loads a text as the dialog does (mode detection on).
    void LoadText(const QString &text, bool forceFree = false);
    void SelectScript(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void build();
    void fillFields();
    void readScripts();
    void restoreLayout();
    void saveLayout();
    void showEditors(const FilterEditors &editors);
    FilterEditors editors() const;
    void modeChanged(FilterMode mode);
    void followMode();
    void showRemark();
    void apply();
    void saveScript(bool ask);
    void loadScript();
    void newScript();
    void showScriptName();

    DbDataSet *dataSet_;
    QString tableName_;
    QString selectAll_;
    FilterFields fields_;
    bool sqlAllowed_ = false;
    bool busy_ = false;
    FilterMode mode_ = FilterMode::Simple;
    QString scriptName_;
    QString resultText_;
    QString caption_;

    QRadioButton *free_ = nullptr, *assisted_ = nullptr, *simple_ = nullptr;
    TSQLEdit *selection_ = nullptr, *condition_ = nullptr, *sort_ = nullptr;
    QGroupBox *selectionBox_ = nullptr, *sortBox_ = nullptr;
    QCheckBox *descending_ = nullptr, *caseSensitive_ = nullptr;
    QTabWidget *pages_ = nullptr;
    QListWidget *fieldList_ = nullptr, *keywordList_ = nullptr, *scriptList_ = nullptr;
    QPlainTextEdit *remark_ = nullptr;
    QPushButton *save_ = nullptr;
    QSplitter *panel_ = nullptr, *editorSplit_ = nullptr, *sideSplit_ = nullptr;
};

// The script window: scripts of a table listed, shown, renamed, deleted,
// exported and imported; in save mode the lines to be saved are shown.
class TSQLSaveLoad : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Load, Save };
    TSQLSaveLoad(QWidget *owner, const QString &tableName, const QString &name, Mode mode,
                 const QStringList &lines = {});
    ~TSQLSaveLoad() override;

    QString Name() const;
    QStringList Lines() const;

    QListWidget *NameList() const { return list_; }
    QLineEdit *NameEdit() const { return nameEdit_; }
    QPlainTextEdit *RemarkEdit() const { return remark_; }
    QPushButton *Button(const QString &caption) const;
    bool Changed() const { return changed_; }
    void ImportFrom(const QString &path);
    bool ExportTo(const QString &path);
    void Save();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void readList(const QString &select);
    void showScript(const QString &name);
    void nameClicked();
    bool saveChangedFirst();
    void updateButtons();
    void rename();
    void remove();

    FilterScriptFile file_;
    Mode mode_;
    bool changed_ = false;
    QString shown_; // the script whose text and description are shown
    QListWidget *list_ = nullptr;
    QLineEdit *nameEdit_ = nullptr;
    QPlainTextEdit *script_ = nullptr;
    QPlainTextEdit *remark_ = nullptr;
    QGroupBox *remarkBox_ = nullptr;
    QSplitter *split_ = nullptr;
    QList<QPushButton *> buttons_;
};

// The filter dialog for the data set, starting from `text`; on "&Apply" the
// built text is put into `text`. The help contexts are kept for the help
// button.
bool EditFilterText(QWidget *owner, DbDataSet *dataSet, QString &text, int helpScripts, int helpSql, int helpSimple);
// Saves the lines as a script of the table: directly under `name` (keeping
// its description) when given and not `askAlways`, else through the script
// window; `savedName` receives the name saved under (empty: nothing saved).
void SaveFilterScript(QWidget *owner, const QString &tableName, const QString &name, QString &savedName, bool askAlways,
                      int help, const QStringList &lines);
// The script window in load mode; on a choice `lines` and `name` receive it.
bool LoadFilterScript(QWidget *owner, const QString &tableName, QString &name, int help, QStringList &lines);
