/*
 * Builds the core pages of the settings window (general, security, printing, debug and the
 * business general page) and registers them with the window. Each page creates its controls in its
 * constructor and reads its values in SetValues. Edits are reported through ReportChange, and
 * ApplyValues writes them back. Most values go through setting and putSetting, which prefer a
 * matching ini variable of GlobalIniVars over the main configuration file. Secret values are
 * scrambled with a key derived from their key name. Station and lock lists are reduced to plain
 * comma lists before they are stored. RegisterCoreSetupPages must run for any of these pages to
 * appear in the window.
 */
#include "ui/Zeb_SetupPages.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_DLLController.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MainTabs.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DB_DataModul.h"
#include "ui/Zeb_CheckListBoxFrame.h"
#include "ui/Zeb_ColumnListView.h"
#include "ui/Zeb_IniSectionEditFrame.h"
#include "ui/Zeb_PasswordReveal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Key of the report logfile switch under [FASTREPORT]; the debug page's switch list refers to it
// by this name.
const QString kReportLogKey = QStringLiteral("ReportLogFile");

namespace {

const QString kDefault = QStringLiteral("DEFAULT");
const QString kDebug = QStringLiteral("DEBUG");
const QString kStyle = QStringLiteral("STYLE");
const QString kReports = QStringLiteral("REPORTS");
const QString kFastReport = QStringLiteral("FASTREPORT");
const QString kSecurity = QStringLiteral("SECURITY");
const QString kDefaultEntry = QStringLiteral("<Default>");
const QString kPrintMenusDefault = QStringLiteral("DRUCKMENUS.INI");
// Column layout of the plugin list used when the desktop file holds none. Each comma entry is a
// caption followed by numbers after colons. Its seven entries match the seven cells that
// fillPlugins writes per row.
const QString kPluginColumns = QStringLiteral("Function Group:108:0,Modulname:101:0,Version:69:0,Database:112:0,"
                                              "Compiler:140:0,DLL-Info:112:0,Plugin File:446:0");

// ---- settings that may be ini variables

tIniVar *iniVariable(const QString &section, const QString &key)
{
    // Searches the ini variables one by one, comparing both section and key case-insensitively;
    // the first match wins.
    if (tIniVarFile *variables = GlobalIniVars()) {
        for (tIniVar *variable : variables->Variables())
            if (variable->Section().compare(section, Qt::CaseInsensitive) == 0 &&
                variable->Key().compare(key, Qt::CaseInsensitive) == 0)
                return variable;
    }
    // Null both when no ini variable file exists and when no variable matches.
    return nullptr;
}

QString setting(const QString &section, const QString &key, const QString &def = QString())
{
    // An ini variable takes precedence: its comma text is returned even when empty, and `def` is
    // then not used.
    if (tIniVar *variable = iniVariable(section, key))
        return variable->GetCommaText();
    // Without a main configuration file the default is returned, so a page still fills its
    // controls.
    tZeb_IniFile *main = MainIniFile();
    return main ? main->ReadString(section, key, def) : def;
}

void putSetting(const QString &section, const QString &key, const QString &value)
{
    // A matching ini variable receives the value instead of the file, and only when its text
    // differs; the main file is then left untouched.
    if (tIniVar *variable = iniVariable(section, key)) {
        if (variable->GetCommaText() != value)
            variable->SetCommaText(value);
        return;
    }
    // With neither a variable nor a main file, the value is not stored anywhere.
    if (tZeb_IniFile *main = MainIniFile())
        main->WriteString(section, key, value);
}

bool boolItem(const QString &section, const QString &key, int item = 0, bool def = false)
{
    // Reads one word of a comma list. For "1,0", item 1 is "0" and gives false. A missing item or
    // an empty word yields `def`, because value() returns an empty string past the end.
    const QString word = setting(section, key).split(QLatin1Char(',')).value(item).trimmed();
    return word.isEmpty() ? def : TextToBool(word, def);
}

void putBoolItem(const QString &section, const QString &key, bool on, int item = 0)
{
    // Pads the list so that `item` exists. For an empty setting and item 1, split gives [""], one
    // "0" is appended, and item 1 becomes "1", which stores ",1". Item 0 stays empty, and boolItem
    // reads an empty word as its default.
    QStringList items = setting(section, key).split(QLatin1Char(','));
    while (items.size() <= item)
        items << QStringLiteral("0");
    items[item] = on ? QStringLiteral("1") : QStringLiteral("0");
    putSetting(section, key, items.join(QLatin1Char(',')));
}

// Station lists are kept with "," between their words: in a settings file a
// ";" starts a comment and would cut the list short.
QString stationList(const QString &typed)
{
    QStringList words;
    // Accepts ";" as well as "," while typing and drops empty and blank words. For " a; b,,c " the
    // result is "a,b,c".
    for (const QString &word : QString(typed).replace(QLatin1Char(';'), QLatin1Char(',')).split(QLatin1Char(',')))
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    return words.join(QLatin1Char(','));
}

QString scrambledSetting(const QString &section, const QString &key)
{
    // Reads a value stored scrambled, using the secret key derived from the same key name that
    // Scramble uses when writing it.
    return Unscramble(setting(section, key), SecretKeyFor(key));
}

QComboBox *fontSizeBox(QWidget *parent)
{
    // Index 0 is "<Default>" and indices 1 to 11 are the sizes 6 to 16. Any text that is not a
    // number is therefore the default entry.
    auto *box = new QComboBox(parent);
    box->addItem(kDefaultEntry);
    for (int size = 6; size <= 16; ++size)
        box->addItem(QString::number(size));
    return box;
}

void selectText(QComboBox *box, const QString &text)
{
    // Matches the whole text case-insensitively. Unknown text selects index 0, which is
    // "<Default>" in the font size boxes.
    const int index = box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

QToolButton *browseButton(QWidget *parent, QLineEdit *edit, const QString &filter)
{
    auto *button = new QToolButton(parent);
    button->setText(QStringLiteral("..."));
    // The dialog starts at the edit's current text. A cancelled dialog returns an empty name and
    // leaves the edit as it was. The connection is tied to `parent`, so it ends with the page.
    QObject::connect(button, &QToolButton::clicked, parent, [parent, edit, filter] {
        const QString name = QFileDialog::getOpenFileName(parent, QString(), edit->text(), filter);
        if (!name.isEmpty())
            edit->setText(name);
    });
    return button;
}

QWidget *withButton(QWidget *parent, QLineEdit *edit, QToolButton *button)
{
    // Puts the edit and its button side by side without margins; the edit takes the spare width.
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return box;
}

// The caption-only names of "caption:number" pairs.
QStringList namesOf(const QString &pairs)
{
    // Keeps only the captions, so a tab can be matched by name whatever number it carries.
    QStringList names;
    for (const MainTabEntry &entry : ParseMainTabs(pairs))
        names << entry.caption;
    return names;
}

} // namespace

// ---- Allgemeines

TZeb_SetupGeneral::TZeb_SetupGeneral(QWidget *parent) : TSetupFrame(parent, 100, QStringLiteral("TZeb_SetupGeneral"))
{
    // The common change handler for every control on this page.
    auto change = [this] { ReportChange(); };
    mainTabs_ = new TCheckListBoxFrame(this);
    mainTabs_->setObjectName(QStringLiteral("MainTabs"));
    masterTabs_ = new TCheckListBoxFrame(this);
    masterTabs_->setObjectName(QStringLiteral("MasterTabs"));
    printMenus_ = new QLineEdit(this);
    multipleStart_ = new QCheckBox(QStringLiteral("Mehrfachen Programmstart zulassen"), this);
    autoGrid_ = new QCheckBox(QStringLiteral("Tabellanzeige automatisch anpassen"), this);
    fontSize_ = fontSizeBox(this);
    gridFontSize_ = fontSizeBox(this);
    gridBold_ = new QCheckBox(QStringLiteral("Fett"), this);
    language_ = new QComboBox(this);

    auto *tabsBox = new QGroupBox(QStringLiteral("Hauptregister"), this);
    (new QVBoxLayout(tabsBox))->addWidget(mainTabs_);
    auto *masterBox = new QGroupBox(QStringLiteral("Stammdaten-Register"), this);
    (new QVBoxLayout(masterBox))->addWidget(masterTabs_);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Druckmenüs"),
                 withButton(this, printMenus_, browseButton(this, printMenus_, QStringLiteral("IniFile (*.ini)"))));
    form->addRow(multipleStart_);
    form->addRow(autoGrid_);
    form->addRow(QStringLiteral("Schriftgröße"), fontSize_);
    auto *grid = new QHBoxLayout;
    grid->addWidget(gridFontSize_);
    grid->addWidget(gridBold_);
    form->addRow(QStringLiteral("Schriftgröße Tabelle"), grid);
    form->addRow(QStringLiteral("Sprache"), language_);
    auto *lists = new QHBoxLayout;
    lists->addWidget(tabsBox);
    lists->addWidget(masterBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(form);

    // textChanged fires for text set from code as well as for typing, unlike the textEdited signal
    // the security page uses.
    connect(printMenus_, &QLineEdit::textChanged, this, change);
    for (QCheckBox *box : {multipleStart_, autoGrid_, gridBold_})
        connect(box, &QCheckBox::toggled, this, change);
    for (QComboBox *box : {fontSize_, gridFontSize_, language_})
        connect(box, &QComboBox::currentIndexChanged, this, change);
}

void TZeb_SetupGeneral::SetValues()
{
    // The base runs first; per the header it traces and sets Loaded.
    TSetupFrame::SetValues();
    auto change = [this] { ReportChange(); };
    const QString current = setting(kDefault, QStringLiteral("TABSHEETORDER"));
    const QStringList available =
        TabSheetsWithSales(setting(kDefault, QStringLiteral("TABSHEETS"), Settings().tabSheets))
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A chosen tab keeps the number it has now (its frame); the available
    // list gives the numbers of the others.
    tabSheets_ = current.split(QLatin1Char(','), Qt::SkipEmptyParts) + available;
    // For example, TABSHEETORDER "Kunden:3" and available "Kunden:1,Artikel:2" give chosen
    // ["Kunden"] and order ["Kunden","Artikel"]. The chosen names come first in their stored
    // order, and the rest follow as they become available.
    const QStringList chosen = namesOf(current);
    QStringList order = chosen;
    for (const QString &name : namesOf(available.join(QLatin1Char(','))))
        if (!order.contains(name))
            order << name;
    mainTabs_->SetCheckItems(chosen, order, change);
    const QStringList pages =
        setting(QStringLiteral("StammDaten"), QStringLiteral("PageOrder")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The same list is passed for both arguments, so the master list offers exactly the pages
    // already stored in PageOrder.
    masterTabs_->SetCheckItems(pages, pages, change);
    printMenus_->setText(setting(kReports, QStringLiteral("PRINTMENUS"), kPrintMenusDefault));
    multipleStart_->setChecked(boolItem(kDefault, QStringLiteral("Mehrfachstart")));
    // The automatic grid layout is on when the setting is missing or empty.
    autoGrid_->setChecked(boolItem(kDefault, QStringLiteral("AutoGridLayout"), 0, true));
    selectText(fontSize_, setting(kStyle, QStringLiteral("GlobalFontSize"), kDefaultEntry));
    selectText(gridFontSize_, setting(kStyle, QStringLiteral("DBGRIDFONTSIZE"), kDefaultEntry));
    // The grid's titles are bold unless the setting says otherwise.
    gridBold_->setChecked(setting(kStyle, QStringLiteral("DBGRIDFONTSTYLE"), QStringLiteral("Bold"))
                              .compare(QLatin1String("Bold"), Qt::CaseInsensitive) == 0);
    language_->clear();
    // The language names come from a comma list message text. A name's position in the list is its
    // language number minus one.
    language_->addItems(MessageText(1181, QString()).split(QLatin1Char(','), Qt::SkipEmptyParts));
    // Language 2 selects index 1. When the number points past the list, index -1 leaves no entry
    // selected.
    loadedLanguage_ = Settings().language - 1;
    language_->setCurrentIndex(loadedLanguage_ < language_->count() ? loadedLanguage_ : -1);
}

void TZeb_SetupGeneral::ApplyValues(bool)
{
    // tabSheets_ lists the current "caption:number" entries before the available ones. This is how
    // a checked name is given back the number it already had (see SetValues).
    const QString order = mainTabs_->GetCheckedItems(QString(), tabSheets_, false, false);
    putSetting(kDefault, QStringLiteral("TABSHEETORDER"), order);
    putSetting(kReports, QStringLiteral("PRINTMENUS"), printMenus_->text().trimmed());
    putBoolItem(kDefault, QStringLiteral("Mehrfachstart"), multipleStart_->isChecked());
    putBoolItem(kDefault, QStringLiteral("AutoGridLayout"), autoGrid_->isChecked());
    const QString pageOrder = masterTabs_->GetCheckedItems(QString(), {}, false, true);
    putSetting(QStringLiteral("StammDaten"), QStringLiteral("PageOrder"), pageOrder);
    putSetting(kStyle, QStringLiteral("GlobalFontSize"), fontSize_->currentText());
    putSetting(kStyle, QStringLiteral("DBGRIDFONTSIZE"), gridFontSize_->currentText());
    putSetting(kStyle, QStringLiteral("DBGRIDFONTSTYLE"),
               gridBold_->isChecked() ? QStringLiteral("Bold") : kDefaultEntry);
    // Besides the stored values, the program's in-memory settings are updated.
    CoreSettings &settings = MutableSettings();
    settings.mehrfachStart = multipleStart_->isChecked();
    settings.autoGridLayout = autoGrid_->isChecked();
    bool sized = false;
    const int size = fontSize_->currentText().toInt(&sized);
    // "<Default>" or any other non-number falls back to the font size of default-constructed
    // settings.
    settings.globalFontSize = sized ? size : CoreSettings().globalFontSize;
    // Stores the language only when the selection differs from the loaded one.
    changeLanguage(language_->currentIndex());
    // The new tab orders are handed to their receivers as commands, with the command names as they
    // stand.
    SendCommand(QStringLiteral("MAIN"), QStringLiteral("MAINTABODER"), order);
    SendCommand(QStringLiteral("Stammdaten"), QStringLiteral("SETSTAMMDATTABORDER"), pageOrder);
}

void TZeb_SetupGeneral::changeLanguage(int position)
{
    // Only positions 0 and 1, that is languages 1 and 2, are accepted. An unchanged choice or no
    // selection stores nothing.
    if (position == loadedLanguage_ || position < 0 || position > 1)
        return;
    // For position 1 the name of language 2 is used to build "<name>.RS" and "<name>.frc", and
    // Language becomes "2".
    const QString name = LanguageName(position + 1);
    putSetting(kDefault, QStringLiteral("RESOURESTRINGS"), name + QStringLiteral(".RS"));
    putSetting(kDefault, QStringLiteral("Language"), QString::number(position + 1));
    putSetting(kFastReport, QStringLiteral("ResourceFile"), name + QStringLiteral(".frc"));
    MutableSettings().language = position + 1;
    // Remembering the new position stops a second Apply from writing the same language again.
    loadedLanguage_ = position;
    // The texts of the new language load the next time one is needed.
    ResetMessageTexts();
}

// ---- Sicherheit

namespace {

const QString kAdminPw = QStringLiteral("ADMINPW");

// Reads the main file directly, bypassing ini variables. It is empty when no main file exists, and
// the page then treats the password as not set.
QString storedAdminPassword()
{
    tZeb_IniFile *main = MainIniFile();
    return main ? main->ReadString(kSecurity, kAdminPw, QString()) : QString();
}

} // namespace

TZeb_SetupSecurityFrame::TZeb_SetupSecurityFrame(QWidget *parent)
    : TSetupFrame(parent, 130, QStringLiteral("TZeb_SetupSecurityFrame"))
{
    auto change = [this] { ReportChange(); };
    adminNames_ = new QLineEdit(this);
    adminStations_ = new QLineEdit(this);
    // Each password edit gets an object name, a masked echo and a reveal watcher from
    // TPasswordReveal.
    adminPassword_ = passwordEdit(QStringLiteral("AdminPassword"));
    tablePassword_ = passwordEdit(QStringLiteral("TablePassword"));
    transportPassword_ = passwordEdit(QStringLiteral("TransportPassword"));
    scriptPassword_ = passwordEdit(QStringLiteral("ScriptPassword"));
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    // The note stays hidden until Activate finds that no administrator password is stored.
    note_->setStyleSheet(QStringLiteral("color: #b00000"));
    note_->hide();
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Administratoren (Namen)"), adminNames_);
    form->addRow(QStringLiteral("Administrator-Stationen"), adminStations_);
    form->addRow(QStringLiteral("Administrator Passwort"), adminPassword_);
    form->addRow(QStringLiteral("Tabellen-Passwort"), tablePassword_);
    form->addRow(QStringLiteral("Transport-Passwort"), transportPassword_);
    form->addRow(QStringLiteral("SQL-Skript-Passwort"), scriptPassword_);

    auto *functions = new QGroupBox(QStringLiteral("Geschützte Funktionen"), this);
    auto *functionLayout = new QVBoxLayout(functions);
    // The box order matters: box i stands for word i+1 of the free-functions list, in both
    // SetValues and ApplyValues.
    for (const QString &caption : {QStringLiteral("Einstellungen"), QStringLiteral("Druckmenüs bearbeiten"),
                                   QStringLiteral("SQL-Filter"), QStringLiteral("Feldeigenschaften")}) {
        auto *box = new QCheckBox(caption, functions);
        protected_ << box;
        functionLayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, change);
    }
    superUser_ = new QCheckBox(QStringLiteral("Superuser"), functions);
    functionLayout->addWidget(superUser_);
    connect(superUser_, &QCheckBox::toggled, this, change);

    sections_ = new TZeb_IniSectionEditFrame(this);
    auto *sectionBox = new QGroupBox(QStringLiteral("Konfigurationsdatei"), this);
    (new QVBoxLayout(sectionBox))->addWidget(sections_);

    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(functions);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addLayout(top);
    layout->addWidget(sectionBox, 1);
    // textEdited fires only when the user types, so texts set from code are not reported as
    // changes.
    for (QLineEdit *edit :
         {adminNames_, adminStations_, adminPassword_, tablePassword_, transportPassword_, scriptPassword_})
        connect(edit, &QLineEdit::textEdited, this, change);
}

QLineEdit *TZeb_SetupSecurityFrame::passwordEdit(const QString &name)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    TPasswordReveal::Watch(edit);
    return edit;
}

