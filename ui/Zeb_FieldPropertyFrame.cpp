/*
 * Edits the per-control settings of a mask stored in the table's settings file. The mask's input
 * order is shown as tabs: the main mask first, then one per top-level group box or panel, in
 * stored tab order. Selecting entries fills the property tabs from a snapshot of each section,
 * read once, and edits only enable the apply and discard buttons. Apply writes the keys that
 * differ from the snapshot, any moved order and the shown data link, saves the file and restyles
 * the mask. Discard reloads and rebuilds everything; automatic saving of the file is switched off
 * while the frame exists.
 */
#include "ui/Zeb_FieldPropertyFrame.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_FieldConfigDataLink.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "ui/Zeb_ColumnChooser.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_DB_MaskEditBaseFrame.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"
#include "ui/Zeb_FieldConfigControls.h"
#include "ui/Zeb_FieldConfigStyle.h"
#include "ui/Zeb_FieldListDialog.h"
#include "ui/Zeb_MaskEdit.h"
#include "ui/Zeb_PasswordReveal.h"
#include "ui/Zeb_PictureMaskForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The section holding each field's mask caption under its field name.
const QString kMaskFieldNames = QStringLiteral("MASKFIELDNAMES");
// The section holding each field's predefined values, comma-separated, under its field name.
const QString kInputDefaults = QStringLiteral("INPUTDEFAULTS");
// The name of the first input-order page, which holds the top-level controls and the containers.
const QString kMainPage = QStringLiteral("Hauptmaske");
// The item data role that holds the control an order-list item stands for.
constexpr int kEntryRole = Qt::UserRole;

// Reading must not store anything: a default handed to ReadString would be
// written into the file as if the user had set it.
QString read(tZeb_IniFile *settings, const QString &section, const QString &key, const QString &def = QString())
{
    // An absent key and an empty value both give `def`.
    const QString value = settings ? settings->ReadString(section, key, QString()) : QString();
    return value.isEmpty() ? def : value;
}

bool readBool(tZeb_IniFile *settings, const QString &section, const QString &key, bool def)
{
    // Blank text gives `def` before TextToBool is asked.
    const QString text = read(settings, section, key).trimmed();
    return text.isEmpty() ? def : TextToBool(text, def);
}

// "," between words: a ";" in a settings value starts a comment.
QString commaList(const QString &typed)
{
    QStringList words;
    // "12; 14,, anna " becomes "12,14,anna": ";" is turned into ",", and empty words are dropped.
    for (const QString &word : QString(typed).replace(QLatin1Char(';'), QLatin1Char(',')).split(QLatin1Char(',')))
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    return words.join(QLatin1Char(','));
}

QString boolText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

bool isContainer(const QWidget *widget)
{
    // Group boxes and plain QFrame panels are the containers that get their own input-order page.
    return qobject_cast<const QGroupBox *>(widget) || IsMaskPanel(widget);
}

QWidget *containerOf(QWidget *widget, QWidget *maskRoot)
{
    // Returns the nearest container above the widget, stopping at maskRoot so that the mask frame
    // itself never counts; null when there is none.
    for (QWidget *parent = widget->parentWidget(); parent && parent != maskRoot; parent = parent->parentWidget())
        if (isContainer(parent))
            return parent;
    return nullptr;
}

bool inMemoStrip(const QWidget *widget)
{
    // Anything at any depth inside a TMaskDBMemoFrame is left out of the input order.
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (qobject_cast<const TMaskDBMemoFrame *>(parent))
            return true;
    return false;
}

QString parentName(const QWidget *widget)
{
    // The parent's object name is the prefix of the TabOrder key; it is empty for a widget without
    // a parent.
    return widget->parentWidget() ? widget->parentWidget()->objectName() : QString();
}

// Calls `action` on a double click into the watched widget.
class DoubleClicks : public QObject {
public:
    // The filter is parented to the watched widget and so lives as long as it. On a scroll area
    // the viewport receives the mouse events, so the viewport is watched too.
    DoubleClicks(QWidget *watched, std::function<void()> action) : QObject(watched), action_(std::move(action))
    {
        watched->installEventFilter(this);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(watched))
            area->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        // The double click is consumed, so the widget's own double-click handling, such as
        // selecting a word, does not run.
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

// These are offered first in the pick dialog of the copy-field cells.
const QStringList kLinkPlaceholders{QStringLiteral("<FIELDNAME>"), QStringLiteral("<FIELDVALUE>"),
                                    QStringLiteral("<FIELDVALUE*>")};

} // namespace

// ---- the properties of one control

TZebFieldProperties ReadFieldProperties(tZeb_IniFile *settings, const QString &section, const QString &fieldName)
{
    TZebFieldProperties p;
    p.section = section;
    p.fieldName = fieldName;
    QFont font;
    // An absent FontStyle falls to the mask default's words. Applying them to a fresh QFont turns,
    // for example, "BOLD,-ITALIC" into bold true and italic false.
    ApplyFontStyleWords(font,
                        read(settings, section, QStringLiteral("FontStyle"), ReadMaskDefaults(QFont()).fontStyle));
    p.bold = font.bold();
    p.italic = font.italic();
    p.listCaption = read(settings, section, QStringLiteral("Caption"));
    // Group boxes and panels are read with an empty field name, so only their Caption counts. A
    // field's MASKFIELDNAMES entry overrides the list caption on the mask.
    const QString maskName = fieldName.isEmpty() ? QString() : read(settings, kMaskFieldNames, fieldName);
    p.maskCaption = maskName.isEmpty() ? p.listCaption : maskName;
    p.readOnly = readBool(settings, section, QStringLiteral("Readonly"), false);
    p.visible = readBool(settings, section, QStringLiteral("Visible"), true);
    p.confirmChange = readBool(settings, section, QStringLiteral("ConfirmChange"), false);
    p.tabStop = readBool(settings, section, QStringLiteral("TabStop"), true);
    // Absent Height and Width read as 0, which the spin boxes show as "-".
    p.height = TextToInt(read(settings, section, QStringLiteral("Height")), 0);
    p.width = TextToInt(read(settings, section, QStringLiteral("Width")), 0);
    p.pictureMask = read(settings, section, QStringLiteral("Picturemask"));
    p.readOnlyStations = read(settings, section, QStringLiteral("ReadOnlyStations"));
    p.invisibleStations = read(settings, section, QStringLiteral("InvisibleStations"));
    // The hint is stored comma-separated and shown one word per line: "Name,max 20" becomes two
    // lines.
    p.hint = read(settings, section, QStringLiteral("Hint")).split(QLatin1Char(','), Qt::SkipEmptyParts).join('\n');
    if (!fieldName.isEmpty())
        p.defaults = read(settings, kInputDefaults, fieldName).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return p;
}

