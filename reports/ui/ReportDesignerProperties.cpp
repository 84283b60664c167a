/*
 * Builds the property form shown beside the canvas for whatever the ReportDesignerDocument has
 * selected: the objects if any, else one band, else the current page. Each add helper makes one
 * row from a getter and a setter. The setter turns a user edit into one undo step through the
 * document. The getter feeds a refresher that refresh() runs on every changed() signal. rebuild()
 * replaces the whole form on selectionChanged(). The refreshing flag stops the widgets' own change
 * signals, fired while refreshers write values, from being taken as edits. Getters look the edited
 * item up by name on every call.
 */
#include "reports/ui/ReportDesignerProperties.h"

#include "reports/ReportBarcode.h"
#include "reports/ReportLine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPicture.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/ui/ReportDesignerCaptions.h"
#include "reports/ui/ReportDesignerDocument.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using ReportUnits::mmToPx;
using ReportUnits::pxToMm;

namespace {
ReportText *asText(ReportObject &object)
{
    // Returns null for any other kind. Edits on mixed selections use this to skip objects that
    // have no text fields.
    return object.kind() == ReportObject::Kind::Text ? static_cast<ReportText *>(&object) : nullptr;
}

template <typename T> T *as(ReportObject *object, ReportObject::Kind kind)
{
    // Like asText, but also accepts null, so it can wrap findObject directly when the name no
    // longer exists.
    return object && object->kind() == kind ? static_cast<T *>(object) : nullptr;
}

// A 16×12 icon for colour buttons. An invalid colour is drawn as white with a red diagonal stroke,
// meaning "none".
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    if (color.isValid()) {
        pixmap.fill(color);
    } else {
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        painter.setPen(Qt::red);
        painter.drawLine(0, 11, 15, 0);
    }
    return QIcon(pixmap);
}
} // namespace

ReportDesignerProperties::ReportDesignerProperties(ReportDesignerDocument &document, const ReportResources *resources,
                                                   QWidget *parent)
    : QScrollArea(parent), document(document), resources(resources)
{
    setWidgetResizable(true);
    setMinimumWidth(300);
    // A new selection needs different rows, so the form is rebuilt. A design change keeps the rows
    // and only refreshes their values.
    connect(&document, &ReportDesignerDocument::selectionChanged, this, &ReportDesignerProperties::rebuild);
    connect(&document, &ReportDesignerDocument::changed, this, &ReportDesignerProperties::refresh);
    rebuild();
}

void ReportDesignerProperties::setDataSetNames(const QStringList &names)
{
    // Choices such as the data set lists are copied into combo boxes when the form is built, so a
    // new list takes effect only through a rebuild.
    dataSets = names;
    rebuild();
}

void ReportDesignerProperties::setPageOptionsAllowed(bool allowed)
{
    // Read only by buildPage, which disables the page rows when this is false.
    pageOptions = allowed;
    rebuild();
}

QWidget *ReportDesignerProperties::editor(const QString &key) const
{
    // Keys are the ones passed to the add helpers. The result is null for a key the current form
    // lacks and becomes stale after the next rebuild, which deletes the old form.
    return editors.value(key);
}

void ReportDesignerProperties::rebuild()
{
    // The old refreshers capture widgets of the form being replaced, so they must go before new
    // rows are added.
    refreshers.clear();
    editors.clear();
    form = new QWidget;
    layout = new QFormLayout(form);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setLabelAlignment(Qt::AlignLeft);
    // Objects take precedence over a band, so a selected band is shown only while no object is
    // selected.
    if (!document.selectedObjects().isEmpty())
        buildObject();
    else if (document.selectedBand())
        buildBand();
    else
        buildPage();
    // The old form may be the sender of the signal that led here (a rename
    // selects the renamed object): it goes once the signal has returned.
    if (QWidget *old = takeWidget())
        old->deleteLater();
    setWidget(form);
    // New rows start empty, and this first refresh fills them from the design.
    refresh();
}

void ReportDesignerProperties::refresh()
{
    // A rename or an undo can change what is selected; the form follows.
    refreshing = true;
    // Setting a widget's value fires its change signal. The flag makes those setters return
    // without editing, so a refresh never pushes undo steps.
    for (const auto &update : refreshers)
        update();
    refreshing = false;
}

void ReportDesignerProperties::editObjects(const QString &text, const std::function<void(ReportObject &)> &edit)
{
    // All per-object edits pass through here, so a refresh in progress never reaches
    // editSelectedObjects.
    if (!refreshing)
        document.editSelectedObjects(text, edit);
}

void ReportDesignerProperties::addHeading(const QString &text)
{
    auto *label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), form);
    label->setContentsMargins(0, 6, 0, 0);
    layout->addRow(label);
}

