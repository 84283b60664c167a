#pragma once

#include "ui/Zeb_SetupForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TCheckListBoxFrame;
class TZeb_IniSectionEditFrame;

// The core settings pages. Settings that are ini variables are read from and
// written to the variable (so that saving the variables cannot put an old
// value back); every other setting goes to the main configuration file.

// "Allgemeines" (tag 100): main tabs and their order, print menu file,
// program start, grid layout, master-data tabs, font sizes, language.
class TZeb_SetupGeneral : public TSetupFrame {
    Q_OBJECT
public:
    explicit TZeb_SetupGeneral(QWidget *parent);
    void SetValues() override;
    void ApplyValues(bool closing) override;

    TCheckListBoxFrame *MainTabs() const { return mainTabs_; }
    TCheckListBoxFrame *MasterTabs() const { return masterTabs_; }
    QLineEdit *PrintMenus() const { return printMenus_; }
    QCheckBox *MultipleStart() const { return multipleStart_; }
    QCheckBox *AutoGridLayout() const { return autoGrid_; }
    QComboBox *FontSize() const { return fontSize_; }
    QComboBox *GridFontSize() const { return gridFontSize_; }
    QCheckBox *GridBold() const { return gridBold_; }
    QComboBox *Language() const { return language_; }

private:
    void changeLanguage(int position);

    TCheckListBoxFrame *mainTabs_ = nullptr;
    TCheckListBoxFrame *masterTabs_ = nullptr;
    QLineEdit *printMenus_ = nullptr;
    QCheckBox *multipleStart_ = nullptr;
    QCheckBox *autoGrid_ = nullptr;
    QComboBox *fontSize_ = nullptr;
    QComboBox *gridFontSize_ = nullptr;
    QCheckBox *gridBold_ = nullptr;
    QComboBox *language_ = nullptr;
    QStringList tabSheets_;
    int loadedLanguage_ = 0;
};

// "Sicherheit" (tag 130): administrators, passwords, protected functions,
// superuser mode and the sections of the main configuration file. It opens
// after the administrator password; while none is set only an administrator
// gets in, to set one.
class TZeb_SetupSecurityFrame : public TSetupFrame {
    Q_OBJECT
public:
    explicit TZeb_SetupSecurityFrame(QWidget *parent);
    bool Activate() override;
    void SetValues() override;
    void ApplyValues(bool closing) override;

    QLineEdit *AdminNames() const { return adminNames_; }
    QLineEdit *AdminStations() const { return adminStations_; }
    QLineEdit *AdminPassword() const { return adminPassword_; }
    QLineEdit *TablePassword() const { return tablePassword_; }
    QLineEdit *TransportPassword() const { return transportPassword_; }
    QLineEdit *ScriptPassword() const { return scriptPassword_; }
    QCheckBox *ProtectedBox(int function) const { return protected_.value(function - 1); }
    QCheckBox *SuperUser() const { return superUser_; }
    QLabel *Note() const { return note_; }
    TZeb_IniSectionEditFrame *SectionEditor() const { return sections_; }

private:
    QLineEdit *passwordEdit(const QString &name);
    void showSetNote(QLineEdit *edit, const QString &plain);

    QLineEdit *adminNames_ = nullptr;
    QLineEdit *adminStations_ = nullptr;
    QLineEdit *adminPassword_ = nullptr;
    QLineEdit *tablePassword_ = nullptr;
    QLineEdit *transportPassword_ = nullptr;
    QLineEdit *scriptPassword_ = nullptr;
    QList<QCheckBox *> protected_;
    QCheckBox *superUser_ = nullptr;
    QLabel *note_ = nullptr;
    TZeb_IniSectionEditFrame *sections_ = nullptr;
};

// "Drucken" (tag 140): print menu file, who may not edit print menus or
// reports, and the print options of the report module.
class TZeb_SetupPrinting : public TSetupFrame {
    Q_OBJECT
public:
    explicit TZeb_SetupPrinting(QWidget *parent);
    void SetValues() override;
    void ApplyValues(bool closing) override;