bool TZeb_SetupSecurityFrame::Activate()
{
    // The check runs every time the page is about to be shown, not only on the first load.
    if (storedAdminPassword().isEmpty()) {
        // A fresh installation: nobody can type a password that does not
        // exist, so only an administrator may come in, to set one.
        if (!IsAdmin()) {
            ShowWarning(0, QStringLiteral("Es ist noch kein Administrator-Passwort gesetzt.;Nur ein Administrator "
                                          "kann die Sicherheitseinstellungen öffnen, um eines zu setzen."));
            return false;
        }
        note_->setText(QStringLiteral("Es ist noch kein Administrator-Passwort gesetzt. Bitte zuerst eines setzen."));
        note_->show();
    } else {
        // The stored value is unscrambled with the key for ADMINPW and handed to AskPassword. A
        // refusal returns false, which keeps the page hidden.
        const QString key = SecretKeyFor(kAdminPw);
        if (!AskPassword(this, Unscramble(storedAdminPassword(), key), 0, QStringLiteral("Administrator Passwort:"),
                         QStringLiteral("DEFAULT")))
            return false;
        note_->hide();
    }
    // The base loads the values the first time it runs.
    return TSetupFrame::Activate();
}

void TZeb_SetupSecurityFrame::showSetNote(QLineEdit *edit, const QString &stored)
{
    // Never shows a stored secret. The empty field and its placeholder only tell whether one
    // exists, and ApplyValues keeps the stored value while the field stays empty.
    edit->clear();
    edit->setPlaceholderText(stored.isEmpty() ? QStringLiteral("nicht gesetzt")
                                              : QStringLiteral("gesetzt – leer lassen, um es zu behalten"));
}