void ReportDesignerProperties::addNumber(const char *key, Getter get, Setter set, double minimum, double maximum,
                                         int decimals, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(form);
    box->setRange(minimum, maximum);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    // With keyboard tracking off, valueChanged fires only on Enter, focus loss or the arrows.
    // Typing "12" therefore makes one undo step, not one for "1" and another for "12".
    box->setKeyboardTracking(false);
    // The German locale makes the box show and accept a comma as the decimal separator.
    box->setLocale(QLocale(QLocale::German, QLocale::Germany));
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, set](double value) {
        if (!refreshing)
            set(value);
    });
    refreshers.push_back([box, get] {
        const QVariant value = get();
        // An invalid getter result, such as a font size on a selection without texts, disables the
        // box. A box with focus keeps what the user is typing.
        if (!value.isValid())
            box->setEnabled(false);
        else if (!box->hasFocus())
            box->setValue(value.toDouble());
    });
    layout->addRow(designerText(resources, key), box);
    editors.insert(QString::fromLatin1(key), box);
}

void ReportDesignerProperties::addMm(const char *key, Getter get, Setter set)
{
    // Every millimetre field shares this range of ±2000 with one decimal. The setters convert to
    // the unit the design stores.
    addNumber(key, std::move(get), std::move(set), -2000, 2000, 1, QStringLiteral(" mm"));
}

void ReportDesignerProperties::addCheck(const char *key, Getter get, Setter set)
{
    // The caption sits in the check box itself, so the row's label column stays empty.
    auto *box = new QCheckBox(designerText(resources, key), form);
    connect(box, &QCheckBox::toggled, this, [this, set](bool on) {
        if (!refreshing)
            set(on);
    });
    refreshers.push_back([box, get] { box->setChecked(get().toBool()); });
    layout->addRow(QString(), box);
    editors.insert(QString::fromLatin1(key), box);
}

void ReportDesignerProperties::addChoice(const char *key, const QList<QPair<QString, QVariant>> &choices, Getter get,
                                         Setter set, bool editable)
{
    auto *box = new QComboBox(form);
    box->setEditable(editable);
    for (const auto &[caption, value] : choices)
        box->addItem(caption, value);
    auto commit = [this, box, set] {
        if (refreshing)
            return;
        // Text that matches an item's caption sends that item's data. Anything else, or an item
        // without valid data, sends the typed text. Example: in FormatPattern a listed pattern
        // sends its data, and a pattern typed freely is sent as a string.
        const int index = box->findText(box->currentText());
        set(index >= 0 && box->itemData(index).isValid() ? box->itemData(index) : QVariant(box->currentText()));
    };
    if (editable)
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, commit);
    connect(box, &QComboBox::activated, this, commit);
    refreshers.push_back([box, get, editable] {
        const QVariant value = get();
        // Selects the item whose data equals the value. An editable box shows an unlisted value as
        // raw text, and a fixed box keeps its current item.
        const int index = box->findData(value);
        if (index >= 0)
            box->setCurrentIndex(index);
        else if (editable)
            box->setEditText(value.toString());
    });
    layout->addRow(designerText(resources, key), box);
    editors.insert(QString::fromLatin1(key), box);
}

void ReportDesignerProperties::addLine(const char *key, Getter get, Setter set)
{
    auto *edit = new QLineEdit(form);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, set, get] {
        // Comparing with the stored value means leaving the field without changing it adds no undo
        // step.
        if (!refreshing && edit->text() != get().toString())
            set(edit->text());
    });
    refreshers.push_back([edit, get] {
        // A focused field is not overwritten, so a refresh caused by another edit does not clobber
        // the user's typing.
        if (!edit->hasFocus())
            edit->setText(get().toString());
    });
    layout->addRow(designerText(resources, key), edit);
    editors.insert(QString::fromLatin1(key), edit);
}

void ReportDesignerProperties::addColor(const char *key, Getter get, Setter set)
{
    auto *row = new QWidget(form);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(row);
    button->setAutoDefault(false);
    auto *none = new QToolButton(row);
    none->setText(QStringLiteral("×"));
    none->setToolTip(designerText(resources, "None"));
    rowLayout->addWidget(button, 1);
    rowLayout->addWidget(none);
    const QString title = designerText(resources, key);
    connect(button, &QPushButton::clicked, this, [this, get, set, title] {
        // The dialog opens on the current colour. Cancel returns an invalid colour, which changes
        // nothing.
        const QColor chosen = QColorDialog::getColor(get().value<QColor>(), this, title);
        if (chosen.isValid())
            set(chosen);
    });
    // "None" sends an invalid colour, and each setter decides its meaning: fill colours store it,
    // while text, frame and bar colours fall back to black.
    connect(none, &QToolButton::clicked, this, [set] { set(QColor()); });
    refreshers.push_back([button, get, this] {
        const QColor color = get().value<QColor>();
        button->setIcon(swatch(color));
        button->setText(color.isValid() ? color.name() : designerText(resources, "None"));
    });
    layout->addRow(title, row);
    // The colour button, not the row, is the editor registered under the key.
    editors.insert(QString::fromLatin1(key), button);
}

void ReportDesignerProperties::addButton(const char *key, const std::function<void()> &clicked)
{
    auto *button = new QPushButton(designerText(resources, "Edit"), form);
    // Enter in a field of the form must not press a button of the designer window.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, clicked);
    layout->addRow(designerText(resources, key), button);
    editors.insert(QString::fromLatin1(key), button);
}

