/*
 * Builds the settings window: a tree of nodes read from the SETUPITEMS section of the main ini
 * file, beside a stack of pages made by registered factories and matched to nodes by tag.
 * RegisterSetupPage stores a factory and makes sure its node text is listed under its ini key. The
 * form builds the tree and then creates every registered page. Choosing a node deactivates the
 * current page and activates the page with the node's tag, which loads its values on first use;
 * pages that report a change enable Apply and OK. OpenSettings keeps at most one window open
 * through a static guarded pointer.
 */
#include "ui/Zeb_SetupForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

namespace {

const QString kSetupItems = QStringLiteral("SETUPITEMS");
// A parsed depth is capped so that node.depth never exceeds kMaxDepth - 1.
constexpr int kMaxDepth = 100;
constexpr int kTagRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;
// This help context is used while the blank page is shown.
constexpr int kSetupHelpContext = 12530;
// Room the window needs beside a page: the button panel below it, the tree
// beside it (the same figures the window's layout was planned with).
constexpr int kPanelHeight = 41;
constexpr int kTreeWidth = 200;

// The registry is a function-local static, so pages can register before any form exists.
// Registration order becomes the order in which pages are created and stacked after the blank page
// at index 0.
struct Registration {
    SetupPageFactory factory;
};

QList<Registration> &registry()
{
    static QList<Registration> list;
    return list;
}

// The QPointer goes null when the window, deleted on close, is destroyed, so the next OpenSettings
// creates a new one.
QPointer<TSetupForm> &openForm()
{
    static QPointer<TSetupForm> form;
    return form;
}

// Gives def when the trimmed text is empty or not a number, so " 12 " gives 12 and "x" gives def.
int numberOr(const QString &text, int def)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : def;
}

// Parses one node. For example, "++Name(140\4)" has two '+' signs, giving depth min(2, 98) + 1 =
// 3, with caption "Name", tag 140, image 4, and the selected and state images defaulting to 4.
SetupNode parseNode(const QString &text)
{
    SetupNode node;
    QString rest = text.trimmed();
    int depth = 0;
    while (depth < rest.size() && rest.at(depth) == QLatin1Char('+'))
        ++depth;
    // Nodes without "+" are the top level.
    node.depth = std::min(depth, kMaxDepth - 2) + 1;
    rest = rest.mid(depth);
    // Parentheses and braces both open the number list; whichever appears first is used.
    qsizetype open = rest.indexOf(QLatin1Char('('));
    const qsizetype brace = rest.indexOf(QLatin1Char('{'));
    if (open < 0 || (brace >= 0 && brace < open))
        open = brace;
    // Without a number list only the caption is set; the other fields keep SetupNode's defaults.
    if (open < 0) {
        node.caption = rest.trimmed();
        return node;
    }
    node.caption = rest.left(open).trimmed();
    qsizetype close = rest.indexOf(QLatin1Char(')'), open);
    const qsizetype closeBrace = rest.indexOf(QLatin1Char('}'), open);
    // Whichever closing sign comes first after the opening one ends the list; when there is none,
    // the whole rest of the text is taken.
    if (close < 0 || (closeBrace >= 0 && closeBrace < close))
        close = closeBrace;
    // The numbers are separated by backslashes: tag, image, selected image and state image. A
    // missing tag or image becomes -1, and the other two fall back to the image.
    const QStringList numbers = rest.mid(open + 1, close < 0 ? -1 : close - open - 1).split(QLatin1Char('\\'));
    node.tag = numberOr(numbers.value(0), -1);
    node.image = numberOr(numbers.value(1), -1);
    node.selectedImage = numberOr(numbers.value(2), node.image);
    node.stateImage = numberOr(numbers.value(3), node.image);
    return node;
}

// The comma list is split outside parentheses and braces only.
QStringList splitNodes(const QString &value)
{
    QStringList parts;
    QString current;
    int nesting = 0;
    // Commas inside parentheses or braces do not split, so "A(1\2),+B{3}" gives "A(1\2)" and
    // "+B{3}"; a closing sign met at nesting 0 is ignored.
    for (const QChar c : value) {
        if (c == QLatin1Char('(') || c == QLatin1Char('{'))
            ++nesting;
        else if ((c == QLatin1Char(')') || c == QLatin1Char('}')) && nesting > 0)
            --nesting;
        if (c == QLatin1Char(',') && nesting == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

} // namespace

// Blank parts are skipped and nodes with a negative tag are left out, so "X(-1)" never reaches the
// tree.
QList<SetupNode> ParseSetupNodes(const QString &value)
{
    QList<SetupNode> nodes;
    for (const QString &part : splitNodes(value)) {
        if (part.trimmed().isEmpty())
            continue;
        const SetupNode node = parseNode(part);
        if (node.tag >= 0)
            nodes << node;
    }
    return nodes;
}

// Lines starting with ';' or "//", and lines without '=', are skipped. The nodes of the remaining
// values are appended in line order, which becomes the tree order.
QList<SetupNode> ParseSetupItems(const QStringList &sectionLines)
{
    QList<SetupNode> nodes;
    for (const QString &line : sectionLines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1String("//")))
            continue;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        nodes << ParseSetupNodes(trimmed.mid(equals + 1));
    }
    return nodes;
}