void TZeb_SetupSecurityFrame::SetValues()
{
    TSetupFrame::SetValues();
    tZeb_IniFile *main = MainIniFile();
    if (!main)
        return;
    adminNames_->setText(main->ReadString(kSecurity, QStringLiteral("ADMINNAME"), QString()));
    // When no entry exists, the administrator stations default to "1".
    adminStations_->setText(main->ReadString(kSecurity, QStringLiteral("ADMINSTATION"), QStringLiteral("1")));
    showSetNote(adminPassword_, storedAdminPassword());
    showSetNote(tablePassword_, main->ReadString(QStringLiteral("DATABASE"), QStringLiteral("TPW"), QString()));
    showSetNote(transportPassword_,
                main->ReadString(QStringLiteral("DATABASEENGINE"), QStringLiteral("BlowFish"), QString()));
    showSetNote(scriptPassword_, main->ReadString(kSecurity, QStringLiteral("SQLScriptPW"), QString()));
    const bool developer = Identity().developerMode;
    // The table and transport passwords can be edited only in developer mode.
    tablePassword_->setEnabled(developer);
    transportPassword_->setEnabled(developer);
    const QString free = Security().freeFunctions;
    // A "1" in word i+1 of the free-functions list means the function is free, so its box is
    // unchecked. For "1,0", "Einstellungen" is unchecked and "Druckmenüs bearbeiten" is checked;
    // missing words leave their boxes checked.
    for (int i = 0; i < protected_.size(); ++i)
        protected_[i]->setChecked(ExtractWord(i + 1, free, QStringLiteral(",")).trimmed() != QLatin1String("1"));
    // The superuser box is shown when superuser mode is on or the user has superuser rights.
    superUser_->setVisible(Security().superUserMode || SuperUserRights());
    superUser_->setChecked(Security().superUserMode);
    // The section editor shows [SECURITY] of the main file and reports its edits through
    // ReportChange.
    sections_->SetIniFile(main, QString(), kSecurity, [this] { ReportChange(); });
}