void ReportDesignerProperties::addFont()
{
    // Values shown for font rows come from the first text object in the selection, while every
    // edit applies to all selected texts and skips other kinds.
    auto first = [this]() -> ReportText * {
        for (ReportObject *object : document.selectedObjects()) {
            if (ReportText *text = asText(*object))
                return text;
        }
        return nullptr;
    };
    auto *family = new QFontComboBox(form);
    connect(family, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        editObjects(designerText(resources, "Font"), [font](ReportObject &object) {
            if (ReportText *text = asText(object))
                text->font.family = font.family();
        });
    });
    refreshers.push_back([family, first] {
        if (ReportText *text = first())
            family->setCurrentFont(QFont(text->font.family));
    });
    layout->addRow(designerText(resources, "Font"), family);
    editors.insert(QStringLiteral("Font"), family);
    // Font sizes range from 4 to 144 pt. A selection without texts gives an invalid value, which
    // disables the box.
    addNumber(
        "FontSize", [first]() -> QVariant { return first() ? QVariant(first()->font.size) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "FontSize"), [value](ReportObject &object) {
                if (ReportText *text = asText(object))
                    text->font.size = value.toDouble();
            });
        },
        4, 144, 1, QStringLiteral(" pt"));
    auto *styles = new QWidget(form);
    auto *styleLayout = new QHBoxLayout(styles);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    struct Style {
        const char *key;
        const char *mark;
        bool ReportFont::*flag;
    };
    const Style list[] = {{"Bold", "F", &ReportFont::bold},
                          {"Italic", "K", &ReportFont::italic},
                          {"Underline", "U", &ReportFont::underline}};
    for (const Style &style : list) {
        auto *button = new QToolButton(styles);
        button->setText(QString::fromLatin1(style.mark));
        button->setToolTip(designerText(resources, style.key));
        button->setCheckable(true);
        QFont look = button->font();
        // Each button's own font shows the style it toggles, so the bold button is drawn bold, and
        // so on.
        look.setBold(style.flag == &ReportFont::bold);
        look.setItalic(style.flag == &ReportFont::italic);
        look.setUnderline(style.flag == &ReportFont::underline);
        button->setFont(look);
        styleLayout->addWidget(button);
        const auto flag = style.flag;
        const QString caption = designerText(resources, style.key);
        connect(button, &QToolButton::toggled, this, [this, flag, caption](bool on) {
            editObjects(caption, [flag, on](ReportObject &object) {
                if (ReportText *text = asText(object))
                    text->font.*flag = on;
            });
        });
        refreshers.push_back([button, first, flag] {
            if (ReportText *text = first())
                button->setChecked(text->font.*flag);
        });
        editors.insert(QString::fromLatin1(style.key), button);
    }
    styleLayout->addStretch();
    layout->addRow(QString(), styles);
    addColor(
        "TextColor", [first]() -> QVariant { return first() ? QVariant(first()->font.color) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "TextColor"), [value](ReportObject &object) {
                if (ReportText *text = asText(object))
                    text->font.color = value.value<QColor>().isValid() ? value.value<QColor>() : QColor(Qt::black);
            });
        });
}

void ReportDesignerProperties::addFrame()
{
    auto *row = new QWidget(form);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    struct Side {
        const char *key;
        int flag;
    };
    const Side sides[] = {
        {"FrameLeft", FrameLeft}, {"FrameTop", FrameTop}, {"FrameRight", FrameRight}, {"FrameBottom", FrameBottom}};
    for (const Side &side : sides) {
        auto *button = new QToolButton(row);
        button->setText(designerText(resources, side.key));
        button->setCheckable(true);
        rowLayout->addWidget(button);
        const int flag = side.flag;
        connect(button, &QToolButton::toggled, this, [this, flag](bool on) {
            editObjects(designerText(resources, "Frame"), [flag, on](ReportObject &object) {
                // ORs in or masks out only this side's bit. Example: with left and top set,
                // unchecking top leaves only left.
                object.frame.lines = on ? (object.frame.lines | flag) : (object.frame.lines & ~flag);
            });
        });
        refreshers.push_back([this, button, flag] {
            const QList<ReportObject *> objects = document.selectedObjects();
            // Shows the sides of the first selected object only. The frame edits reach every
            // selected object whatever its kind.
            if (!objects.isEmpty())
                button->setChecked(objects.first()->frame.lines & flag);
        });
        editors.insert(QString::fromLatin1(side.key), button);
    }
    rowLayout->addStretch();
    layout->addRow(designerText(resources, "Frame"), row);
    // value(0) returns null on an empty list, so the getters below return invalid values instead
    // of failing.
    auto first = [this]() { return document.selectedObjects().value(0); };
    addNumber(
        "FrameWidth", [first]() -> QVariant { return first() ? QVariant(first()->frame.width) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "FrameWidth"),
                        [value](ReportObject &object) { object.frame.width = value.toDouble(); });
        },
        0, 20, 1, QStringLiteral(" px"));
    addColor(
        "FrameColor", [first]() -> QVariant { return first() ? QVariant(first()->frame.color) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "FrameColor"), [value](ReportObject &object) {
                object.frame.color = value.value<QColor>().isValid() ? value.value<QColor>() : QColor(Qt::black);
            });
        });
}