// ---- TSetupFrame

TSetupFrame::TSetupFrame(QWidget *parent, int tag, const QString &name) : TZebBaseFrame(parent), tag_(tag)
{
    setObjectName(name);
}

void TSetupFrame::SetValues()
{
    TraceFrame(QStringLiteral("SetValues"), TRACE_INVOC);
    Loaded = true;
}

void TSetupFrame::ApplyValues(bool)
{
}

void TSetupFrame::AfterShow()
{
}

bool TSetupFrame::Validate()
{
    return true;
}

QString TSetupFrame::ValidationProblem() const
{
    return QString();
}

// Values are loaded only on the first activation. SuppressChanges makes ReportChange ignore the
// edits SetValues makes, and Changed is reset afterwards. If Activate returns false, showPage
// shows the blank page instead.
bool TSetupFrame::Activate()
{
    if (!Loaded) {
        SuppressChanges = true;
        SetValues();
        SuppressChanges = false;
        Loaded = true;
        Changed = false;
    }
    return true;
}

void TSetupFrame::Deactivate()
{
}

// Reports are ignored before loading and while suppressed; otherwise the page is marked changed
// and the form is told, which enables Apply and OK.
void TSetupFrame::ReportChange()
{
    if (!Loaded || SuppressChanges)
        return;
    Changed = true;
    emit ChangeReported(this);
}

// ---- registry

void RegisterSetupPage(SetupPageFactory factory, const QString &itemKey, const QString &nodeText,
                       const QString &defaultItemText)
{
    // The factory is stored even without a key or an ini file, so the page is still created; only
    // the tree entry depends on both.
    registry().append({std::move(factory)});
    tZeb_IniFile *main = MainIniFile();
    if (itemKey.isEmpty() || !main)
        return;
    // A missing key is written with the default text, and a node already in the comma list is not
    // appended again. For example, items "A(1)" with node "B(2)" become "A(1),B(2)".
    QString items = main->ReadString(kSetupItems, itemKey, defaultItemText);
    if (!main->ValueExists(kSetupItems, itemKey))
        main->WriteString(kSetupItems, itemKey, items);
    if (!nodeText.isEmpty() && !IsIncluded(nodeText, items, QStringLiteral(","), true)) {
        items += (items.isEmpty() ? QString() : QStringLiteral(",")) + nodeText;
        main->WriteString(kSetupItems, itemKey, items);
    }
}

int RegisteredSetupPageCount()
{
    return static_cast<int>(registry().size());
}

void ClearSetupPages()
{
    registry().clear();
}

// ---- TSetupForm

TSetupForm::TSetupForm(QWidget *parent, int initialTag) : TBaseForm(parent), initialTag_(initialTag)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    SetHandlerNames(objectName());
    setAttribute(Qt::WA_DeleteOnClose);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("SetupTree"));
    tree_->header()->hide();
    tree_->setFixedWidth(kTreeWidth);
    stack_ = new QStackedWidget(this);
    // Index 0 is the blank page that showPage falls back to.
    stack_->addWidget(new QWidget(stack_)); // shown while no page is
    problem_ = new QLabel(this);
    problem_->setStyleSheet(QStringLiteral("color: #b00000"));
    problem_->setWordWrap(true);
    problem_->hide();

    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    ok_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    help_ = new QPushButton(QStringLiteral("Hilfe"), this);
    // There is no help file to open yet.
    help_->setEnabled(false);
    onTop_ = new QCheckBox(QStringLiteral("immer im Vordergrund"), this);
    // Both stay disabled until a page reports a change.
    apply_->setEnabled(false);
    ok_->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(onTop_);
    buttons->addStretch();
    for (QPushButton *button : {apply_, ok_, cancel_, help_})
        buttons->addWidget(button);
    auto *right = new QVBoxLayout;
    right->addWidget(problem_);
    right->addWidget(stack_, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(tree_);
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(apply_, &QPushButton::clicked, this, [this] { Apply(false); });
    // The window closes only when Apply finds that every changed page validated.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Apply(true)) {
            closingWithOk_ = true;
            close();
        }
    });
    connect(cancel_, &QPushButton::clicked, this, &QWidget::close);
    // Changing window flags hides a visible window, so show() brings it back.
    connect(onTop_, &QCheckBox::toggled, this, [this](bool on) {
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        show();
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { nodeSelected(item); });
    // Expanding a group while no page is shown selects its first child.
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
        if (!current_ && item->childCount() > 0)
            tree_->setCurrentItem(item->child(0));
    });
    connect(tree_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });

    buildTree();
    createPages();
}

