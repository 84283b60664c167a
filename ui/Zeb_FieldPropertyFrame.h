#pragma once

#include "ui/Zeb_BaseFrame.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QTableWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TMaskEditBaseFrame;
class TxMaskEdit;
class tIniVarFile;
class tZeb_IniFile;

// ---- what the editor reads and writes (no widgets needed)

// The configuration of one control as its settings section holds it. The
// editor keeps one as read when the window opened (the snapshot) and writes a
// key only where the edited value differs from it.
struct TZebFieldProperties {
    QString section;
    QString fieldName; // the data field; empty for group boxes and panels
    bool bold = false;
    bool italic = false;
    QString listCaption; // Caption
    QString maskCaption; // MASKFIELDNAMES <field>, else the list caption
    bool readOnly = false;
    bool visible = true;
    bool confirmChange = false;
    bool tabStop = true;
    int height = 0; // 0: not set
    int width = 0;
    QString pictureMask;
    QString readOnlyStations;
    QString invisibleStations;
    QString hint;
    QStringList defaults; // INPUTDEFAULTS <field>, one entry each
};

TZebFieldProperties ReadFieldProperties(tZeb_IniFile *settings, const QString &section, const QString &fieldName);

// Writes the keys whose value differs between `before` and `after`. With
// `several` (more controls chosen at once) only FontStyle, the station lists
// and Hint are written, and the MASKFIELDNAMES key of the field is removed.
void WriteFieldProperties(tZeb_IniFile *settings, const TZebFieldProperties &before, const TZebFieldProperties &after,
                          bool several);

// One page of the input order: "Hauptmaske" with the data controls, group
// boxes and panels directly on the mask, and one page per group box or panel
// (named by its caption up to "[") with the data controls inside it.
struct TInputOrderPage {
    QString name;
    QWidget *container = nullptr; // null for "Hauptmaske"
    QList<QWidget *> entries;
};

// The pages, each sorted by the configured tab order (else the order of
// `dataControls`). Memo-strip controls are left out. A second group box or
// panel with a page name already taken stops with *error set to
// "Doppelte GroupBox/Panel Caption -> Object:" + its name.
QList<TInputOrderPage> BuildInputOrderPages(QWidget *maskRoot, const QList<QWidget *> &dataControls,
                                            tZeb_IniFile *settings, QString *error);
// "GB_" + caption, "P_" + caption, or the field name.
QString InputOrderEntryText(const QWidget *entry);
// The caption of a group box or panel up to "[", trimmed.
QString ContainerCaption(const QWidget *container);

// Writes parent name + ".TabOrder" = position for every entry of every page
// and sets the controls' tab order; then FirstField = 1 only on the first and
// LastField = 1 only on the last masked edit in the order of "Hauptmaske"
// (a group box or panel met first is searched on its own page).
void WriteInputOrder(tZeb_IniFile *settings, const QList<TInputOrderPage> &pages);

// ---- the window

// "Feldeigenschaften" of a mask: the input-order pages on the left, the
// properties of the chosen control(s) on the right. The table settings file
// does not save itself while the window is open; "Übernehmen" writes it,
// "verwerfen" reads it again from disk.
class TZeb_FieldPropertyFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    TZeb_FieldPropertyFrame(QWidget *parent, TMaskEditBaseFrame *mask, QWidget *control);
    ~TZeb_FieldPropertyFrame() override;

    // False when the pages could not be built (Problem() says why).
    bool Ready() const { return problem_.isEmpty(); }
    QString Problem() const { return problem_; }

    void Select(QWidget *control, bool add = false);
    QList<QWidget *> Selected() const;
    // Moves the chosen entry of the current page up (-1) or down (+1).
    void MoveSelected(int direction);
    void Apply();
    void Discard();
    // "Auswahl": the values the chosen field's column holds, as a tick list
    // under "Gefundene Elemente" (at most kDistinctValueCap of them; the
    // progress window's "Abbrechen" stops the reading).
    void PickDefaultValues();
    // Appends the ticked values found to the default values.
    void TakeFoundValues();
    static constexpr int kDistinctValueCap = 500;

    // Page "Datalinks": the shown link is stored (and the file written)
    // before another is shown, by "Übernehmen" and before a rename.
    void ShowLink(const QString &name);
    void SaveShownLink();
    // "Neu": DATALINK + a free number; "Umbenennen": the shown link under the
    // name field's text; "Löschen": the shown link's section and key.
    void NewLink();
    void RenameLink();
    void DeleteLink();
    // The double clicks: the field list dialog on "Datalinkfelder", the next
    // input field, a cell of the copy list and the filter.
    void PickLinkTriggers();
    void PickLinkNextField();
    void PickLinkCell(int row, int column);
    void PickLinkFilterFields();

    QTabWidget *OrderPages() const { return orderPages_; }
    QListWidget *PageList(int index) const;
    const QList<TInputOrderPage> &Pages() const { return pages_; }
    QLineEdit *MaskCaption() const { return maskCaption_; }
    QLineEdit *ListCaption() const { return listCaption_; }
    QLineEdit *PictureMask() const { return pictureMask_; }
    QCheckBox *Bold() const { return bold_; }
    QCheckBox *Italic() const { return italic_; }
    QCheckBox *ReadOnly() const { return readOnly_; }
    QCheckBox *VisibleBox() const { return visible_; }
    QCheckBox *ConfirmChange() const { return confirm_; }
    QCheckBox *SkipField() const { return skip_; }
    QSpinBox *HeightBox() const { return height_; }
    QSpinBox *WidthBox() const { return width_; }
    QPlainTextEdit *Defaults() const { return defaults_; }
    QPlainTextEdit *Hint() const { return hint_; }
    QGroupBox *FoundBox() const { return foundBox_; }
    QListWidget *Links() const { return links_; }
    QLineEdit *LinkName() const { return linkName_; }
    QLineEdit *LinkTriggers() const { return linkTriggers_; }
    QPlainTextEdit *LinkFilter() const { return linkFilter_; }
    QLineEdit *LinkCaption() const { return linkCaption_; }
    QComboBox *LinkTable() const { return linkTable_; }
    QCheckBox *LinkShowList() const { return linkShowList_; }
    QLineEdit *LinkNextField() const { return linkNext_; }
    QTableWidget *LinkFields() const { return linkFields_; }
    QListWidget *FoundValues() const { return found_; }
    QLineEdit *ReadOnlyStations() const { return readOnlyStations_; }
    QLineEdit *InvisibleStations() const { return invisibleStations_; }
    QLineEdit *ConfirmPassword() const { return confirmPassword_; }
    QWidget *SecurityPage() const { return securityPage_; }
    TxMaskEdit *Preview() const { return preview_; }
    QPushButton *ApplyButton() const { return apply_; }
    QPushButton *DiscardButton() const { return discard_; }