void ReportDesignerProperties::buildObject()
{
    const QList<ReportObject *> objects = document.selectedObjects();
    ReportObject *first = objects.first();
    const QString firstName = first->name;
    // Captures the name at build time and looks the object up again on every call, giving null
    // once it no longer exists.
    auto current = [this, firstName]() { return document.design().findObject(firstName); };
    if (objects.size() > 1) {
        // With several objects selected, the heading shows their count and no Name row is offered,
        // since one name cannot fit them all.
        addHeading(designerText(resources, "ObjectsSelected").arg(objects.size()));
    } else {
        addHeading(firstName);
        addLine(
            "Name", [current]() -> QVariant { return current() ? current()->name : QString(); },
            [this, firstName](const QVariant &value) {
                const QString name = value.toString().trimmed();
                // Names identify objects in expressions and scripts: they
                // stay unique and are never empty.
                if (name.isEmpty() || document.design().findObject(name) || document.design().findBand(name)) {
                    // The field shows the name kept, once the edit has ended.
                    QMetaObject::invokeMethod(this, &ReportDesignerProperties::rebuild, Qt::QueuedConnection);
                    return;
                }
                document.editSelectedObjects(designerText(resources, "Name"),
                                             [name](ReportObject &object) { object.name = name; });
                // Selecting the new name makes the selection change, which rebuilds the form. That
                // is why rebuild deletes the old form only later.
                document.selectObjects({name});
            });
    }
    // The design keeps geometry in pixels and the form shows millimetres. All four rows share the
    // undo text "Position" and write the same value to every selected object.
    auto geometry = [this, current](double ReportObject::*field) {
        return std::pair<Getter, Setter>{
            [current, field]() -> QVariant { return current() ? QVariant(pxToMm(current()->*field)) : QVariant(); },
            [this, field](const QVariant &value) {
                editObjects(designerText(resources, "Position"),
                            [field, value](ReportObject &object) { object.*field = mmToPx(value.toDouble()); });
            }};
    };
    const std::pair<const char *, double ReportObject::*> fields[] = {{"Left", &ReportObject::left},
                                                                      {"Top", &ReportObject::top},
                                                                      {"Width", &ReportObject::width},
                                                                      {"Height", &ReportObject::height}};
    for (const auto &[key, field] : fields) {
        auto [get, set] = geometry(field);
        addMm(key, get, set);
    }
    addCheck(
        "Visible", [current]() -> QVariant { return current() && current()->visible; },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "Visible"),
                        [value](ReportObject &object) { object.visible = value.toBool(); });
        });
    // Kind-specific rows follow the first object's kind. In a mixed selection those edits check
    // each object's kind and skip the others.
    switch (first->kind()) {
    case ReportObject::Kind::Text:
        buildText(first);
        break;
    case ReportObject::Kind::Picture:
        buildPicture();
        break;
    case ReportObject::Kind::Line:
        buildLine();
        break;
    case ReportObject::Kind::Rectangle:
        buildRectangle();
        break;
    case ReportObject::Kind::Barcode:
        buildBarcode();
        break;
    }
    // Every kind except lines gets a fill colour. Here "None" stores the invalid colour, unlike
    // the text and frame colours.
    if (first->kind() != ReportObject::Kind::Line) {
        addColor(
            "FillColor", [current]() -> QVariant { return current() ? QVariant(current()->fillColor) : QVariant(); },
            [this](const QVariant &value) {
                editObjects(designerText(resources, "FillColor"),
                            [value](ReportObject &object) { object.fillColor = value.value<QColor>(); });
            });
    }
    // Texts edit their script in the text editor; the other objects here.
    if (objects.size() == 1 && first->kind() != ReportObject::Kind::Text)
        addButton("BeforePrint", [this] { emit editScriptRequested(); });
}