void WriteFieldProperties(tZeb_IniFile *settings, const TZebFieldProperties &before, const TZebFieldProperties &after,
                          bool several)
{
    // Without a settings file nothing is written.
    if (!settings)
        return;
    const QString &section = after.section;
    auto put = [&](const QString &key, const QString &value) { settings->WriteString(section, key, value); };
    // Both flags are written together when either changes; bold on and italic off give
    // "Bold,-Italic".
    if (before.bold != after.bold || before.italic != after.italic)
        put(QStringLiteral("FontStyle"),
            QLatin1String(after.bold ? "Bold," : "-Bold,") + QLatin1String(after.italic ? "Italic" : "-Italic"));
    if (before.readOnlyStations != after.readOnlyStations)
        put(QStringLiteral("ReadOnlyStations"), commaList(after.readOnlyStations));
    if (before.invisibleStations != after.invisibleStations)
        put(QStringLiteral("InvisibleStations"), commaList(after.invisibleStations));
    // Lines are trimmed, blank ones dropped and ";" turned into ",". Since the lines are joined
    // with ",", a line "a;b" is read back as two lines, "a" and "b". No lines left deletes the
    // key.
    if (before.hint != after.hint) {
        // One line a word; a ";" would start a comment.
        QStringList lines;
        for (const QString &line : after.hint.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed().replace(QLatin1Char(';'), QLatin1Char(','));
        if (lines.isEmpty())
            settings->DeleteKey(section, QStringLiteral("Hint"));
        else
            put(QStringLiteral("Hint"), lines.join(QLatin1Char(',')));
    }
    // With several controls selected, only font, stations and hint are written. The field's
    // MASKFIELDNAMES entry is deleted and every other key is left alone, matching what edited()
    // takes over for a multiple selection.
    if (several) {
        if (!after.fieldName.isEmpty())
            settings->DeleteKey(kMaskFieldNames, after.fieldName);
        return;
    }
    if (before.confirmChange != after.confirmChange)
        put(QStringLiteral("ConfirmChange"), after.confirmChange ? QStringLiteral("1") : QString());
    if (before.tabStop != after.tabStop)
        put(QStringLiteral("TabStop"), boolText(after.tabStop));
    if (before.readOnly != after.readOnly)
        put(QStringLiteral("Readonly"), boolText(after.readOnly));
    if (before.visible != after.visible)
        put(QStringLiteral("Visible"), boolText(after.visible));
    if (before.height != after.height)
        put(QStringLiteral("Height"), QString::number(after.height));
    if (before.width != after.width)
        put(QStringLiteral("Width"), QString::number(after.width));
    if (before.pictureMask != after.pictureMask)
        put(QStringLiteral("Picturemask"), after.pictureMask);
    // A group box or panel has no field name, so its mask caption is stored as Caption.
    if (after.fieldName.isEmpty()) {
        // A group box or panel: its caption is the one on the mask.
        if (before.maskCaption != after.maskCaption)
            put(QStringLiteral("Caption"), after.maskCaption);
        return;
    }
    if (before.listCaption != after.listCaption)
        put(QStringLiteral("Caption"), after.listCaption);
    if (before.maskCaption != after.maskCaption || before.listCaption != after.listCaption) {
        // The MASKFIELDNAMES entry is kept only for a non-empty mask caption that differs from the
        // list caption. For list "Name" and mask "Name" it is deleted, and the mask then shows the
        // list caption when read again.
        if (after.maskCaption == after.listCaption || after.maskCaption.isEmpty())
            settings->DeleteKey(kMaskFieldNames, after.fieldName);
        else
            settings->WriteString(kMaskFieldNames, after.fieldName, after.maskCaption);
    }
    if (before.defaults != after.defaults) {
        // Values are trimmed, blank ones and exact duplicates dropped, and the rest sorted
        // ignoring case. "ab" and "Ab" both stay, since the duplicate test is case-sensitive. No
        // values left deletes the key.
        QStringList lines;
        for (const QString &line : after.defaults)
            if (!line.trimmed().isEmpty() && !lines.contains(line.trimmed()))
                lines << line.trimmed();
        lines.sort(Qt::CaseInsensitive);
        if (lines.isEmpty())
            settings->DeleteKey(kInputDefaults, after.fieldName);
        else
            settings->WriteString(kInputDefaults, after.fieldName, lines.join(QLatin1Char(',')));
    }
}

// ---- input order

QString ContainerCaption(const QWidget *container)
{
    const auto *box = qobject_cast<const QGroupBox *>(container);
    // The text is cut before the first "[" and trimmed, so "Adresse [2]" gives "Adresse".
    const QString caption = box ? box->title() : container->objectName();
    return caption.section(QLatin1Char('['), 0, 0).trimmed();
}

QString InputOrderEntryText(const QWidget *entry)
{
    // Containers are listed as "GB_" or "P_" plus their caption, and fields by their field name.
    if (qobject_cast<const QGroupBox *>(entry))
        return QStringLiteral("GB_") + ContainerCaption(entry);
    if (IsMaskPanel(entry))
        return QStringLiteral("P_") + ContainerCaption(entry);
    return GetControlFieldName(entry);
}

QList<TInputOrderPage> BuildInputOrderPages(QWidget *maskRoot, const QList<QWidget *> &dataControls,
                                            tZeb_IniFile *settings, QString *error)
{
    // Page 0 is always the main page and has no container.
    QList<TInputOrderPage> pages{{kMainPage, nullptr, {}}};
    QHash<QWidget *, int> pageOfContainer;
    QHash<const QWidget *, int> fallback;
    // A control's position in dataControls orders every entry that has no stored tab order.
    for (int i = 0; i < dataControls.size(); ++i)
        fallback.insert(dataControls.at(i), i);
    // Without a mask frame, only the empty main page is returned.
    if (!maskRoot)
        return pages;
    for (QWidget *widget : maskRoot->findChildren<QWidget *>()) {
        // Only top-level containers get a page: none of their ancestors below maskRoot may be a
        // container, and none may lie in a memo strip.
        if (!isContainer(widget) || containerOf(widget, maskRoot) || inMemoStrip(widget))
            continue;
        const QString name = ContainerCaption(widget);
        // Captions are compared ignoring case with every page so far, "Hauptmaske" included. Any
        // clash fails the whole build with an empty result and the error text.
        for (const TInputOrderPage &page : std::as_const(pages)) {
            if (page.name.compare(name, Qt::CaseInsensitive) == 0) {
                if (error)
                    *error = QStringLiteral("Doppelte GroupBox/Panel Caption -> Object:") + widget->objectName();
                return {};
            }
        }
        // The container becomes an entry of the main page, and its own page gets the index
        // pages.size() has before the page is appended.
        pages[0].entries << widget;
        pageOfContainer.insert(widget, static_cast<int>(pages.size()));
        pages << TInputOrderPage{name, widget, {}};
    }
    for (QWidget *control : dataControls) {
        // Controls outside the mask frame or inside a memo strip are not listed.
        if (!maskRoot->isAncestorOf(control) || inMemoStrip(control))
            continue;
        QWidget *container = containerOf(control, maskRoot);
        if (!container) {
            pages[0].entries << control;
            continue;
        }
        const int page = pageOfContainer.value(container, -1);
        // A control whose nearest container sits inside another container has no page and is left
        // out.
        if (page < 0)
            continue;
        pages[page].entries << control;
        // A box comes in the order where its first control does.
        if (!fallback.contains(container))
            fallback.insert(container, fallback.value(control));
    }
    for (TInputOrderPage &page : pages) {
        auto key = [&](const QWidget *entry) {
            const int stored = GetTabOrder(SectionOf(entry), parentName(entry), settings);
            // A stored TabOrder wins; every other entry sorts after all stored ones. With stored
            // orders 0 and 1, an unstored control at position 4 gets 1000004, and a container
            // without a position gets 1999999. stable_sort keeps equal keys in list order.
            return stored >= 0 ? stored : 1000000 + fallback.value(entry, 999999);
        };
        std::stable_sort(page.entries.begin(), page.entries.end(),
                         [&](const QWidget *a, const QWidget *b) { return key(a) < key(b); });
    }
    return pages;
}

void WriteInputOrder(tZeb_IniFile *settings, const QList<TInputOrderPage> &pages)
{
    if (!settings)
        return;
    QList<QWidget *> edits;
    for (const TInputOrderPage &page : pages) {
        for (int i = 0; i < page.entries.size(); ++i) {
            QWidget *entry = page.entries.at(i);
            // Each entry's TabOrder is its index within its page, stored in its own section under
            // "<parent>.TabOrder", for example "Panel1.TabOrder=2" in "FIELD-NAME".
            settings->WriteInteger(SectionOf(entry), parentName(entry) + QStringLiteral(".TabOrder"), i);
            // The Qt tab chain is only linked between neighbours that share a window, as
            // setTabOrder requires.
            if (i > 0 && page.entries.at(i - 1)->window() == entry->window())
                QWidget::setTabOrder(page.entries.at(i - 1), entry);
            // Masked edits are collected from every page for the first/last flags below.
            if (qobject_cast<TxMaskEdit *>(entry))
                edits << entry;
        }
    }
    // Gives the entries of the page a container owns; null for a field.
    auto pageOf = [&](const QWidget *container) -> const QList<QWidget *> * {
        for (const TInputOrderPage &page : pages)
            if (page.container == container)
                return &page.entries;
        return nullptr;
    };
    // The first (or last) masked edit in the order of "Hauptmaske", looking
    // into a group box or panel where one comes first.
    auto find = [&](bool fromFront) -> QWidget * {
        QList<QWidget *> main = pages.isEmpty() ? QList<QWidget *>() : pages.first().entries;
        if (!fromFront)
            std::reverse(main.begin(), main.end());
        for (QWidget *entry : main) {
            if (qobject_cast<TxMaskEdit *>(entry))
                return entry;
            if (const QList<QWidget *> *inner = pageOf(entry)) {
                QList<QWidget *> list = *inner;
                if (!fromFront)
                    std::reverse(list.begin(), list.end());
                for (QWidget *control : list)
                    if (qobject_cast<TxMaskEdit *>(control))
                        return control;
            }
        }
        return nullptr;
    };
    const QWidget *first = find(true);
    const QWidget *last = find(false);
    // Each listed masked edit gets FirstField or LastField "1" when it was chosen; otherwise the
    // key is deleted if present. So at most one listed edit carries each flag, and none does when
    // no masked edit was found.
    for (QWidget *edit : std::as_const(edits)) {
        const QString section = SectionOf(edit);
        for (const auto &[key, chosen] :
             {std::pair{QStringLiteral("FirstField"), first}, std::pair{QStringLiteral("LastField"), last}}) {
            if (edit == chosen)
                settings->WriteString(section, key, QStringLiteral("1"));
            else if (settings->ValueExists(section, key))
                settings->DeleteKey(section, key);
        }
    }
}

// ---- the frame

TZeb_FieldPropertyFrame::TZeb_FieldPropertyFrame(QWidget *parent, TMaskEditBaseFrame *mask, QWidget *control)
    : TZebBaseFrame(parent), mask_(mask)
{
    setObjectName(QStringLiteral("TZeb_FieldPropertyFrame"));
    // The settings come from the table's settings object and its main file; both stay null without
    // a mask.
    file_ = mask ? GetTableSettings(mask->DataTable()) : nullptr;
    settings_ = file_ ? file_->MainFile() : nullptr;
    // Automatic saving is switched off for the frame's lifetime and restored by the destructor.
    // The frame writes the file itself through writeFile.
    if (file_) {
        wasSaveEnabled_ = file_->SaveEnabled();
        file_->SetSaveEnabled(false);
    }

    orderPages_ = new QTabWidget(this);
    auto *up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto *down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    // The arrows move the current entry of the shown page one place up or down.
    connect(up, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    auto *orderBox = new QGroupBox(QStringLiteral("Eingabereihenfolge"), this);
    auto *orderLayout = new QHBoxLayout(orderBox);
    orderLayout->addWidget(orderPages_, 1);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(up);
    arrows->addWidget(down);
    arrows->addStretch();
    orderLayout->addLayout(arrows);

    auto change = [this] { changed(); };
    title_ = new QLabel(this);
    QFont titleFont = title_->font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    bold_ = new QCheckBox(QStringLiteral("Fett"), this);
    italic_ = new QCheckBox(QStringLiteral("Kursiv"), this);
    readOnly_ = new QCheckBox(QStringLiteral("nur Lesen"), this);
    visible_ = new QCheckBox(QStringLiteral("Sichtbar"), this);
    confirm_ = new QCheckBox(QStringLiteral("Änderung bestätigen"), this);
    skip_ = new QCheckBox(QStringLiteral("Feld überspringen"), this);
    height_ = new QSpinBox(this);
    width_ = new QSpinBox(this);
    for (QSpinBox *box : {height_, width_}) {
        // The range starts at 0, which shows "-", because an absent Height or Width reads as 0.
        box->setRange(0, 2000);
        box->setSpecialValueText(QStringLiteral("-"));
    }
    dataField_ = new QLineEdit(this);
    dataField_->setReadOnly(true);
    maskCaption_ = new QLineEdit(this);
    listCaption_ = new QLineEdit(this);
    pictureMask_ = new QLineEdit(this);
    auto *chooseMask = new QToolButton(this);
    chooseMask->setText(QStringLiteral("..."));
    // The picker gets the size and type of the first selected control's field. Without such a
    // field the button does nothing.
    connect(chooseMask, &QToolButton::clicked, this, [this] {
        const QList<QWidget *> chosen = Selected();
        DbDataSet *dataSet = chosen.isEmpty() ? nullptr : GetControlDataSet(chosen.first());
        DbField *field = dataSet ? dataSet->findField(GetControlFieldName(chosen.first())) : nullptr;
        QString mask;
        if (field && ChoosePictureMask(pictureMask_->text(), field->def().size, field->type(), mask))
            pictureMask_->setText(mask);
    });
    preview_ = new TxMaskEdit(this);
    preview_->setObjectName(QStringLiteral("Preview"));

    auto *standard = new QWidget(this);
    auto *font = new QHBoxLayout;
    font->addWidget(bold_);
    font->addWidget(italic_);
    font->addStretch();
    auto *size = new QHBoxLayout;
    size->addWidget(new QLabel(QStringLiteral("Breite"), standard));
    size->addWidget(width_);
    size->addWidget(new QLabel(QStringLiteral("Höhe"), standard));
    size->addWidget(height_);
    size->addStretch();
    auto *flags = new QGridLayout;
    flags->addWidget(readOnly_, 0, 0);
    flags->addWidget(visible_, 0, 1);
    flags->addWidget(confirm_, 1, 0);
    flags->addWidget(skip_, 1, 1);
    auto *maskRow = new QHBoxLayout;
    maskRow->addWidget(pictureMask_, 1);
    maskRow->addWidget(chooseMask);
    auto *form = new QFormLayout(standard);
    form->addRow(QStringLiteral("Schrift"), font);
    form->addRow(size);
    form->addRow(flags);
    form->addRow(QStringLiteral("Datenbankfeld"), dataField_);
    form->addRow(QStringLiteral("Bezeichnung (Maske)"), maskCaption_);
    form->addRow(QStringLiteral("Eingabemaske"), maskRow);
    form->addRow(QStringLiteral("Bezeichnung (Liste)"), listCaption_);
    form->addRow(QStringLiteral("Vorschau"), preview_);

    auto *extended = new QWidget(this);
    defaults_ = new QPlainTextEdit(extended);
    hint_ = new QPlainTextEdit(extended);
    auto *sort = new QPushButton(QStringLiteral("Sortieren"), extended);
    connect(sort, &QPushButton::clicked, this, [this] {
        // Blank lines are dropped, exact duplicates removed, and the rest sorted ignoring case.
        QStringList lines = defaults_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.removeDuplicates();
        lines.sort(Qt::CaseInsensitive);
        defaults_->setPlainText(lines.join(QLatin1Char('\n')));
    });
    pickValues_ = new QPushButton(QStringLiteral("Auswahl"), extended);
    connect(pickValues_, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::PickDefaultValues);
    foundBox_ = new QGroupBox(QStringLiteral("Gefundene Elemente [0]"), extended);
    // A plain list: values are shown as they are, a ":" in one is no width.
    found_ = new QListWidget(foundBox_);
    auto *checkAll = new QPushButton(QStringLiteral("Alle auswählen"), foundBox_);
    auto *uncheckAll = new QPushButton(QStringLiteral("Alle abwählen"), foundBox_);
    // The two buttons check or uncheck every found value. The state is copied into each lambda.
    for (const auto &[button, state] : {std::pair{checkAll, Qt::Checked}, std::pair{uncheckAll, Qt::Unchecked}})
        connect(button, &QPushButton::clicked, this, [this, state = state] {
            for (int row = 0; row < found_->count(); ++row)
                found_->item(row)->setCheckState(state);
        });
    auto *takeFound = new QPushButton(QStringLiteral("Übernehmen"), foundBox_);
    connect(takeFound, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::TakeFoundValues);
    auto *foundButtons = new QHBoxLayout;
    foundButtons->addWidget(checkAll);
    foundButtons->addWidget(uncheckAll);
    foundButtons->addStretch();
    foundButtons->addWidget(takeFound);
    auto *foundLayout = new QVBoxLayout(foundBox_);
    foundLayout->addWidget(found_, 1);
    foundLayout->addLayout(foundButtons);
    auto *defaultTools = new QHBoxLayout;
    defaultTools->addWidget(sort);
    defaultTools->addWidget(pickValues_);
    defaultTools->addStretch();
    auto *extendedLayout = new QFormLayout(extended);
    extendedLayout->addRow(QStringLiteral("Standard Werte"), defaults_);
    extendedLayout->addRow(QString(), defaultTools);
    extendedLayout->addRow(foundBox_);
    extendedLayout->addRow(QStringLiteral("Hilfetext"), hint_);

    securityPage_ = new QWidget(this);
    confirmPassword_ = new QLineEdit(securityPage_);
    confirmPassword_->setEchoMode(QLineEdit::Password);
    TPasswordReveal::Watch(confirmPassword_);
    readOnlyStations_ = new QLineEdit(securityPage_);
    invisibleStations_ = new QLineEdit(securityPage_);
    auto *securityLayout = new QFormLayout(securityPage_);
    securityLayout->addRow(QStringLiteral("Passwort bei Änderung"), confirmPassword_);
    securityLayout->addRow(QStringLiteral("Nur lesen für Station/Benuzter"), readOnlyStations_);
    securityLayout->addRow(QStringLiteral("Feld ausblenden für Station/Benutzer"), invisibleStations_);
    // Rights are the administrator's.
    securityPage_->setEnabled(IsAdmin());

    auto *properties = new QTabWidget(this);
    properties->addTab(standard, QStringLiteral("Standard"));
    properties->addTab(extended, QStringLiteral("Erweitert"));
    properties->addTab(securityPage_, QStringLiteral("Sicherheit"));
    properties->addTab(buildLinkPage(), QStringLiteral("Datalinks"));

    apply_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    discard_ = new QPushButton(QStringLiteral("verwerfen"), this);
    connect(apply_, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::Apply);
    connect(discard_, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::Discard);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(discard_);
    auto *right = new QVBoxLayout;
    right->addWidget(title_);
    right->addWidget(properties, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(orderBox, 1);
    layout->addLayout(right, 2);

    // Every editor change goes through changed(), which ignores changes made while showProperties
    // fills the editors.
    for (QCheckBox *box : {bold_, italic_, readOnly_, visible_, confirm_, skip_})
        connect(box, &QCheckBox::toggled, this, change);
    for (QSpinBox *box : {height_, width_})
        connect(box, &QSpinBox::valueChanged, this, change);
    for (QLineEdit *edit :
         {maskCaption_, listCaption_, pictureMask_, readOnlyStations_, invisibleStations_, confirmPassword_})
        connect(edit, &QLineEdit::textChanged, this, change);
    for (QPlainTextEdit *edit : {defaults_, hint_})
        connect(edit, &QPlainTextEdit::textChanged, this, change);
    // The preview follows every change of the picture mask.
    connect(pictureMask_, &QLineEdit::textChanged, this, &TZeb_FieldPropertyFrame::updatePreview);

    // When the given control is not in the lists, or none was given, the first entry of the first
    // page is selected.
    buildPages();
    if (Ready()) {
        if (control && !pages_.isEmpty())
            Select(control);
        if (Selected().isEmpty() && !pages_.isEmpty() && !pages_.first().entries.isEmpty())
            Select(pages_.first().entries.first());
    }
    fillLinks(QString());
    // The buttons are disabled last, so nothing the initial filling triggered counts as an edit.
    apply_->setEnabled(false);
    discard_->setEnabled(false);
}

TZeb_FieldPropertyFrame::~TZeb_FieldPropertyFrame()
{
    // Restores the automatic saving that the constructor switched off.
    if (file_)
        file_->SetSaveEnabled(wasSaveEnabled_);
}

void TZeb_FieldPropertyFrame::buildPages()
{
    orderPages_->clear();
    if (!mask_) {
        // Without a mask there are no pages, and this text is the frame's problem.
        problem_ = QStringLiteral("Keine Maske");
        return;
    }
    // On a duplicate caption the pages come back empty, no tabs are made, and the error message
    // becomes the problem text.
    pages_ = BuildInputOrderPages(mask_->GetMaskFrame(), mask_->DataControls(), settings_, &problem_);
    for (int p = 0; p < pages_.size(); ++p) {
        auto *list = new QListWidget(orderPages_);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (QWidget *entry : std::as_const(pages_.at(p).entries)) {
            auto *item = new QListWidgetItem(InputOrderEntryText(entry), list);
            item->setData(kEntryRole, QVariant::fromValue<QObject *>(entry));
        }
        orderPages_->addTab(list, pages_.at(p).name);
        // Selection changes refresh the property tabs, except while showProperties or MoveSelected
        // set showing_.
        connect(list, &QListWidget::itemSelectionChanged, this, [this] {
            if (!showing_)
                showProperties();
        });
    }
}

QListWidget *TZeb_FieldPropertyFrame::PageList(int index) const
{
    // Null for an index without a tab, including -1 when there are no tabs.
    return qobject_cast<QListWidget *>(orderPages_->widget(index));
}

void TZeb_FieldPropertyFrame::Select(QWidget *control, bool add)
{
    // The first list item holding the control wins. A container is found as an entry of the main
    // page. A control in no list leaves the selection as it is.
    for (int p = 0; p < orderPages_->count(); ++p) {
        QListWidget *list = PageList(p);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(kEntryRole).value<QObject *>() != control)
                continue;
            orderPages_->setCurrentIndex(p);
            // With `add` the item joins the selection; otherwise it becomes the only selected and
            // current row.
            if (add) {
                list->item(row)->setSelected(true);
            } else {
                list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            }
            return;
        }
    }
}

QList<QWidget *> TZeb_FieldPropertyFrame::Selected() const
{
    QList<QWidget *> chosen;
    // Only the selection of the shown page counts.
    QListWidget *list = PageList(orderPages_->currentIndex());
    if (!list)
        return chosen;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            chosen << qobject_cast<QWidget *>(list->item(row)->data(kEntryRole).value<QObject *>());
    return chosen;
}

void TZeb_FieldPropertyFrame::showProperties()
{
    const QList<QWidget *> chosen = Selected();
    // showing_ keeps the setters below from counting as edits and from re-entering through
    // selection signals.
    showing_ = true;
    const bool several = chosen.size() > 1;
    QWidget *control = chosen.isEmpty() ? nullptr : chosen.first();
    const bool container = control && isContainer(control);
    const QString field = control && !container ? GetControlFieldName(control) : QString();
    TZebFieldProperties p;
    if (control) {
        const QString section = SectionOf(control);
        // A section is read once. Apply replaces its snapshot with what it wrote, so the snapshot
        // is the file's state as far as this frame knows it.
        if (!snapshot_.contains(section))
            snapshot_.insert(section, ReadFieldProperties(settings_, section, field));
        p = snapshot_.value(section);
        // A container without a stored caption shows its present title or name.
        if (container && p.maskCaption.isEmpty())
            p.maskCaption = ContainerCaption(control);
    }
    // Several entries give a title such as "3 Felder gewählt".
    title_->setText(several ? QStringLiteral("%1 Felder gewählt").arg(chosen.size())
                            : (control ? InputOrderEntryText(control) : QString()));
    bold_->setChecked(p.bold);
    italic_->setChecked(p.italic);
    readOnly_->setChecked(p.readOnly);
    visible_->setChecked(p.visible);
    confirm_->setChecked(p.confirmChange);
    // "Feld überspringen" is the inverse of TabStop.
    skip_->setChecked(!p.tabStop);
    height_->setValue(p.height);
    width_->setValue(p.width);
    dataField_->setText(field);
    maskCaption_->setText(p.maskCaption);
    listCaption_->setText(p.listCaption);
    pictureMask_->setText(p.pictureMask);
    defaults_->setPlainText(p.defaults.join(QLatin1Char('\n')));
    hint_->setPlainText(p.hint);
    readOnlyStations_->setText(p.readOnlyStations);
    invisibleStations_->setText(p.invisibleStations);
    confirmPassword_->clear();
    // A stored password is never shown; the placeholder only tells whether one is set.
    confirmPassword_->setPlaceholderText(
        read(settings_, QStringLiteral("SECURITY"), QStringLiteral("ConfirmPW")).isEmpty()
            ? QStringLiteral("nicht gesetzt")
            : QStringLiteral("gesetzt – leer lassen, um es zu behalten"));
    // Field-only settings do not apply to boxes, nor to several fields at once.
    for (QWidget *fieldOnly :
         {static_cast<QWidget *>(readOnly_), static_cast<QWidget *>(visible_), static_cast<QWidget *>(confirm_),
          static_cast<QWidget *>(skip_), static_cast<QWidget *>(pictureMask_), static_cast<QWidget *>(listCaption_),
          static_cast<QWidget *>(defaults_), static_cast<QWidget *>(readOnlyStations_),
          static_cast<QWidget *>(invisibleStations_)})
        fieldOnly->setEnabled(!container &&
                              (!several || fieldOnly == readOnlyStations_ || fieldOnly == invisibleStations_));
    // Reading values from the table needs exactly one field.
    pickValues_->setEnabled(!container && !several && control);
    // Values found belong to the field they were read for.
    found_->clear();
    foundBox_->setTitle(QStringLiteral("Gefundene Elemente [0]"));
    // Mask caption and size are editable for one entry only, a group box or panel included.
    maskCaption_->setEnabled(!several);
    height_->setEnabled(!several);
    width_->setEnabled(!several);
    updatePreview();
    showing_ = false;
}

TZebFieldProperties TZeb_FieldPropertyFrame::edited(const TZebFieldProperties &base) const
{
    // Starts from `base`, so every value not taken below stays as stored. For several entries only
    // font, stations and hint are taken.
    TZebFieldProperties p = base;
    p.bold = bold_->isChecked();
    p.italic = italic_->isChecked();
    p.readOnlyStations = readOnlyStations_->text();
    p.invisibleStations = invisibleStations_->text();
    p.hint = hint_->toPlainText();
    if (Selected().size() > 1)
        return p;
    p.readOnly = readOnly_->isChecked();
    p.visible = visible_->isChecked();
    p.confirmChange = confirm_->isChecked();
    p.tabStop = !skip_->isChecked();
    p.height = height_->value();
    p.width = width_->value();
    // Captions are trimmed before they are compared and written.
    p.maskCaption = maskCaption_->text().trimmed();
    p.listCaption = listCaption_->text().trimmed();
    p.pictureMask = pictureMask_->text();
    p.defaults = defaults_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return p;
}

void TZeb_FieldPropertyFrame::PickDefaultValues()
{
    const QList<QWidget *> chosen = Selected();
    // Values are read only for a single field, not for a group box or panel.
    if (chosen.size() != 1 || isContainer(chosen.first()))
        return;
    DbDataSet *dataSet = GetControlDataSet(chosen.first());
    if (!dataSet)
        return;
    ShowProgress(QStringLiteral("Auswahl"), kDistinctValueCap + 1);
    int rows = 0;
    const DistinctFieldValues found =
        ReadDistinctFieldValues(dataSet->database(), GetTableName(dataSet, 0), GetControlFieldName(chosen.first()),
                                kDistinctValueCap, [&rows] { return !UpdateProgress(++rows); });
    CloseProgress();
    // On an error the earlier found values stay as they were.
    if (!found.error.isEmpty()) {
        ShowError(0, found.error);
        return;
    }
    found_->clear();
    for (const QString &value : found.values) {
        auto *item = new QListWidgetItem(value, found_);
        // Found values can be checked but not selected or edited.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    QString count = QString::number(found.values.size());
    // When capped, the title reads, for example, "Gefundene Elemente [500, weitere nicht
    // gelesen]"; the cap takes precedence over a cancel.
    if (found.capped)
        count += QStringLiteral(", weitere nicht gelesen");
    else if (found.cancelled)
        count += QStringLiteral(", abgebrochen");
    foundBox_->setTitle(QStringLiteral("Gefundene Elemente [%1]").arg(count));
}

void TZeb_FieldPropertyFrame::TakeFoundValues()
{
    // Checked values are appended to the existing lines without removing duplicates. The text is
    // rewritten only when something was added, which also drops blank lines.
    QStringList lines = defaults_->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype before = lines.size();
    for (int row = 0; row < found_->count(); ++row)
        if (found_->item(row)->checkState() == Qt::Checked)
            lines << found_->item(row)->text();
    if (lines.size() != before)
        defaults_->setPlainText(lines.join(QLatin1Char('\n')));
}

void TZeb_FieldPropertyFrame::writeFile()
{
    // A failed save is only logged, with the file name and the file's error text.
    if (settings_ && !settings_->UpdateFile())
        Log(0,
            QStringLiteral("Inifile not saved: ") + settings_->FileName() + QLatin1Char(' ') + settings_->ErrorText(),
            LOG_ERROR);
}

// ---- data links

QWidget *TZeb_FieldPropertyFrame::buildLinkPage()
{
    auto *page = new QWidget(this);
    links_ = new QListWidget(page);
    linkName_ = new QLineEdit(page);
    linkTriggers_ = new QLineEdit(page);
    linkFilter_ = new QPlainTextEdit(page);
    linkCaption_ = new QLineEdit(page);
    linkTable_ = new QComboBox(page);
    linkTable_->setEditable(true);
    // The table box offers the data tables of the mask's database and stays editable, so other
    // names can be typed.
    if (mask_ && mask_->DataTable() && mask_->DataTable()->database())
        linkTable_->addItems(ListDataTables(mask_->DataTable()->database(), true, true));
    linkShowList_ = new QCheckBox(QStringLiteral("Liste immer anzeigen"), page);
    linkNext_ = new QLineEdit(page);
    linkFields_ = new QTableWidget(0, 2, page);
    linkFields_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A double click picks fields; typing still edits a cell.
    linkFields_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    auto *newLink = new QPushButton(QStringLiteral("Neu"), page);
    auto *renameLink = new QPushButton(QStringLiteral("Umbenennen"), page);
    auto *deleteLink = new QPushButton(QStringLiteral("Löschen"), page);
    auto *addRow = new QToolButton(page);
    addRow->setText(QStringLiteral("+"));
    addRow->setToolTip(QStringLiteral("Zeile anfügen"));
    auto *removeRow = new QToolButton(page);
    removeRow->setText(QStringLiteral("-"));
    removeRow->setToolTip(QStringLiteral("Zeile löschen"));

    // Switching links first saves the shown one, then shows the new one. This is skipped while
    // fillLinks refills the list and when the name has not changed.
    connect(links_, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (!showingLink_ && name != shownLink_) {
            SaveShownLink();
            ShowLink(name);
        }
    });
    connect(newLink, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::NewLink);
    connect(renameLink, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::RenameLink);
    connect(deleteLink, &QPushButton::clicked, this, &TZeb_FieldPropertyFrame::DeleteLink);
    connect(addRow, &QToolButton::clicked, this, [this] {
        linkFields_->insertRow(linkFields_->rowCount());
        changed();
    });
    connect(removeRow, &QToolButton::clicked, this, [this] {
        if (linkFields_->currentRow() >= 0) {
            linkFields_->removeRow(linkFields_->currentRow());
            changed();
        }
    });
    connect(linkFields_, &QTableWidget::cellDoubleClicked, this, &TZeb_FieldPropertyFrame::PickLinkCell);
    connect(linkFields_, &QTableWidget::cellChanged, this, [this] {
        if (!showingLink_)
            changed();
    });
    // The header names the source table followed by "-->" and then this table.
    connect(linkTable_, &QComboBox::currentTextChanged, this, [this](const QString &source) {
        linkFields_->setHorizontalHeaderLabels({source + QStringLiteral(" -->"), tableName()});
        if (!showingLink_)
            changed();
    });
    new DoubleClicks(linkTriggers_, [this] { PickLinkTriggers(); });
    new DoubleClicks(linkNext_, [this] { PickLinkNextField(); });
    new DoubleClicks(linkFilter_, [this] { PickLinkFilterFields(); });
    // textEdited fires only on typing, so setText in ShowLink needs no showingLink_ guard here.
    // textChanged and cellChanged below also fire on programmatic changes, hence their guards.
    for (QLineEdit *edit : {linkName_, linkTriggers_, linkCaption_, linkNext_})
        connect(edit, &QLineEdit::textEdited, this, [this] { changed(); });
    connect(linkFilter_, &QPlainTextEdit::textChanged, this, [this] {
        if (!showingLink_)
            changed();
    });
    connect(linkShowList_, &QCheckBox::toggled, this, [this] {
        if (!showingLink_)
            changed();
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), linkName_);
    form->addRow(QStringLiteral("Datalinkfelder"), linkTriggers_);
    form->addRow(QStringLiteral("Tabelle"), linkTable_);
    form->addRow(QStringLiteral("Filter"), linkFilter_);
    form->addRow(QStringLiteral("Überschrift"), linkCaption_);
    form->addRow(QString(), linkShowList_);
    form->addRow(QStringLiteral("nächstes Eingabefeld"), linkNext_);
    auto *rows = new QHBoxLayout;
    rows->addWidget(addRow);
    rows->addWidget(removeRow);
    rows->addStretch();
    auto *copyBox = new QGroupBox(QStringLiteral("Übernahmefelder"), page);
    auto *copyLayout = new QVBoxLayout(copyBox);
    copyLayout->addWidget(linkFields_, 1);
    copyLayout->addLayout(rows);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(newLink);
    listButtons->addWidget(renameLink);
    listButtons->addWidget(deleteLink);
    auto *left = new QVBoxLayout;
    left->addWidget(links_, 1);
    left->addLayout(listButtons);
    auto *right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(copyBox, 1);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 2);
    return page;
}