private:
    void buildPages();
    void showProperties();
    TZebFieldProperties edited(const TZebFieldProperties &base) const;
    void changed();
    void updatePreview();
    // The field styles of every control again; the mask captions of `captionsOf`.
    void refreshMask(const QList<QWidget *> &captionsOf);
    void writeFile();
    QWidget *buildLinkPage();
    void fillLinks(const QString &select);
    void setLinkRows(const QStringList &sources, const QStringList &targets);
    QStringList sourceFieldNames() const;
    QString tableName() const;

    QPointer<TMaskEditBaseFrame> mask_;
    tIniVarFile *file_ = nullptr;
    tZeb_IniFile *settings_ = nullptr;
    bool wasSaveEnabled_ = true;
    QString problem_;
    QList<TInputOrderPage> pages_;
    QHash<QString, TZebFieldProperties> snapshot_;
    bool showing_ = false;
    bool orderChanged_ = false;

    QTabWidget *orderPages_ = nullptr;
    QLineEdit *maskCaption_ = nullptr;
    QLineEdit *listCaption_ = nullptr;
    QLineEdit *pictureMask_ = nullptr;
    QLineEdit *dataField_ = nullptr;
    QCheckBox *bold_ = nullptr;
    QCheckBox *italic_ = nullptr;
    QCheckBox *readOnly_ = nullptr;
    QCheckBox *visible_ = nullptr;
    QCheckBox *confirm_ = nullptr;
    QCheckBox *skip_ = nullptr;
    QSpinBox *height_ = nullptr;
    QSpinBox *width_ = nullptr;
    QPlainTextEdit *defaults_ = nullptr;
    QPlainTextEdit *hint_ = nullptr;
    QGroupBox *foundBox_ = nullptr;
    QListWidget *links_ = nullptr;
    QLineEdit *linkName_ = nullptr;
    QLineEdit *linkTriggers_ = nullptr;
    QPlainTextEdit *linkFilter_ = nullptr;
    QLineEdit *linkCaption_ = nullptr;
    QComboBox *linkTable_ = nullptr;
    QCheckBox *linkShowList_ = nullptr;
    QLineEdit *linkNext_ = nullptr;
    QTableWidget *linkFields_ = nullptr;
    QString shownLink_;
    bool showingLink_ = false;
    QListWidget *found_ = nullptr;
    QPushButton *pickValues_ = nullptr;
    QLineEdit *readOnlyStations_ = nullptr;
    QLineEdit *invisibleStations_ = nullptr;
    QLineEdit *confirmPassword_ = nullptr;
    QWidget *securityPage_ = nullptr;
    TxMaskEdit *preview_ = nullptr;
    QLabel *title_ = nullptr;
    QPushButton *apply_ = nullptr;
    QPushButton *discard_ = nullptr;
};

class TFieldPropertiesForm : public QDialog {
    Q_OBJECT
public:
    TFieldPropertiesForm(QWidget *parent, TMaskEditBaseFrame *mask, QWidget *control);
    TZeb_FieldPropertyFrame *Frame() const { return frame_; }

private:
    TZeb_FieldPropertyFrame *frame_ = nullptr;
};

// Opens the modal window on the mask, with `control` (else the first entry of
// "Hauptmaske") chosen. Protected function "Feldeigenschaften". Escape closes it.
void EditFieldProperties(TMaskEditBaseFrame *mask, QWidget *control);