void ReportDesignerProperties::buildText(ReportObject *first)
{
    const QString firstName = first->name;
    auto text = [this, firstName]() {
        return as<ReportText>(document.design().findObject(firstName), ReportObject::Kind::Text);
    };
    addHeading(designerText(resources, "Content"));
    addLine(
        "Content", [text]() -> QVariant { return text() ? text()->text : QString(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "Content"), [value](ReportObject &object) {
                if (ReportText *t = asText(object))
                    t->text = value.toString();
            });
        });
    addButton("EditText", [this, firstName] { emit editTextRequested(firstName); });
    addFont();
    // field points to an enum member of ReportText. The combo stores it as int, and the setter
    // casts the int back to that member's enum type.
    auto choice = [this, text](const char *key, auto field, const QList<QPair<QString, QVariant>> &choices) {
        addChoice(
            key, choices,
            [text, field]() -> QVariant { return text() ? QVariant(static_cast<int>(text()->*field)) : QVariant(); },
            [this, key, field](const QVariant &value) {
                editObjects(designerText(resources, key), [field, value](ReportObject &object) {
                    if (ReportText *t = asText(object))
                        t->*field = static_cast<std::remove_reference_t<decltype(t->*field)>>(value.toInt());
                });
            });
    };
    choice("HAlign", &ReportText::hAlign,
           {{designerText(resources, "AlignLeftText"), static_cast<int>(HAlign::Left)},
            {designerText(resources, "AlignCenterText"), static_cast<int>(HAlign::Center)},
            {designerText(resources, "AlignRightText"), static_cast<int>(HAlign::Right)},
            {designerText(resources, "AlignJustifyText"), static_cast<int>(HAlign::Justify)}});
    choice("VAlign", &ReportText::vAlign,
           {{designerText(resources, "AlignTopText"), static_cast<int>(VAlign::Top)},
            {designerText(resources, "AlignCenterText"), static_cast<int>(VAlign::Center)},
            {designerText(resources, "AlignBottomText"), static_cast<int>(VAlign::Bottom)}});
    addCheck(
        "WordWrap", [text]() -> QVariant { return text() && text()->wordWrap; },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "WordWrap"), [value](ReportObject &object) {
                if (ReportText *t = asText(object))
                    t->wordWrap = value.toBool();
            });
        });
    addChoice(
        "StretchMode",
        {{designerText(resources, "StretchNone"), static_cast<int>(StretchMode::None)},
         {designerText(resources, "StretchActual"), static_cast<int>(StretchMode::ActualHeight)},
         {designerText(resources, "StretchMax"), static_cast<int>(StretchMode::MaxHeight)}},
        [text]() -> QVariant { return text() ? QVariant(static_cast<int>(text()->stretchMode)) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "StretchMode"), [value](ReportObject &object) {
                // stretchMode belongs to every ReportObject, so this edit reaches all selected
                // objects, not only texts.
                object.stretchMode = static_cast<StretchMode>(value.toInt());
            });
        });
    addHeading(designerText(resources, "Frame"));
    addFrame();
    addHeading(designerText(resources, "DisplayFormat"));
    addChoice(
        "DisplayFormat",
        {{designerText(resources, "FormatText"), static_cast<int>(DisplayFormat::Kind::Text)},
         {designerText(resources, "FormatNumber"), static_cast<int>(DisplayFormat::Kind::Number)},
         {designerText(resources, "FormatDate"), static_cast<int>(DisplayFormat::Kind::DateTime)},
         {designerText(resources, "FormatBoolean"), static_cast<int>(DisplayFormat::Kind::Boolean)}},
        [text]() -> QVariant { return text() ? QVariant(static_cast<int>(text()->displayFormat.kind)) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "DisplayFormat"), [value](ReportObject &object) {
                if (ReportText *t = asText(object))
                    t->displayFormat.kind = static_cast<DisplayFormat::Kind>(value.toInt());
            });
        });
    // An editable choice of common patterns. A pattern typed freely is stored as typed.
    addChoice(
        "FormatPattern",
        {{QStringLiteral("%2.2m"), QStringLiteral("%2.2m")},
         {QStringLiteral("%0.2f"), QStringLiteral("%0.2f")},
         {QStringLiteral("%d"), QStringLiteral("%d")},
         {QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy")},
         {QStringLiteral("dd.mm.yyyy hh:nn"), QStringLiteral("dd.mm.yyyy hh:nn")},
         {QStringLiteral("Nein,Ja"), QStringLiteral("Nein,Ja")}},
        [text]() -> QVariant { return text() ? text()->displayFormat.format : QString(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "FormatPattern"), [value](ReportObject &object) {
                if (ReportText *t = asText(object))
                    t->displayFormat.format = value.toString();
            });
        },
        true);
}

