/*
 * Builds the sales settings page from the VerkaufSetupItems table and moves values between its
 * controls and the settings. buildControls makes one tab for each distinct item.tab and one form
 * for each tab/group pair, and it keeps every control in controls_ under its item name. SetValues
 * reads the main ini file and the helper's settings into the controls, Values collects them back,
 * and ApplyValues writes them through WriteVerkaufSetup. Items without a section belong to the
 * helper: when there is no helper, they are disabled and are not written.
 */
#include "domain/ui/Kalvo_Setup_LAVerkauf.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ProcessIdentity.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "ui/Zeb_Colours.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRoundingGroup = QStringLiteral("Preise runden");
const QString kStueckGutGroup = QStringLiteral("Stückgut- Einheiten");

// Yields "1" only for a checked QCheckBox; a missing control or one of another type reads as "0".
QString checkText(const QWidget *control)
{
    const auto *box = qobject_cast<const QCheckBox *>(control);
    return box && box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TSetup_LAVerkauf::TSetup_LAVerkauf(QWidget *parent) : TSetupFrame(parent, kTag, QStringLiteral("TSetup_LAVerkauf"))
{
    buildControls();
}

void TSetup_LAVerkauf::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    auto change = [this] { ReportChange(); };

    QMap<QString, QVBoxLayout *> tabs;
    QMap<QString, QFormLayout *> groups;
    for (const VerkaufSetupItem &item : VerkaufSetupItems()) {
        // The map reference creates a tab's layout at the first item of that tab, so tabs appear
        // in the order their first items occur.
        QVBoxLayout *&tab = tabs[item.tab];
        if (!tab) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("TS_") + item.tab);
            tab = new QVBoxLayout(page);
            PageControl->addTab(page, item.tab);
        }
        const QString groupKey = item.tab + QLatin1Char('/') + item.group;
        // Forms are keyed by tab and group together, so two tabs may use the same group title
        // without sharing a form.
        QFormLayout *&form = groups[groupKey];
        if (!form) {
            QWidget *holder = nullptr;
            if (item.group.isEmpty()) {
                holder = new QWidget;
            } else {
                auto *box = new QGroupBox(item.group);
                // groups.size() already counts the form being made, including untitled forms. So a
                // first named group that follows one untitled form is named Group_2.
                box->setObjectName(QStringLiteral("Group_") + QString::number(groups.size()));
                if (item.group == kStueckGutGroup)
                    StueckGutGroup = box;
                holder = box;
            }
            form = new QFormLayout(holder);
            tab->addWidget(holder);
            // The rounding buttons are added when the form is made, so they sit above the group's
            // first item.
            if (item.group == kRoundingGroup) {
                // The three rounding buttons write the pair Roundto05/Roundto10.
                auto *buttons = new QHBoxLayout;
                RoundNone = new QRadioButton(QStringLiteral("nicht runden"));
                Round10 = new QRadioButton(QStringLiteral("auf .10 runden"));
                Round05 = new QRadioButton(QStringLiteral("auf .05 runden"));
                RoundNone->setToolTip(QStringLiteral("Rechnungsbeträge werden immer auf .05 gerundet"));
                for (QRadioButton *button : {RoundNone, Round10, Round05}) {
                    buttons->addWidget(button);
                    connect(button, &QRadioButton::toggled, this, change);
                }
                RoundNone->setChecked(true);
                form->addRow(buttons);
            }
        }
        QWidget *control = nullptr;
        switch (item.kind) {
        case VerkaufSetupKind::Check: {
            auto *box = new QCheckBox(item.caption);
            connect(box, &QCheckBox::toggled, this, change);
            form->addRow(box);
            control = box;
            break;
        }
        case VerkaufSetupKind::Text:
        case VerkaufSetupKind::Colour:
        case VerkaufSetupKind::Folder: {
            auto *edit = new QLineEdit;
            connect(edit, &QLineEdit::textEdited, this, change);
            control = edit;
            // Text items end here. Colour and folder items get a row with a "…" button beside the
            // edit.
            if (item.kind == VerkaufSetupKind::Text) {
                form->addRow(item.caption, edit);
                break;
            }
            auto *row = new QHBoxLayout;
            row->addWidget(edit, 1);
            auto *button = new QToolButton;
            button->setText(QStringLiteral("…"));
            row->addWidget(button);
            if (item.kind == VerkaufSetupKind::Colour) {
                button->setObjectName(QStringLiteral("Button_") + item.name);
                button->setToolTip(QStringLiteral("Farbe auswählen"));
                // textChanged, unlike textEdited, also fires when SetValues or pickColour set the
                // text, so the background follows every change.
                connect(edit, &QLineEdit::textChanged, this, [this, edit] { showColour(edit); });
                connect(button, &QToolButton::clicked, this, [this, edit] { pickColour(edit); });
            } else {
                button->setObjectName(QStringLiteral("Button_") + item.name);
                button->setToolTip(QStringLiteral("Export Ordner auswählen"));
                connect(button, &QToolButton::clicked, this, [this, edit] { pickFolder(edit); });
            }
            form->addRow(item.caption, row);
            break;
        }
        }
        // Item names serve as object names and as keys of controls_; a duplicate name would
        // replace the earlier control in the map.
        control->setObjectName(item.name);
        if (!item.hint.isEmpty())
            control->setToolTip(item.hint);
        controls_.insert(item.name, control);
    }
    for (QVBoxLayout *tab : std::as_const(tabs))
        tab->addStretch(1);
}