QString TZeb_FieldPropertyFrame::tableName() const
{
    // Empty without a mask or data table.
    return mask_ && mask_->DataTable() ? GetTableName(mask_->DataTable(), 0) : QString();
}

QStringList TZeb_FieldPropertyFrame::sourceFieldNames() const
{
    QStringList names;
    DbDatabase *database = mask_ && mask_->DataTable() ? mask_->DataTable()->database() : nullptr;
    const QString source = linkTable_->currentText().trimmed();
    // Empty when there is no database, no source table name, or no definition for that name.
    if (!database || source.isEmpty())
        return names;
    if (const std::optional<DbTableDef> def = database->tableDef(source))
        for (const DbFieldDef &field : def->fields())
            names << field.name;
    return names;
}

void TZeb_FieldPropertyFrame::fillLinks(const QString &select)
{
    // The refill runs with showingLink_ set, so the selection signal neither saves nor shows a
    // link.
    showingLink_ = true;
    links_->clear();
    links_->addItems(DataLinkNames(settings_));
    showingLink_ = false;
    // MatchFixedString matches the whole text ignoring case. Without a match the first link is
    // shown, or none when the list is empty.
    const QList<QListWidgetItem *> wanted = links_->findItems(select, Qt::MatchFixedString);
    QListWidgetItem *item = wanted.isEmpty() ? links_->item(0) : wanted.first();
    shownLink_.clear();
    showingLink_ = true;
    links_->setCurrentItem(item);
    showingLink_ = false;
    // ShowLink is called directly because the selection signal was suppressed.
    ShowLink(item ? item->text() : QString());
}