void ReportDesignerProperties::buildPicture()
{
    const QString name = document.selectedObjectNames().first();
    auto picture = [this, name]() {
        return as<ReportPicture>(document.design().findObject(name), ReportObject::Kind::Picture);
    };
    auto edit = [this](const char *key, const std::function<void(ReportPicture &)> &change) {
        editObjects(designerText(resources, key), [change](ReportObject &object) {
            if (object.kind() == ReportObject::Kind::Picture)
                change(static_cast<ReportPicture &>(object));
        });
    };
    addButton("PictureLoad", [this, edit] {
        const QString file = QFileDialog::getOpenFileName(this, designerText(resources, "PictureLoad"), QString(),
                                                          QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif)"));
        QFile input(file);
        // An empty name means the dialog was cancelled. An unreadable file changes nothing either.
        if (file.isEmpty() || !input.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = input.readAll();
        // Embeds the picture and clears the file name, so the stored bytes are what the page image
        // and the report show.
        edit("PictureLoad", [bytes](ReportPicture &p) {
            p.imageData = bytes;
            p.fileName.clear();
        });
    });
    addLine(
        "PictureFile", [picture]() -> QVariant { return picture() ? picture()->fileName : QString(); },
        [edit](const QVariant &value) {
            edit("PictureFile", [value](ReportPicture &p) { p.fileName = value.toString(); });
        });
    addLine(
        "DataField", [picture]() -> QVariant { return picture() ? picture()->dataField : QString(); },
        [edit](const QVariant &value) {
            edit("DataField", [value](ReportPicture &p) { p.dataField = value.toString(); });
        });
    // The first entry, "None", carries an empty string, so choosing it unbinds the data set.
    QList<QPair<QString, QVariant>> sets{{designerText(resources, "None"), QString()}};
    for (const QString &set : dataSets)
        sets.append({set, set});
    addChoice(
        "DataSet", sets, [picture]() -> QVariant { return picture() ? picture()->dataSetName : QString(); },
        [edit](const QVariant &value) {
            edit("DataSet", [value](ReportPicture &p) { p.dataSetName = value.toString(); });
        });
    addCheck(
        "KeepAspect", [picture]() -> QVariant { return picture() && picture()->keepAspect; },
        [edit](const QVariant &value) {
            edit("KeepAspect", [value](ReportPicture &p) { p.keepAspect = value.toBool(); });
        });
    addCheck(
        "CenterPicture", [picture]() -> QVariant { return picture() && picture()->center; },
        [edit](const QVariant &value) {
            edit("CenterPicture", [value](ReportPicture &p) { p.center = value.toBool(); });
        });
    addCheck(
        "StretchPicture", [picture]() -> QVariant { return picture() && picture()->stretch; },
        [edit](const QVariant &value) {
            edit("StretchPicture", [value](ReportPicture &p) { p.stretch = value.toBool(); });
        });
    addHeading(designerText(resources, "Frame"));
    addFrame();
}

void ReportDesignerProperties::buildLine()
{
    const QString name = document.selectedObjectNames().first();
    auto line = [this, name]() { return as<ReportLine>(document.design().findObject(name), ReportObject::Kind::Line); };
    addCheck(
        "DiagonalUp", [line]() -> QVariant { return line() && line()->diagonalUp; },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "DiagonalUp"), [value](ReportObject &object) {
                if (object.kind() == ReportObject::Kind::Line)
                    static_cast<ReportLine &>(object).diagonalUp = value.toBool();
            });
        });
    addHeading(designerText(resources, "Frame"));
    addFrame();
}

void ReportDesignerProperties::buildRectangle()
{
    const QString name = document.selectedObjectNames().first();
    auto shape = [this, name]() {
        return as<ReportRectangle>(document.design().findObject(name), ReportObject::Kind::Rectangle);
    };
    addNumber(
        "CornerRadius", [shape]() -> QVariant { return shape() ? QVariant(shape()->cornerRadius) : QVariant(); },
        [this](const QVariant &value) {
            editObjects(designerText(resources, "CornerRadius"), [value](ReportObject &object) {
                if (object.kind() == ReportObject::Kind::Rectangle)
                    static_cast<ReportRectangle &>(object).cornerRadius = value.toDouble();
            });
        },
        0, 200, 1, QStringLiteral(" px"));
    addHeading(designerText(resources, "Frame"));
    addFrame();
}

void ReportDesignerProperties::buildBarcode()
{
    const QString name = document.selectedObjectNames().first();
    auto code = [this, name]() {
        return as<ReportBarcode>(document.design().findObject(name), ReportObject::Kind::Barcode);
    };
    auto edit = [this](const char *key, const std::function<void(ReportBarcode &)> &change) {
        editObjects(designerText(resources, key), [change](ReportObject &object) {
            if (object.kind() == ReportObject::Kind::Barcode)
                change(static_cast<ReportBarcode &>(object));
        });
    };
    addChoice(
        "BarcodeType",
        {{QStringLiteral("EAN-13"), static_cast<int>(ReportBarcode::Type::Ean13)},
         {QStringLiteral("Code 128"), static_cast<int>(ReportBarcode::Type::Code128)},
         {QStringLiteral("QR-Code"), static_cast<int>(ReportBarcode::Type::QrCode)},
         {QStringLiteral("Swiss QR"), static_cast<int>(ReportBarcode::Type::SwissQrCode)}},
        [code]() -> QVariant { return code() ? QVariant(static_cast<int>(code()->type)) : QVariant(); },
        [edit](const QVariant &value) {
            edit("BarcodeType",
                 [value](ReportBarcode &b) { b.type = static_cast<ReportBarcode::Type>(value.toInt()); });
        });
    addLine(
        "Content", [code]() -> QVariant { return code() ? code()->text : QString(); },
        [edit](const QVariant &value) { edit("Content", [value](ReportBarcode &b) { b.text = value.toString(); }); });
    addCheck(
        "ShowBarcodeText", [code]() -> QVariant { return code() && code()->showText; },
        [edit](const QVariant &value) {
            edit("ShowBarcodeText", [value](ReportBarcode &b) { b.showText = value.toBool(); });
        });
    addColor(
        "BarColor", [code]() -> QVariant { return code() ? QVariant(code()->color) : QVariant(); },
        [edit](const QVariant &value) {
            edit("BarColor", [value](ReportBarcode &b) {
                // "None" falls back to black, so bars always have a colour.
                b.color = value.value<QColor>().isValid() ? value.value<QColor>() : QColor(Qt::black);
            });
        });
}