void TZeb_SetupSecurityFrame::ApplyValues(bool)
{
    tZeb_IniFile *main = MainIniFile();
    if (!main)
        return;
    // This reverses the mapping in SetValues: a checked box writes "0". Boxes checked, unchecked,
    // checked, checked give "0,1,0,0".
    QStringList flags;
    for (QCheckBox *box : std::as_const(protected_))
        flags << (box->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    const QString free = flags.join(QLatin1Char(','));
    // The free-functions list is stored as a secret, with "UFA:" in front of the list.
    WriteSecret(kSecurity, QStringLiteral("UFA"), QStringLiteral("UFA:") + free);
    // The administrator lists are read as they stand by the rights checks.
    const QString stations = stationList(adminStations_->text());
    // Administrator names get the same comma normalisation as stations.
    const QString names = stationList(adminNames_->text());
    main->WriteString(kSecurity, QStringLiteral("ADMINSTATION"), stations);
    main->WriteString(kSecurity, QStringLiteral("ADMINNAME"), names);
    // A password field counts only when something was typed into it.
    if (!adminPassword_->text().isEmpty())
        WritePasswordHash(main, kSecurity, kAdminPw, adminPassword_->text());
    if (!scriptPassword_->text().isEmpty())
        WritePasswordHash(main, kSecurity, QStringLiteral("SQLScriptPW"), scriptPassword_->text());
    if (!tablePassword_->text().isEmpty())
        WriteSecret(QStringLiteral("DATABASE"), QStringLiteral("TPW"), tablePassword_->text());
    if (!transportPassword_->text().isEmpty())
        WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("BlowFish"), transportPassword_->text());
    // The superuser mode is stored as a secret word rather than a flag.
    WriteSecret(kSecurity, QStringLiteral("PSU"),
                superUser_->isChecked() ? QStringLiteral("SUPERUSER") : QStringLiteral("NOSUPERUSER"));
    // The in-memory security settings are updated to match the values just written.
    SecuritySettings &security = MutableSecurity();
    security.freeFunctions = free;
    security.adminStations = stations;
    security.adminNames = names;
    // The password is read back after writing, so the in-memory copy holds what the file now
    // holds.
    security.adminPasswordScrambled = storedAdminPassword();
    security.superUserMode = superUser_->isChecked();
    // Writes the pending edits of the section editor.
    sections_->ApplyPending();
    // Changes are suppressed while the password fields are reset, so the reset is not counted as a
    // new edit.
    SuppressChanges = true;
    for (QLineEdit *edit : {adminPassword_, tablePassword_, transportPassword_, scriptPassword_})
        edit->clear();
    showSetNote(adminPassword_, storedAdminPassword());
    showSetNote(tablePassword_, main->ReadString(QStringLiteral("DATABASE"), QStringLiteral("TPW"), QString()));
    showSetNote(transportPassword_,
                main->ReadString(QStringLiteral("DATABASEENGINE"), QStringLiteral("BlowFish"), QString()));
    showSetNote(scriptPassword_, main->ReadString(kSecurity, QStringLiteral("SQLScriptPW"), QString()));
    SuppressChanges = false;
    // Once a password is stored, the missing-password note is hidden.
    if (!storedAdminPassword().isEmpty())
        note_->hide();
}