VerkaufSetupValues TSetup_LAVerkauf::Values() const
{
    VerkaufSetupValues values;
    for (const VerkaufSetupItem &item : VerkaufSetupItems()) {
        const QWidget *control = controls_.value(item.name);
        // Check items give "1" or "0"; text, colour and folder items give the edit's text.
        if (item.kind == VerkaufSetupKind::Check)
            values.values.insert(item.name, checkText(control));
        else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
            values.values.insert(item.name, edit->text());
    }
    if (Round10->isChecked())
        values.rounding = VerkaufRounding::To10;
    else if (Round05->isChecked())
        values.rounding = VerkaufRounding::To05;
    else
        values.rounding = VerkaufRounding::None;
    // True only when the group exists and was not hidden explicitly; whether the page itself is
    // visible does not matter.
    values.stueckGutShown = StueckGutGroup && !StueckGutGroup->isHidden();
    return values;
}

void TSetup_LAVerkauf::SetValues()
{
    TSetupFrame::SetValues();
    TETVerkauf *helper = ETVerkauf();
    const VerkaufSetupValues values =
        ReadVerkaufSetup(MainIniFile(), helper ? helper->Settings() : TETVerkaufSettings());
    for (const VerkaufSetupItem &item : VerkaufSetupItems()) {
        QWidget *control = controls_.value(item.name);
        const QString value = values.values.value(item.name);
        // A check item is checked only for the exact text "1".
        if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(value == QLatin1String("1"));
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(value);
        // Without the helper its values cannot be changed here.
        if (item.section.isEmpty())
            control->setEnabled(helper != nullptr);
    }
    if (values.rounding == VerkaufRounding::To10)
        Round10->setChecked(true);
    else if (values.rounding == VerkaufRounding::To05)
        Round05->setChecked(true);
    // The group's visibility is a setting of its own; it is restored here and read back by Values.
    if (StueckGutGroup)
        StueckGutGroup->setVisible(values.stueckGutShown);
}

void TSetup_LAVerkauf::ApplyValues(bool closing)
{
    TSetupFrame::ApplyValues(closing);
    tZeb_IniFile *ini = MainIniFile();
    if (TETVerkauf *helper = ETVerkauf()) {
        // The values are written into the helper's own settings, and ApplySettings is then called
        // on the helper.
        WriteVerkaufSetup(Values(), ini, helper->MutableSettings());
        helper->ApplySettings();
        return;
    }
    // Without a helper, its items are removed so that values the page could not load are not
    // written. A throw-away settings object receives what would have gone to the helper.
    VerkaufSetupValues values = Values();
    for (const VerkaufSetupItem &item : VerkaufSetupItems())
        if (item.section.isEmpty())
            values.values.remove(item.name);
    TETVerkaufSettings unused;
    WriteVerkaufSetup(values, ini, unused);
}

void TSetup_LAVerkauf::showColour(QLineEdit *edit)
{
    // A text that is no colour shows white.
    QPalette palette = edit->palette();
    // Text that is no colour falls back to clWhite, and an invalid result also gives white.
    const QColor colour = ToQColor(ColourFromText(edit->text(), clWhite), palette);
    palette.setColor(QPalette::Base, colour.isValid() ? colour : QColor(Qt::white));
    // A grey level under 128 gets white text. For example, navy (0,0,128) has a grey of 20, so its
    // text is white.
    palette.setColor(QPalette::Text, qGray(palette.color(QPalette::Base).rgb()) < 128 ? Qt::white : Qt::black);
    edit->setPalette(palette);
}

void TSetup_LAVerkauf::pickColour(QLineEdit *edit)
{
    const QColor chosen = QColorDialog::getColor(edit->palette().color(QPalette::Base), this);
    // Cancelling the dialog leaves the text unchanged and reports no change.
    if (!chosen.isValid())
        return;
    // Colours are kept in blue-green-red order.
    const TColor colour = TColor(chosen.red()) | (TColor(chosen.green()) << 8) | (TColor(chosen.blue()) << 16);
    // Pure red (255,0,0) thus becomes 0x0000FF before it is turned into text.
    edit->setText(ColourToText(colour));
    ReportChange();
}

void TSetup_LAVerkauf::ChooseFolder(const QString &folder)
{
    auto *edit = qobject_cast<QLineEdit *>(controls_.value(QStringLiteral("PDFExportFolder")));
    // Only the PDFExportFolder item is served. An empty folder, as from a cancelled dialog,
    // changes nothing.
    if (!edit || folder.isEmpty())
        return;
    edit->setText(ChosenFolderSetting(folder, Identity().workDir));
    ReportChange();
}

void TSetup_LAVerkauf::pickFolder(QLineEdit *edit)
{
    // The dialog starts at the current setting, resolved against the working directory.
    const QString start = QDir(Identity().workDir).absoluteFilePath(FolderSetting(edit->text()));
    ChooseFolder(QFileDialog::getExistingDirectory(this, QStringLiteral("Export Ordner auswählen"), start));
}

void RegisterVerkaufSetupPage()
{
    // Registers a factory, so each settings window builds its own page.
    RegisterSetupPage([](QWidget *parent) { return new TSetup_LAVerkauf(parent); }, QStringLiteral("ITEM2"),
                      QStringLiteral("+Verkauf/Lager(1000\\4)"), QStringLiteral("Kalvorix(0\\0\\0\\-1)"));
}