void ReportDesignerProperties::buildBand()
{
    // The band is edited by the name it had when the form was built. Height goes through
    // setBandHeightMm, and every other row goes through editBand.
    const QString name = document.selectedBandName();
    ReportBand *band = document.selectedBand();
    const ReportBand::Kind kind = band->kind();
    auto current = [this, name]() { return document.design().findBand(name); };
    auto edit = [this, name](const char *key, const std::function<void(ReportBand &)> &change) {
        if (!refreshing)
            document.editBand(name, designerText(resources, key), change);
    };
    // The heading's caption key is "Band" followed by the kind's name.
    addHeading(designerText(resources, (QStringLiteral("Band") + bandKindName(kind)).toLatin1().constData()) +
               QStringLiteral(": ") + name);
    addMm(
        "Height", [current]() -> QVariant { return current() ? QVariant(pxToMm(current()->height)) : QVariant(); },
        [this, name](const QVariant &value) { document.setBandHeightMm(name, value.toDouble()); });
    addCheck(
        "BandStretch", [current]() -> QVariant { return current() && current()->stretch; },
        [edit](const QVariant &value) { edit("BandStretch", [value](ReportBand &b) { b.stretch = value.toBool(); }); });
    addCheck(
        "AllowSplit", [current]() -> QVariant { return current() && current()->allowSplit; },
        [edit](const QVariant &value) {
            edit("AllowSplit", [value](ReportBand &b) { b.allowSplit = value.toBool(); });
        });
    addCheck(
        "StartNewPage", [current]() -> QVariant { return current() && current()->startNewPage; },
        [edit](const QVariant &value) {
            edit("StartNewPage", [value](ReportBand &b) { b.startNewPage = value.toBool(); });
        });
    addCheck(
        "Visible", [current]() -> QVariant { return current() && current()->visible; },
        [edit](const QVariant &value) { edit("Visible", [value](ReportBand &b) { b.visible = value.toBool(); }); });
    // Only page headers and footers offer PrintOnFirstPage.
    if (kind == ReportBand::Kind::PageHeader || kind == ReportBand::Kind::PageFooter) {
        addCheck(
            "PrintOnFirstPage", [current]() -> QVariant { return current() && current()->printOnFirstPage; },
            [edit](const QVariant &value) {
                edit("PrintOnFirstPage", [value](ReportBand &b) { b.printOnFirstPage = value.toBool(); });
            });
    }
    // Master data bands offer data set, row count and column layout. Column width and gap are
    // shown in millimetres and stored in pixels.
    if (kind == ReportBand::Kind::MasterData) {
        QList<QPair<QString, QVariant>> sets{{designerText(resources, "None"), QString()}};
        for (const QString &set : dataSets)
            sets.append({set, set});
        addChoice(
            "DataSet", sets, [current]() -> QVariant { return current() ? current()->dataSetName : QString(); },
            [edit](const QVariant &value) {
                edit("DataSet", [value](ReportBand &b) { b.dataSetName = value.toString(); });
            },
            true);
        addNumber(
            "RowCount", [current]() -> QVariant { return current() ? QVariant(current()->rowCount) : QVariant(); },
            [edit](const QVariant &value) { edit("RowCount", [value](ReportBand &b) { b.rowCount = value.toInt(); }); },
            0, 100000, 0);
        addNumber(
            "Columns", [current]() -> QVariant { return current() ? QVariant(current()->columns) : QVariant(); },
            [edit](const QVariant &value) {
                // Kept at 1 or more, even if a typed value is below the box's minimum.
                edit("Columns", [value](ReportBand &b) { b.columns = std::max(1, value.toInt()); });
            },
            1, 50, 0);
        addMm(
            "ColumnWidth",
            [current]() -> QVariant { return current() ? QVariant(pxToMm(current()->columnWidth)) : QVariant(); },
            [edit](const QVariant &value) {
                edit("ColumnWidth", [value](ReportBand &b) { b.columnWidth = mmToPx(value.toDouble()); });
            });
        addMm(
            "ColumnGap",
            [current]() -> QVariant { return current() ? QVariant(pxToMm(current()->columnGap)) : QVariant(); },
            [edit](const QVariant &value) {
                edit("ColumnGap", [value](ReportBand &b) { b.columnGap = mmToPx(value.toDouble()); });
            });
    }
    if (kind == ReportBand::Kind::GroupHeader) {
        addLine(
            "GroupCondition", [current]() -> QVariant { return current() ? current()->condition : QString(); },
            [edit](const QVariant &value) {
                edit("GroupCondition", [value](ReportBand &b) { b.condition = value.toString(); });
            });
    }
    // Offers every child band of the same page except this band, with "None" as an empty name.
    QList<QPair<QString, QVariant>> children{{designerText(resources, "None"), QString()}};
    for (const auto &other : band->page()->bands()) {
        if (other->kind() == ReportBand::Kind::Child && other->name != name)
            children.append({other->name, other->name});
    }
    addChoice(
        "ChildBand", children, [current]() -> QVariant { return current() ? current()->childBand : QString(); },
        [edit](const QVariant &value) {
            edit("ChildBand", [value](ReportBand &b) { b.childBand = value.toString(); });
        });
    addButton("BeforePrint", [this] { emit editScriptRequested(); });
}