TSetupForm::~TSetupForm()
{
    TraceForm(QStringLiteral("FormClose"), TRACE_INVOC);
}

QString TSetupForm::ClassName() const
{
    return QStringLiteral("TSetupForm");
}

// parents holds the path to the last item and is popped until it is shorter than the node's depth.
// With depths 1, 2, 2, 1, the two depth-2 nodes hang under the first node and the last node is top
// level; a jump from 1 to 3 goes only one level deeper.
void TSetupForm::buildTree()
{
    tree_->clear();
    tZeb_IniFile *main = MainIniFile();
    const QList<SetupNode> nodes = main ? ParseSetupItems(main->ReadSectionValues(kSetupItems)) : QList<SetupNode>();
    QList<QTreeWidgetItem *> parents;
    for (const SetupNode &node : nodes) {
        while (parents.size() >= node.depth)
            parents.removeLast();
        const QString caption = TranslateCaption(tree_->objectName(), node.caption, node.caption);
        auto *item = parents.isEmpty() ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(parents.last());
        item->setText(0, caption);
        // Tags at or below zero are stored as 0. createPages lists no page with such a tag, so
        // such a node shows the blank page unless it is a group.
        item->setData(0, kTagRole, node.tag > 0 ? node.tag : 0);
        item->setData(0, kGroupRole, node.IsGroup());
        item->setIcon(0, style()->standardIcon(node.IsGroup() ? QStyle::SP_DirClosedIcon : QStyle::SP_FileIcon));
        parents << item;
    }
}

// Each page sits in its own sheet on the stack. A page with a tag of zero or less is reported and
// still stacked, but it is not listed in pages_, so no node reaches it. The minimum size is the
// largest page hint plus the tree width, the panel height and the margins.
void TSetupForm::createPages()
{
    QSize largest;
    for (const Registration &registration : registry()) {
        auto *sheet = new QWidget(stack_);
        sheet->setObjectName(QStringLiteral("TS_") + QString::number(pages_.size()));
        TSetupFrame *page = registration.factory(sheet);
        if (!page)
            continue;
        (new QVBoxLayout(sheet))->addWidget(page);
        sheet->layout()->setContentsMargins(0, 0, 0, 0);
        stack_->addWidget(sheet);
        if (page->Tag() <= 0) {
            ShowError(0, QStringLiteral("Frame: ") + page->objectName() + QStringLiteral(" TAG ID not set"));
            continue;
        }
        sheet->setProperty("tag", page->Tag());
        pages_ << page;
        connect(page, &TSetupFrame::ChangeReported, this, &TSetupForm::pageChanged);
        largest = largest.expandedTo(page->minimumSizeHint());
    }
    setMinimumSize(largest.width() + kTreeWidth + 8, largest.height() + kPanelHeight + 58);
}

TSetupFrame *TSetupForm::PageByTag(int tag) const
{
    for (TSetupFrame *page : pages_)
        if (page->Tag() == tag)
            return page;
    return nullptr;
}

QTreeWidgetItem *TSetupForm::findNode(int tag) const
{
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, kTagRole).toInt() == tag)
            return *it;
    return nullptr;
}

// Ancestors are expanded so the item is visible. If the item is already current,
// currentItemChanged would not fire, so nodeSelected is called directly.
void TSetupForm::SelectTag(int tag)
{
    QTreeWidgetItem *item = findNode(tag);
    if (!item)
        return;
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    if (tree_->currentItem() == item)
        nodeSelected(item);
    else
        tree_->setCurrentItem(item);
}

void TSetupForm::nodeSelected(QTreeWidgetItem *item)
{
    if (!item || selecting_)
        return;
    // A group node has no page of its own: choosing it (expanded or not)
    // leads to its first child, rather than to an empty page.
    const bool group = item->data(0, kGroupRole).toBool();
    if (group && item->childCount() > 0) {
        item->setExpanded(true);
        // Setting the current item emits currentItemChanged, which re-enters nodeSelected for the
        // child. A group with no children falls through to a page lookup by its tag.
        tree_->setCurrentItem(item->child(0));
        return;
    }
    showPage(PageByTag(item->data(0, kTagRole).toInt()));
}

void TSetupForm::showPage(TSetupFrame *page)
{
    // Choosing the page already shown does nothing. current_ is cleared before activating, so a
    // failed activation leaves no current page.
    if (page == current_ && page)
        return;
    if (current_)
        current_->Deactivate();
    current_ = nullptr;
    problem_->hide();
    if (page && page->Activate()) {
        current_ = page;
        stack_->setCurrentWidget(page->parentWidget());
        page->AfterShow();
        page->setFocus();
        helpContextShown_ = page->HelpContext();
    } else {
        stack_->setCurrentIndex(0);
        helpContextShown_ = kSetupHelpContext;
    }
    // The buttons reflect only the new page's pending changes.
    updateButtons(current_ && current_->Changed);
}