// ---- Drucken

namespace {

// A locked-for list with its "für alle sperren" box: "0" stands for all.
QGroupBox *lockGroup(QWidget *parent, const QString &title, QLineEdit *&edit, QCheckBox *&all,
                     const std::function<void()> &change)
{
    // `edit` and `all` are out parameters: the caller's members are set through the references.
    auto *group = new QGroupBox(title, parent);
    edit = new QLineEdit(group);
    all = new QCheckBox(QStringLiteral("für alle sperren"), group);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("gesperrt für Station/Benutzer"), edit);
    form->addRow(all);
    QLineEdit *list = edit;
    // The lambda keeps its own copy of the pointer rather than the reference parameter. Checking
    // "für alle sperren" disables the list.
    QObject::connect(all, &QCheckBox::toggled, group, [list](bool on) { list->setEnabled(!on); });
    QObject::connect(edit, &QLineEdit::textEdited, group, change);
    QObject::connect(all, &QCheckBox::toggled, group, change);
    return group;
}

void showLockList(QLineEdit *edit, QCheckBox *all, const QString &list)
{
    // A list of exactly "0", apart from spaces, means everyone: the box is checked and the field
    // is emptied and disabled. "0,5" is shown as an ordinary list.
    const bool everyone = list.trimmed() == QLatin1String("0");
    all->setChecked(everyone);
    edit->setText(everyone ? QString() : list);
    edit->setEnabled(!everyone);
}

QString lockListOf(QLineEdit *edit, QCheckBox *all)
{
    // This reverses showLockList: a checked box stores "0", otherwise the list is normalised to
    // words separated by ",".
    return all->isChecked() ? QStringLiteral("0") : stationList(edit->text());
}

} // namespace