void TZeb_FieldPropertyFrame::setLinkRows(const QStringList &sources, const QStringList &targets)
{
    // The flag is saved and restored because ShowLink calls this with it already set.
    const bool wasShowing = showingLink_;
    showingLink_ = true;
    // The table gets as many rows as the longer list; a missing entry shows as an empty cell.
    linkFields_->setRowCount(int(std::max(sources.size(), targets.size())));
    for (int row = 0; row < linkFields_->rowCount(); ++row) {
        linkFields_->setItem(row, 0, new QTableWidgetItem(sources.value(row)));
        linkFields_->setItem(row, 1, new QTableWidgetItem(targets.value(row)));
    }
    linkFields_->setHorizontalHeaderLabels({linkTable_->currentText() + QStringLiteral(" -->"), tableName()});
    showingLink_ = wasShowing;
}

void TZeb_FieldPropertyFrame::ShowLink(const QString &name)
{
    const DataLinkSettings link = ReadDataLinkSettings(settings_, name);
    showingLink_ = true;
    shownLink_ = name;
    linkName_->setText(name);
    linkTriggers_->setText(link.triggerFields);
    linkFilter_->setPlainText(link.filter);
    linkCaption_->setText(link.caption);
    linkTable_->setCurrentText(link.sourceTable);
    linkShowList_->setChecked(link.showList);
    linkNext_->setText(link.nextInputField);
    setLinkRows(link.sourceFields, link.targetFields);
    showingLink_ = false;
}