void TSetupForm::pageChanged(TSetupFrame *page)
{
    // The buttons follow the reporting page's flag alone, not the flags of the other pages.
    updateButtons(page->Changed);
}

void TSetupForm::updateButtons(bool enabled)
{
    apply_->setEnabled(enabled);
    ok_->setEnabled(enabled);
}

// All buttons are disabled while applying. A page that fails validation does not stop the others,
// and the ini files are saved either way; a failed write is only logged. On success Apply and OK
// stay disabled until the next change.
bool TSetupForm::Apply(bool closing)
{
    apply_->setEnabled(false);
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    TSetupFrame *failed = nullptr;
    for (TSetupFrame *page : std::as_const(pages_)) {
        if (!page->Changed)
            continue;
        // A page that does not validate keeps its edits and its flag, so
        // the user can mend them instead of losing them.
        if (!page->Validate()) {
            if (!failed)
                failed = page;
            continue;
        }
        page->ApplyValues(closing);
        page->Changed = false;
    }
    if (tIniVarFile *variables = GlobalIniVars())
        variables->SaveIniVars();
    if (tZeb_IniFile *main = MainIniFile(); main && main->Dirty() && !main->UpdateFile())
        Log(0, QStringLiteral("Inifile not saved: ") + main->FileName() + QLatin1Char(' ') + main->ErrorText(),
            LOG_ERROR);
    cancel_->setEnabled(true);
    TraceForm(QStringLiteral("ButtonApplyClick"), TRACE_INVOC);
    if (!failed)
        return true;
    // The text is set after the selection because showPage hides problem_; returning false keeps
    // the window open on OK.
    if (current_ != failed)
        SelectTag(failed->Tag());
    problem_->setText(failed->ValidationProblem());
    problem_->setVisible(!problem_->text().isEmpty());
    updateButtons(true);
    return false;
}

void TSetupForm::showEvent(QShowEvent *event)
{
    TraceForm(QStringLiteral("FormShow"), TRACE_INVOC);
    TBaseForm::showEvent(event);
    // The initial tag is selected only while no page is current, so showing the window again keeps
    // the chosen page.
    if (!current_)
        SelectTag(initialTag_);
}

void TSetupForm::closeEvent(QCloseEvent *event)
{
    // Changes not applied are not saved; the window is deleted on close.
    if (current_)
        current_->Deactivate();
    TBaseForm::closeEvent(event);
}

// ---- TKalvo_SetupForm

const QString TKalvo_SetupForm::DefaultItem1 =
    QStringLiteral("Grundeinstellung(0\\0\\0\\-1),+Allgemeines(100\\4),+Datenbank(110\\4),+EMail(120\\4),"
                   "+Sicherheit(130\\4),+Drucken(140\\4),+Debug(10000\\4)");

// ITEM1 is rewritten only when its value does not start with DefaultItem1, so nodes appended after
// the default text are kept.
void TKalvo_SetupForm::EnsureItem1()
{
    tZeb_IniFile *main = MainIniFile();
    if (main && !main->ReadString(kSetupItems, QStringLiteral("ITEM1"), QString()).startsWith(DefaultItem1))
        main->WriteString(kSetupItems, QStringLiteral("ITEM1"), DefaultItem1);
}

namespace {

// The tree line must be in place before the window reads it.
QWidget *ensureItem1First(QWidget *parent)
{
    // Running inside the base-class argument makes this happen before TSetupForm's constructor
    // calls buildTree; code in the derived constructor's body would run too late.
    TKalvo_SetupForm::EnsureItem1();
    return parent;
}

} // namespace

TKalvo_SetupForm::TKalvo_SetupForm(QWidget *parent) : TSetupForm(ensureItem1First(parent), 100)
{
}

QString TKalvo_SetupForm::ClassName() const
{
    return QStringLiteral("TKalvo_SetupForm");
}

// ---- opening

TSetupForm *OpenSettings(QWidget *owner, const SetupFormFactory &create)
{
    // A refused access check opens nothing. An open window is reused and brought to the front, and
    // an exception from the factory is shown as an error and gives null.
    if (!CheckFunctionAccess(FUNCTION_SETTINGS, false))
        return nullptr;
    QPointer<TSetupForm> &form = openForm();
    if (!form) {
        try {
            form = create(owner);
        } catch (const std::exception &error) {
            ShowError(0, QString::fromUtf8(error.what()));
            return nullptr;
        }
        if (!form)
            return nullptr;
    }
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

TSetupForm *OpenSettingsForm()
{
    return openForm();
}