TZeb_SetupPrinting::TZeb_SetupPrinting(QWidget *parent) : TSetupFrame(parent, 140, QStringLiteral("TZeb_SetupPrinting"))
{
    auto change = [this] { ReportChange(); };
    printMenus_ = new QLineEdit(this);
    preview_ = new QCheckBox(QStringLiteral("Vorschau Etikettdruck"), this);
    printerDialog_ = new QCheckBox(QStringLiteral("Druckerauswahl immer anzeigen"), this);
    noEdit_ = new QCheckBox(QStringLiteral("Druckvorschau immer als Probedruck"), this);
    QGroupBox *menus = lockGroup(this, QStringLiteral("Druckmenü bearbeiten"), menuLocked_, menuLockedAll_, change);
    QGroupBox *reports = lockGroup(this, QStringLiteral("Reports bearbeiten"), reportLocked_, reportLockedAll_, change);
    // Administrator rights are checked once, when the page is created; for other users both lock
    // groups stay disabled.
    const bool admin = IsAdmin();
    menus->setEnabled(admin);
    reports->setEnabled(admin);
    auto *form = new QFormLayout;
    form->addRow(
        QStringLiteral("Druckmenüs"),
        withButton(this, printMenus_, browseButton(this, printMenus_, QStringLiteral("Druckmenüdateien (*.INI)"))));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(menus);
    layout->addWidget(reports);
    layout->addWidget(preview_);
    layout->addWidget(printerDialog_);
    layout->addWidget(noEdit_);
    layout->addStretch();
    connect(printMenus_, &QLineEdit::textChanged, this, change);
    for (QCheckBox *box : {preview_, printerDialog_, noEdit_})
        connect(box, &QCheckBox::toggled, this, change);
}

void TZeb_SetupPrinting::SetValues()
{
    TSetupFrame::SetValues();
    printMenus_->setText(setting(kReports, QStringLiteral("PRINTMENUS"), kPrintMenusDefault));
    // Both lock lists are stored scrambled with a secret key derived from their key name.
    showLockList(menuLocked_, menuLockedAll_, scrambledSetting(kReports, QStringLiteral("DisablePrintMenuEdit")));
    showLockList(reportLocked_, reportLockedAll_, scrambledSetting(kReports, QStringLiteral("DisableReportsEdit")));
    preview_->setChecked(boolItem(kFastReport, QStringLiteral("ReportPreview")));
    printerDialog_->setChecked(boolItem(kFastReport, QStringLiteral("ShowPrinterDialog")));
    noEdit_->setChecked(boolItem(kFastReport, QStringLiteral("noEditinPreview")));
}

void TZeb_SetupPrinting::ApplyValues(bool)
{
    putSetting(kReports, QStringLiteral("PRINTMENUS"), printMenus_->text().trimmed());
    // Other users cannot change the lock lists, so the stored values are left as they are.
    if (IsAdmin()) {
        putSetting(
            kReports, QStringLiteral("DisablePrintMenuEdit"),
            Scramble(lockListOf(menuLocked_, menuLockedAll_), SecretKeyFor(QStringLiteral("DisablePrintMenuEdit"))));
        putSetting(
            kReports, QStringLiteral("DisableReportsEdit"),
            Scramble(lockListOf(reportLocked_, reportLockedAll_), SecretKeyFor(QStringLiteral("DisableReportsEdit"))));
    }
    putBoolItem(kFastReport, QStringLiteral("ReportPreview"), preview_->isChecked());
    putBoolItem(kFastReport, QStringLiteral("ShowPrinterDialog"), printerDialog_->isChecked());
    putBoolItem(kFastReport, QStringLiteral("noEditinPreview"), noEdit_->isChecked());
}

// ---- Debug

const QList<TSetupFrame_Debug::SwitchSetting> &TSetupFrame_Debug::Switches()
{
    // Each entry holds a caption, a section and a key, and optionally a word index in that key's
    // comma list. The two "Show Trace" entries share ShowTraceError as words 0 and 1. Entry i
    // belongs to checkbox i of switches_.
    static const QList<SwitchSetting> list = {
        {QStringLiteral("Enable Traceframe"), kDebug, QStringLiteral("TRACEFRAME")},
        {QStringLiteral("Show Trace Errors"), kDebug, QStringLiteral("ShowTraceError"), 0},
        {QStringLiteral("Show Trace Warnings"), kDebug, QStringLiteral("ShowTraceError"), 1},
        {QStringLiteral("Enable Report Designer"), kFastReport, QStringLiteral("Designer")},
        {QStringLiteral("Enable Report Logfiles"), kFastReport, kReportLogKey},
        {QStringLiteral("Enable EMail Logfile"), QStringLiteral("EMailSettings"), QStringLiteral("EMailLog")},
        {QStringLiteral("Enable FTP Logfile"), QStringLiteral("FTP"), QStringLiteral("FTPLog")},
        {QStringLiteral("Show Search Time"), kDebug, QStringLiteral("SHOWSEARCHTIME")},
        {QStringLiteral("Enable Clock"), kDefault, QStringLiteral("EnableClock")},
        {QStringLiteral("MessageControlller Log"), kDebug, QStringLiteral("MessageCtrlLog")},
        {QStringLiteral("Beep on Error/Warning"), kDebug, QStringLiteral("BeepOnError")},
        {QStringLiteral("Enable Program Logfile"), kDebug, QStringLiteral("ProgramLog")},
    };
    return list;
}

const QList<int> &TSetupFrame_Debug::Levels()
{
    // Index-aligned with levelCaptions in the constructor: ten levels, ten captions.
    static const QList<int> list = {LOG_ERROR,   LOG_WARNING, LOG_EDIT,  LOG_INFO,  LOG_CREATE,
                                    LOG_DESTROY, LOG_DELETE,  LOG_DEBUG, LOG_USER1, LOG_USER2};
    return list;
}