    QLineEdit *PrintMenus() const { return printMenus_; }
    QLineEdit *MenuEditLocked() const { return menuLocked_; }
    QCheckBox *MenuEditLockedAll() const { return menuLockedAll_; }
    QLineEdit *ReportEditLocked() const { return reportLocked_; }
    QCheckBox *ReportEditLockedAll() const { return reportLockedAll_; }
    QCheckBox *Preview() const { return preview_; }
    QCheckBox *PrinterDialog() const { return printerDialog_; }
    QCheckBox *NoEditInPreview() const { return noEdit_; }

private:
    QLineEdit *printMenus_ = nullptr;
    QLineEdit *menuLocked_ = nullptr;
    QCheckBox *menuLockedAll_ = nullptr;
    QLineEdit *reportLocked_ = nullptr;
    QCheckBox *reportLockedAll_ = nullptr;
    QCheckBox *preview_ = nullptr;
    QCheckBox *printerDialog_ = nullptr;
    QCheckBox *noEdit_ = nullptr;
};

// "Debug Settings" (tag 10000): trace and log switches, log levels, the loaded
// plug-ins and the database objects.
class TSetupFrame_Debug : public TSetupFrame {
    Q_OBJECT
public:
    explicit TSetupFrame_Debug(QWidget *parent);
    ~TSetupFrame_Debug() override;
    void SetValues() override;
    void ApplyValues(bool closing) override;

    // The switch with this caption ("Enable Traceframe", ...).
    QCheckBox *Switch(const QString &caption) const;
    // The box of a log level (LOG_ERROR, ...).
    QCheckBox *LevelBox(int level) const;
    QTreeWidget *PluginList() const { return plugins_; }
    QPlainTextEdit *DatabaseObjects() const { return objects_; }
    QPushButton *EmptyLogButton() const { return emptyLog_; }
    QPushButton *ShowLogButton() const { return showLog_; }

    // The section and key of each switch.
    struct SwitchSetting {
        QString caption;
        QString section;
        QString key;
        int item = 0; // the item of a list setting
    };
    static const QList<SwitchSetting> &Switches();
    static const QList<int> &Levels();

private:
    void fillPlugins();
    void savePluginLayout();

    QList<QCheckBox *> switches_;
    QList<QCheckBox *> levels_;
    QTreeWidget *plugins_ = nullptr;
    QPlainTextEdit *objects_ = nullptr;
    QPushButton *emptyLog_ = nullptr;
    QPushButton *showLog_ = nullptr;
};

// The business "Allgemeines" (tag 1010): record handling switches and the
// currency symbol.
class TZeb_SetupKalvoGeneralFrame : public TSetupFrame {
    Q_OBJECT
public:
    explicit TZeb_SetupKalvoGeneralFrame(QWidget *parent);
    void SetValues() override;
    void ApplyValues(bool closing) override;

    QCheckBox *CancelEmptyInsert() const { return cancelEmpty_; }
    QCheckBox *ClearSearchMask() const { return clearSearch_; }
    QCheckBox *FullTextSearch() const { return fullText_; }
    QCheckBox *AutoCurrency() const { return autoCurrency_; }
    QCheckBox *EnableF1() const { return enableF1_; }
    QLineEdit *Currency() const { return currency_; }

private:
    QCheckBox *cancelEmpty_ = nullptr;
    QCheckBox *clearSearch_ = nullptr;
    QCheckBox *fullText_ = nullptr;
    QCheckBox *autoCurrency_ = nullptr;
    QCheckBox *enableF1_ = nullptr;
    QLineEdit *currency_ = nullptr;
};

// The key under which the report module keeps its own log switch.
extern const QString kReportLogKey;

// Registers the pages above (the program does it once at start).
void RegisterCoreSetupPages();