void TZeb_FieldPropertyFrame::SaveShownLink()
{
    // Without a shown link or settings nothing is written.
    if (!settings_ || shownLink_.isEmpty())
        return;
    DataLinkSettings link;
    link.name = shownLink_;
    link.triggerFields = linkTriggers_->text();
    link.filter = linkFilter_->toPlainText();
    link.caption = linkCaption_->text();
    link.sourceTable = linkTable_->currentText().trimmed();
    link.showList = linkShowList_->isChecked();
    link.nextInputField = linkNext_->text().trimmed();
    // Each row gives one source and one target, with a missing cell as empty, so both lists stay
    // aligned by row.
    for (int row = 0; row < linkFields_->rowCount(); ++row) {
        const QTableWidgetItem *source = linkFields_->item(row, 0);
        const QTableWidgetItem *target = linkFields_->item(row, 1);
        link.sourceFields << (source ? source->text().trimmed() : QString());
        link.targetFields << (target ? target->text().trimmed() : QString());
    }
    // The link is written and the file saved at once, also when this runs only because the user
    // switched to another link.
    WriteDataLinkSettings(settings_, link);
    writeFile();
}

void TZeb_FieldPropertyFrame::NewLink()
{
    // Pending edits of the shown link are saved before the new one is made.
    SaveShownLink();
    const QString name = NewDataLinkName(settings_);
    // An empty name from NewDataLinkName ends here without writing.
    if (name.isEmpty())
        return;
    DataLinkSettings link;
    link.name = name;
    // The new link is written empty, then listed and shown.
    WriteDataLinkSettings(settings_, link);
    writeFile();
    fillLinks(name);
}