TSetupFrame_Debug::TSetupFrame_Debug(QWidget *parent) : TSetupFrame(parent, 10000, QStringLiteral("TSetupFrame_Debug"))
{
    auto change = [this] { ReportChange(); };
    auto *switchBox = new QGroupBox(QStringLiteral("Debug Settings"), this);
    auto *switchLayout = new QGridLayout(switchBox);
    for (const SwitchSetting &item : Switches()) {
        auto *box = new QCheckBox(item.caption, switchBox);
        // Six switches per column. The eighth switch, at index 7, goes to row 1 of column 1.
        switchLayout->addWidget(box, static_cast<int>(switches_.size()) % 6, static_cast<int>(switches_.size()) / 6);
        switches_ << box;
        connect(box, &QCheckBox::toggled, this, change);
    }
    static const QStringList levelCaptions = {
        QStringLiteral("ERROR"),  QStringLiteral("WARNING"), QStringLiteral("EDIT"),   QStringLiteral("INFO"),
        QStringLiteral("CREATE"), QStringLiteral("DESTROY"), QStringLiteral("DELETE"), QStringLiteral("DEBUG"),
        QStringLiteral("User1"),  QStringLiteral("User2")};
    auto *levelBox = new QGroupBox(QStringLiteral("Log Level"), this);
    auto *levelLayout = new QGridLayout(levelBox);
    for (int i = 0; i < Levels().size(); ++i) {
        auto *box = new QCheckBox(levelCaptions.at(i), levelBox);
        // The level value is kept in the "tag" property; LevelBox and both SetValues and
        // ApplyValues read it from there.
        box->setProperty("tag", Levels().at(i));
        // Five levels per column, so the ten boxes fill two columns.
        levelLayout->addWidget(box, i % 5, i / 5);
        levels_ << box;
        connect(box, &QCheckBox::toggled, this, change);
    }
    emptyLog_ = new QPushButton(QStringLiteral("Empty Logfile"), this);
    showLog_ = new QPushButton(QStringLiteral("Show Logfile"), this);
    connect(emptyLog_, &QPushButton::clicked, this, [this] {
        // The log is deleted only after the user confirms.
        if (AskYesNo(0, emptyLog_->text() + QLatin1Char('?'), this) == MsgButton::Yes)
            DeleteLogFile();
    });
    connect(showLog_, &QPushButton::clicked, this,
            [] { SendCommand(QStringLiteral("*"), QStringLiteral("SHOWLOGFILE"), QString()); });
    plugins_ = new QTreeWidget(this);
    plugins_->setObjectName(QStringLiteral("PluginListView"));
    plugins_->setRootIsDecorated(false);
    objects_ = new QPlainTextEdit(this);
    objects_->setReadOnly(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(emptyLog_);
    buttons->addWidget(showLog_);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(switchBox, 1);
    top->addWidget(levelBox);
    top->addLayout(buttons);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(plugins_, 2);
    bottom->addWidget(objects_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom, 1);
}

TSetupFrame_Debug::~TSetupFrame_Debug()
{
    // The column layout is saved only when the page was loaded, because the columns are set up
    // only in fillPlugins.
    if (Loaded)
        savePluginLayout();
}

QCheckBox *TSetupFrame_Debug::Switch(const QString &caption) const
{
    // Finds a switch by its caption text and returns null when none matches.
    for (QCheckBox *box : switches_)
        if (box->text() == caption)
            return box;
    return nullptr;
}

QCheckBox *TSetupFrame_Debug::LevelBox(int level) const
{
    // Finds a level box by the level value stored in its "tag" property; it returns null when none
    // matches.
    for (QCheckBox *box : levels_)
        if (box->property("tag").toInt() == level)
            return box;
    return nullptr;
}

void TSetupFrame_Debug::SetValues()
{
    TSetupFrame::SetValues();
    for (int i = 0; i < Switches().size(); ++i) {
        const SwitchSetting &item = Switches().at(i);
        // The program log is on unless switched off.
        switches_[i]->setChecked(boolItem(item.section, item.key, item.item, item.key == QLatin1String("ProgramLog")));
    }
    for (QCheckBox *box : std::as_const(levels_))
        box->setChecked(IsLevelOn(box->property("tag").toInt()));
    fillPlugins();
    // Lists the data module's table components one per line. Without a data module the list is
    // empty.
    objects_->setPlainText(DBM() ? DBM()->ListTableComponents().join(QLatin1Char('\n')) : QString());
}

void TSetupFrame_Debug::fillPlugins()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    const QString spec =
        desktop ? desktop->ReadString(objectName(), QStringLiteral("PluginListView"), kPluginColumns) : kPluginColumns;
    SetListViewColumns(plugins_, spec, QLatin1Char(','), TColumnAlign::Left);
    plugins_->clear();
    tDLLController *controller = DLLController();
    // Without a DLL controller the list stays empty.
    for (int i = 0; controller && i < controller->Count(); ++i) {
        const tDLLObject *entry = controller->Entry(i);
        auto *item = new QTreeWidgetItem(plugins_);
        // Seven cells per row, in the order of the column captions in kPluginColumns.
        const QStringList cells = {entry->GroupName,
                                   entry->ModuleName,
                                   entry->Version(DLL_VERSION),
                                   entry->Version(DLL_DATABASE),
                                   entry->Version(DLL_COMPILER),
                                   entry->Version(DLL_INFO),
                                   entry->FileName};
        for (int column = 0; column < cells.size(); ++column)
            item->setText(column, cells.at(column));
    }
}

