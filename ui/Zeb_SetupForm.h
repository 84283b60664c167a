#pragma once

#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_BaseFrame.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// ---- the tree description ([SETUPITEMS] of the main configuration file)

// One node of a "+Caption(tag\image\selected\state)" entry. A node
// without "+" is on the top level (depth 1), each leading "+" puts it one
// level deeper; the numbers may stand in parentheses or braces, missing ones
// take their defaults.
struct SetupNode {
    int depth = 1;
    QString caption;
    int tag = -1;
    int image = -1;
    int selectedImage = -1;
    int stateImage = -1;
    // A node with state image -1 groups the nodes below it.
    bool IsGroup() const { return stateImage == -1; }
};

// The nodes of one comma list.
QList<SetupNode> ParseSetupNodes(const QString &value);
// The nodes of every line of [SETUPITEMS] ("key=value" lines;
// lines beginning with ";" or "//" are comments), in order. Nodes with a tag
// below 0 are left out: they create no node.
QList<SetupNode> ParseSetupItems(const QStringList &sectionLines);

// ---- a settings page

// A page of the settings window. Its tag identifies it (the tree node with the
// same tag shows it). The window calls, in this order: Activate when the page
// is about to be shown (the first time it loads the values through SetValues),
// AfterShow, Deactivate when another page is chosen, and on "Apply" or OK
// Validate and ApplyValues of every changed page.
//
// A page reports a change of one of its controls through ReportChange; the
// flag Changed is set only once the page is Loaded and while changes are not
// suppressed (filling controls in SetValues reports nothing).
class TSetupFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    TSetupFrame(QWidget *parent, int tag, const QString &name);

    int Tag() const { return tag_; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    // Fills the controls from the settings; the base traces and sets Loaded.
    virtual void SetValues();
    // Writes the controls back; `closing` when the window closes with OK.
    virtual void ApplyValues(bool closing);
    virtual void AfterShow();
    // False keeps the page from being applied; ValidationProblem says why.
    virtual bool Validate();
    virtual QString ValidationProblem() const;
    // Loads the values the first time; false keeps the page hidden.
    virtual bool Activate();
    virtual void Deactivate();

    // The common change handler of the page's controls.
    void ReportChange();

    bool Changed = false;
    bool Loaded = false;
    bool SuppressChanges = false;

signals:
    void ChangeReported(TSetupFrame *page);

private:
    int tag_ = 0;
    int helpContext_ = 0;
};

// ---- the page registry

using SetupPageFactory = std::function<TSetupFrame *(QWidget *parent)>;

// Registers a page for every settings window opened from now on (pages are
// created in registration order). With an item key, [SETUPITEMS] <itemKey> of
// the main configuration file is read with `defaultItemText` (a missing key is
// stored with it) and `nodeText` (for example "+Datenbank(110\4)") is appended
// with "," unless the list already holds it as a whole word. Call it once per
// page while the program starts, after the main configuration file is open.
void RegisterSetupPage(SetupPageFactory factory, const QString &itemKey = QString(),
                       const QString &nodeText = QString(), const QString &defaultItemText = QString());
int RegisteredSetupPageCount();
// Forgets every registration (program end; tests).
void ClearSetupPages();

// ---- the settings window

// "Einstellungen": the tree of [SETUPITEMS] on the left, one registered page at
// a time on the right, "Apply", OK ("Übernehmen"), Cancel and Help below.
class TSetupForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TSetupForm(QWidget *parent = nullptr, int initialTag = 100);
    ~TSetupForm() override;

    // Shows the page of the node with this tag (a group node: its first child).
    void SelectTag(int tag);
    // Applies every changed page whose Validate passes, then saves the ini
    // variables and the main configuration file. False when a page did not
    // validate: it keeps its edits and is shown with its problem.
    bool Apply(bool closing);

    TSetupFrame *CurrentPage() const { return current_; }
    TSetupFrame *PageByTag(int tag) const;
    QList<TSetupFrame *> Pages() const { return pages_; }
    QTreeWidget *Tree() const { return tree_; }
    QStackedWidget *PageStack() const { return stack_; }
    QPushButton *ApplyButton() const { return apply_; }
    QPushButton *OkButton() const { return ok_; }
    QPushButton *CancelButton() const { return cancel_; }
    QLabel *ProblemLabel() const { return problem_; }
    int HelpContextShown() const { return helpContextShown_; }

    QString ClassName() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTree();
    void createPages();
    void nodeSelected(QTreeWidgetItem *item);
    void showPage(TSetupFrame *page);
    void pageChanged(TSetupFrame *page);
    void updateButtons(bool enabled);
    QTreeWidgetItem *findNode(int tag) const;

    QTreeWidget *tree_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    QPushButton *apply_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *help_ = nullptr;
    QCheckBox *onTop_ = nullptr;
    QLabel *problem_ = nullptr;
    QList<TSetupFrame *> pages_;
    TSetupFrame *current_ = nullptr;
    int initialTag_ = 100;
    int helpContextShown_ = 0;
    bool selecting_ = false;
    bool closingWithOk_ = false;
};

// The business settings window: [SETUPITEMS] ITEM1 always begins with the
// program's own tree line, and the window opens on "Allgemeines" (tag 100).
class TKalvo_SetupForm : public TSetupForm {
    Q_OBJECT
public:
    explicit TKalvo_SetupForm(QWidget *parent = nullptr);
    QString ClassName() const override;

    static const QString DefaultItem1;
    // Writes ITEM1 when it does not begin with DefaultItem1.
    static void EnsureItem1();
};

using SetupFormFactory = std::function<TSetupForm *(QWidget *owner)>;
// Opens the settings window (protected function "Einstellungen"; asks for the
// administrator password where it is not free). Only one window exists; a
// second call brings it to the front. An error while creating it is shown in
// an error box. Returns the window, or null when refused or failed.
TSetupForm *OpenSettings(QWidget *owner, const SetupFormFactory &create);
// The open settings window, else null.
TSetupForm *OpenSettingsForm();