void TZeb_FieldPropertyFrame::RenameLink()
{
    const QString name = linkName_->text().trimmed();
    // Nothing happens for an empty name or one that equals the current name ignoring case.
    if (shownLink_.isEmpty() || name.isEmpty() || name.compare(shownLink_, Qt::CaseInsensitive) == 0)
        return;
    const QString old = shownLink_;
    // Pending edits are saved under the old name before the link is read and renamed.
    SaveShownLink();
    DataLinkSettings link = ReadDataLinkSettings(settings_, old);
    link.name = name;
    RenameDataLink(settings_, old, link);
    shownLink_.clear();
    fillLinks(name);
    // No writeFile follows RenameDataLink here; this save writes the renamed link's fields and the
    // file.
    SaveShownLink();
}

void TZeb_FieldPropertyFrame::DeleteLink()
{
    if (shownLink_.isEmpty())
        return;
    // After deleting, the file is saved and the first remaining link is shown.
    DeleteDataLink(settings_, shownLink_);
    shownLink_.clear();
    writeFile();
    fillLinks(QString());
}

void TZeb_FieldPropertyFrame::PickLinkTriggers()
{
    QString list;
    // The current text is split at "," and the picked list replaces it only when the dialog is
    // accepted.
    if (!PickFields(this, mask_ ? mask_->DataTable() : nullptr, linkTriggers_->text().split(QLatin1Char(',')), list))
        return;
    linkTriggers_->setText(list);
    changed();
}