void TSetupFrame_Debug::savePluginLayout()
{
    // Writes the list's current column layout back to the same desktop file entry that fillPlugins
    // reads.
    if (tZeb_IniFile *desktop = DesktopIniFile())
        desktop->WriteString(objectName(), QStringLiteral("PluginListView"),
                             GetListViewSpec(plugins_, true, QLatin1Char(',')));
}

void TSetupFrame_Debug::ApplyValues(bool)
{
    for (int i = 0; i < Switches().size(); ++i) {
        const SwitchSetting &item = Switches().at(i);
        // The word index lets both ShowTraceError switches write into one list: errors on and
        // warnings off store "1,0".
        putBoolItem(item.section, item.key, switches_.at(i)->isChecked(), item.item);
    }
    // The program log is applied at once as well as stored.
    const bool programLog = Switch(QStringLiteral("Enable Program Logfile"))->isChecked();
    MutableSettings().programLog = programLog;
    SetProgramLogEnabled(programLog);
    QString words;
    // Each checked level adds its name followed by a comma. ERROR and DEBUG checked give their two
    // names, each followed by ",".
    for (QCheckBox *box : std::as_const(levels_))
        if (box->isChecked())
            words += LogLevelName(box->property("tag").toInt()) + QLatin1Char(',');
    SetLogLevels(words, true);
    savePluginLayout();
}

// ---- Allgemeines (business)

TZeb_SetupKalvoGeneralFrame::TZeb_SetupKalvoGeneralFrame(QWidget *parent)
    : TSetupFrame(parent, 1010, QStringLiteral("TZeb_SetupKalvoGeneralFrame"))
{
    auto change = [this] { ReportChange(); };
    // Every box on this page reflects a core setting, not an ini key.
    cancelEmpty_ = new QCheckBox(QStringLiteral("Im Modus Anlegen keine leeren Datensätze speichern"), this);
    clearSearch_ = new QCheckBox(QStringLiteral("Suchmaske automatisch löschen"), this);
    fullText_ = new QCheckBox(QStringLiteral("Volltextsuche"), this);
    autoCurrency_ = new QCheckBox(QStringLiteral("vom System übernehmen"), this);
    enableF1_ = new QCheckBox(QStringLiteral("Datensatz anlegen mit F1"), this);
    currency_ = new QLineEdit(this);
    currency_->setMaximumWidth(80);
    auto *currencyBox = new QGroupBox(QStringLiteral("Währung"), this);
    auto *currencyLayout = new QHBoxLayout(currencyBox);
    currencyLayout->addWidget(currency_);
    currencyLayout->addWidget(autoCurrency_);
    currencyLayout->addStretch();
    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *box : {cancelEmpty_, clearSearch_, fullText_, enableF1_}) {
        layout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, change);
    }
    layout->addWidget(currencyBox);
    layout->addStretch();
    // With the automatic currency on, the field is disabled and filled with the system's currency
    // symbol. The toggle reports the change itself.
    connect(autoCurrency_, &QCheckBox::toggled, this, [this](bool on) {
        currency_->setEnabled(!on);
        if (on)
            currency_->setText(QLocale::system().currencySymbol());
        ReportChange();
    });
    connect(currency_, &QLineEdit::textEdited, this, change);
}

void TZeb_SetupKalvoGeneralFrame::SetValues()
{
    TSetupFrame::SetValues();
    const CoreSettings &settings = Settings();
    cancelEmpty_->setChecked(settings.cancelEmptyInsert);
    clearSearch_->setChecked(settings.clearSearchMask);
    fullText_->setChecked(settings.vollTextSuche);
    enableF1_->setChecked(settings.enableF1);
    autoCurrency_->setChecked(settings.autoCurrency);
    currency_->setText(settings.currency);
    // On load the field is disabled when the automatic currency is on.
    currency_->setEnabled(!settings.autoCurrency);
}

void TZeb_SetupKalvoGeneralFrame::ApplyValues(bool)
{
    CoreSettings &settings = MutableSettings();
    settings.cancelEmptyInsert = cancelEmpty_->isChecked();
    settings.clearSearchMask = clearSearch_->isChecked();
    settings.vollTextSuche = fullText_->isChecked();
    settings.enableF1 = enableF1_->isChecked();
    settings.autoCurrency = autoCurrency_->isChecked();
    // With the automatic currency on, the system symbol is stored whatever the field shows.
    settings.currency = settings.autoCurrency ? QLocale::system().currencySymbol() : currency_->text().trimmed();
    // This page saves through SaveCoreSettings instead of putSetting.
    SaveCoreSettings();
}

// ---- registration

void RegisterCoreSetupPages()
{
    // Pages are created in this order. Only the business page adds a tree line:
    // "+Allgemeines(1010\4)" is a depth-2 node with tag 1010 and image 4. It is appended to ITEM2,
    // whose default "Kalvorix(0\0\0\-1)" has state image -1, which makes it a group node.
    RegisterSetupPage([](QWidget *parent) { return new TZeb_SetupGeneral(parent); });
    RegisterSetupPage([](QWidget *parent) { return new TZeb_SetupSecurityFrame(parent); });
    RegisterSetupPage([](QWidget *parent) { return new TZeb_SetupPrinting(parent); });
    RegisterSetupPage([](QWidget *parent) { return new TZeb_SetupKalvoGeneralFrame(parent); }, QStringLiteral("ITEM2"),
                      QStringLiteral("+Allgemeines(1010\\4)"), QStringLiteral("Kalvorix(0\\0\\0\\-1)"));
    RegisterSetupPage([](QWidget *parent) { return new TSetupFrame_Debug(parent); });
}