void ReportDesignerProperties::buildPage()
{
    ReportPage *page = document.currentPage();
    // Without a current page, the form stays empty.
    if (!page)
        return;
    addHeading(designerText(resources, "Page") + QStringLiteral(": ") + page->name);
    auto *hint = new QLabel(designerText(resources, "NothingSelected"), form);
    hint->setWordWrap(true);
    layout->addRow(hint);
    auto current = [this]() { return document.currentPage(); };
    auto edit = [this](const char *key, const std::function<void(ReportPage &)> &change) {
        if (!refreshing)
            document.editPage(designerText(resources, key), change);
    };
    // Paper sizes in portrait; the orientation chosen below turns them.
    const QList<QPair<QString, QVariant>> papers{{QStringLiteral("A4"), QSizeF(210, 297)},
                                                 {QStringLiteral("A5"), QSizeF(148, 210)},
                                                 {QStringLiteral("A3"), QSizeF(297, 420)},
                                                 {QStringLiteral("Letter"), QSizeF(215.9, 279.4)},
                                                 {designerText(resources, "Custom"), QVariant()}};
    addChoice(
        "PaperSize", papers,
        [current, papers]() -> QVariant {
            // Sides are compared shortest to shortest, so a landscape sheet still matches its
            // portrait entry. Example: 297 × 210 gives 210 and 297, which matches A4 within 0.05
            // mm. A size with no match returns an invalid value.
            const double shorter = std::min(current()->paperWidth(), current()->paperHeight());
            const double longer = std::max(current()->paperWidth(), current()->paperHeight());
            for (const auto &paper : papers) {
                const QSizeF size = paper.second.toSizeF();
                if (paper.second.isValid() && std::abs(size.width() - shorter) < 0.05 &&
                    std::abs(size.height() - longer) < 0.05)
                    return paper.second;
            }
            return QVariant();
        },
        [edit](const QVariant &value) {
            // "Custom" has no data, so picking it commits its caption as a string, which is
            // ignored here.
            if (!value.isValid() || value.typeId() != QMetaType::QSizeF)
                return;
            edit("PaperSize", [value](ReportPage &p) {
                // The orientation is read before and set again after, so a new size keeps the
                // page's orientation.
                const ReportPage::Orientation orientation = p.orientation();
                const QSizeF size = value.toSizeF();
                p.setPaperSize(size.width(), size.height());
                p.setOrientation(orientation);
            });
        });
    addMm(
        "Width", [current]() -> QVariant { return current()->paperWidth(); },
        [edit](const QVariant &value) {
            edit("PaperSize", [value](ReportPage &p) { p.setPaperSize(value.toDouble(), p.paperHeight()); });
        });
    addMm(
        "Height", [current]() -> QVariant { return current()->paperHeight(); },
        [edit](const QVariant &value) {
            edit("PaperSize", [value](ReportPage &p) { p.setPaperSize(p.paperWidth(), value.toDouble()); });
        });
    addChoice(
        "Orientation",
        {{designerText(resources, "Portrait"), static_cast<int>(ReportPage::Orientation::Portrait)},
         {designerText(resources, "Landscape"), static_cast<int>(ReportPage::Orientation::Landscape)}},
        [current]() -> QVariant { return static_cast<int>(current()->orientation()); },
        [edit](const QVariant &value) {
            edit("Orientation",
                 [value](ReportPage &p) { p.setOrientation(static_cast<ReportPage::Orientation>(value.toInt())); });
        });
    const std::pair<const char *, double ReportPage::*> margins[] = {{"MarginLeft", &ReportPage::leftMargin},
                                                                     {"MarginTop", &ReportPage::topMargin},
                                                                     {"MarginRight", &ReportPage::rightMargin},
                                                                     {"MarginBottom", &ReportPage::bottomMargin}};
    for (const auto &[key, field] : margins) {
        addMm(
            key, [current, field]() -> QVariant { return current()->*field; },
            [edit, key, field](const QVariant &value) {
                // Negative margins are stored as 0.
                edit(key, [field, value](ReportPage &p) { p.*field = std::max(0.0, value.toDouble()); });
            });
    }
    addNumber(
        "Columns", [current]() -> QVariant { return current()->columns; },
        [edit](const QVariant &value) {
            // At least one column is kept, whatever the value.
            edit("Columns", [value](ReportPage &p) { p.columns = std::max(1, value.toInt()); });
        },
        1, 20, 0);
    addMm(
        "ColumnWidth", [current]() -> QVariant { return current()->columnWidth; },
        [edit](const QVariant &value) {
            edit("ColumnWidth", [value](ReportPage &p) { p.columnWidth = value.toDouble(); });
        });
    if (!pageOptions) {
        // When page options are not allowed, every widget except labels is disabled, so the page
        // form is only shown.
        for (QWidget *widget : form->findChildren<QWidget *>()) {
            if (!qobject_cast<QLabel *>(widget))
                widget->setEnabled(false);
        }
    }
}