void TZeb_FieldPropertyFrame::PickLinkNextField()
{
    QString list;
    if (!PickFields(this, mask_ ? mask_->DataTable() : nullptr, {linkNext_->text()}, list, 3))
        return;
    // Only the first picked name is kept.
    linkNext_->setText(list.section(QLatin1Char(','), 0, 0));
    changed();
}

void TZeb_FieldPropertyFrame::PickLinkCell(int row, int column)
{
    const bool source = column == 0;
    // Column 0 picks from the source table's fields, column 1 from this table's.
    const QStringList names = source ? sourceFieldNames() : FieldNamesOf(mask_ ? mask_->DataTable() : nullptr);
    // A name another row of the column copies already cannot be picked again.
    QStringList locked;
    // With "A+B" and "C" in other rows of the column, A, B and C are locked for this row.
    for (int other = 0; other < linkFields_->rowCount(); ++other)
        if (other != row && linkFields_->item(other, column))
            for (const QString &name : linkFields_->item(other, column)->text().split(QLatin1Char('+')))
                if (!name.trimmed().isEmpty())
                    locked << name.trimmed();
    QTableWidgetItem *item = linkFields_->item(row, column);
    QString list;
    // The placeholders are offered first, ahead of the field names.
    if (!PickFieldNames(this, source ? linkTable_->currentText() : tableName(), names,
                        item ? item->text().split(QLatin1Char('+')) : QStringList(), list, 3, QString(),
                        kLinkPlaceholders, locked))
        return;
    if (!item) {
        item = new QTableWidgetItem;
        linkFields_->setItem(row, column, item);
    }
    // The picked comma list becomes a "+" list: "A,B" gives "A+B".
    item->setText(list.split(QLatin1Char(','), Qt::SkipEmptyParts).join(QLatin1Char('+')));
    changed();
}

void TZeb_FieldPropertyFrame::PickLinkFilterFields()
{
    QString list;
    if (!PickFieldNames(this, linkTable_->currentText(), sourceFieldNames(), {}, list))
        return;
    QString text;
    // Each picked name is quoted and followed by a blank, for example "NAME" "CITY", and inserted
    // at the cursor.
    for (const QString &name : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        text += QLatin1Char('"') + name + QStringLiteral("\" ");
    linkFilter_->textCursor().insertText(text);
    changed();
}

void TZeb_FieldPropertyFrame::changed()
{
    // Changes made while the editors are being filled do not enable the buttons.
    if (showing_)
        return;
    apply_->setEnabled(true);
    discard_->setEnabled(true);
}

void TZeb_FieldPropertyFrame::updatePreview()
{
    const QList<QWidget *> chosen = Selected();
    DbDataSet *dataSet = chosen.isEmpty() ? nullptr : GetControlDataSet(chosen.first());
    DbField *field = dataSet ? dataSet->findField(GetControlFieldName(chosen.first())) : nullptr;
    // The preview is hidden when the first selected entry has no field.
    preview_->setVisible(field != nullptr);
    if (!field)
        return;
    preview_->SetPicture(pictureMask_->text(), PictureKindOf(field->type()));
    // The preview shows the selected control's text when that control is a line edit.
    if (auto *edit = qobject_cast<QLineEdit *>(chosen.first()))
        preview_->setText(edit->text());
}

void TZeb_FieldPropertyFrame::MoveSelected(int direction)
{
    QListWidget *list = PageList(orderPages_->currentIndex());
    const int page = orderPages_->currentIndex();
    // The shown page must also exist in pages_, so the list and pages_ stay in step.
    if (!list || page < 0 || page >= pages_.size())
        return;
    const int row = list->currentRow();
    const int target = row + direction;
    // The move stays within the page; the first row cannot go up and the last cannot go down.
    if (row < 0 || target < 0 || target >= list->count())
        return;
    // Pending property edits are applied first, for the entries selected now.
    if (apply_->isEnabled())
        Apply();
    // showing_ keeps the take and insert from refreshing the properties.
    showing_ = true;
    QListWidgetItem *item = list->takeItem(row);
    list->insertItem(target, item);
    pages_[page].entries.move(row, target);
    list->setCurrentRow(target, QItemSelectionModel::ClearAndSelect);
    showing_ = false;
    // The new order is only written on the next Apply.
    orderChanged_ = true;
    apply_->setEnabled(true);
    discard_->setEnabled(true);
}

void TZeb_FieldPropertyFrame::Apply()
{
    if (!settings_)
        return;
    const QList<QWidget *> chosen = Selected();
    const bool several = chosen.size() > 1;
    for (QWidget *control : chosen) {
        const QString section = SectionOf(control);
        // A section not yet shown is read fresh, and that becomes its "before".
        const TZebFieldProperties before = snapshot_.value(
            section,
            ReadFieldProperties(settings_, section, isContainer(control) ? QString() : GetControlFieldName(control)));
        const TZebFieldProperties after = edited(before);
        WriteFieldProperties(settings_, before, after, several);
        snapshot_.insert(section, after);
    }
    // The password is written only when one was typed and the security page is enabled, which
    // needs the administrator. It is cleared afterwards.
    if (!confirmPassword_->text().isEmpty() && securityPage_->isEnabled()) {
        WritePasswordHash(settings_, QStringLiteral("SECURITY"), QStringLiteral("ConfirmPW"), confirmPassword_->text());
        confirmPassword_->clear();
    }
    if (orderChanged_) {
        WriteInputOrder(settings_, pages_);
        orderChanged_ = false;
    }
    SaveShownLink();
    // The Browser section is erased on every Apply.
    settings_->EraseSection(QStringLiteral("Browser"));
    writeFile();
    // Captions on the mask are updated only for the controls just applied.
    refreshMask(chosen);
    apply_->setEnabled(false);
    discard_->setEnabled(false);
}

void TZeb_FieldPropertyFrame::refreshMask(const QList<QWidget *> &captionsOf)
{
    if (!mask_)
        return;
    // The defaults are read with the mask's own font as fallback.
    const MaskDefaults defaults = ReadMaskDefaults(mask_->font());
    for (QWidget *control : mask_->DataControls()) {
        ApplyFieldStyle(control, settings_, defaults);
        const TZebFieldProperties p = ReadFieldProperties(settings_, SectionOf(control), GetControlFieldName(control));
        // A field with TabStop off takes focus only by a click.
        control->setFocusPolicy(p.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        // The label in front of an edited field shows its mask caption at once.
        if (p.maskCaption.isEmpty() || !captionsOf.contains(control))
            continue;
        for (QLabel *label : mask_->findChildren<QLabel *>())
            if (label->buddy() == control)
                label->setText(p.maskCaption);
        // A masked edit also keeps the caption in xFieldLabel.
        if (auto *edit = qobject_cast<TxMaskEdit *>(control))
            edit->xFieldLabel = p.maskCaption;
    }
    // Group boxes that own a page get their stored Caption as title; panels are not retitled.
    for (const TInputOrderPage &page : std::as_const(pages_))
        if (auto *box = qobject_cast<QGroupBox *>(page.container)) {
            const QString caption = read(settings_, SectionOf(box), QStringLiteral("Caption"));
            if (!caption.isEmpty())
                box->setTitle(caption);
        }
}

void TZeb_FieldPropertyFrame::Discard()
{
    if (!settings_)
        return;
    // The first selected entry is remembered so it can be selected again after the rebuild.
    QWidget *current = Selected().isEmpty() ? nullptr : Selected().first();
    // Reloading drops everything not yet saved, and the snapshots go with it.
    settings_->Reload();
    snapshot_.clear();
    orderChanged_ = false;
    problem_.clear();
    buildPages();
    if (current)
        Select(current);
    showProperties();
    // An empty list restyles the mask without updating captions.
    refreshMask({});
    fillLinks(shownLink_);
    apply_->setEnabled(false);
    discard_->setEnabled(false);
}

// ---- the window

TFieldPropertiesForm::TFieldPropertiesForm(QWidget *parent, TMaskEditBaseFrame *mask, QWidget *control)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFieldPropertiesForm"));
    setWindowTitle(QStringLiteral("Feldeigenschaften"));
    frame_ = new TZeb_FieldPropertyFrame(this, mask, control);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    // Closing only rejects the dialog; edits not yet applied are dropped.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame_, 1);
    layout->addLayout(buttons);
    resize(900, 560);
}

void EditFieldProperties(TMaskEditBaseFrame *mask, QWidget *control)
{
    // Nothing opens without a mask or without access to the field properties function.
    if (!mask || !CheckFunctionAccess(FUNCTION_FIELDPROPS, false))
        return;
    TFieldPropertiesForm form(mask, mask, control);
    // When the frame is not ready, its problem text, such as "Keine Maske" or a duplicate caption,
    // is shown instead of the dialog.
    if (!form.Frame()->Ready()) {
        ShowError(0, form.Frame()->Problem());
        return;
    }
    form.exec();
}
