#pragma once

#include "core/Zeb_Colours.h"
#include "core/Zeb_PictureMask.h"
#include "data/engine/Zeb_DbTypes.h"

#include <QLineEdit>
#include <QStringList>

class DbDataSet;
class DbField;
class QLabel;

// Colours of the pick lists: the input history, the predefined values.
constexpr TColor kHistoryListColour = 0xC0DCC0;
constexpr TColor kDefaultListColour = 0xF0CAA6;

// An input field that shows and edits its text by a picture mask
// (core/Zeb_PictureMask.h), with an input history and a list of predefined
// values to pick from. Ctrl+Down opens the history, Shift+Down the
// predefined values; F4 empties the field; Insert switches between inserting
// and overwriting. Leaving the field pushes its text onto the history (not
// for password input).
class TxMaskEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString xFieldLabel MEMBER xFieldLabel)
    Q_PROPERTY(quint32 xFieldColor MEMBER xFieldColor)
    Q_PROPERTY(bool xFixed MEMBER xFixed)
    Q_PROPERTY(bool xResetEnabled MEMBER xResetEnabled)
    Q_PROPERTY(int xInputStackSize READ InputStackSize WRITE SetInputStackSize)
    Q_PROPERTY(int xAutoIncValue READ AutoIncValue WRITE SetAutoIncValue)
    Q_PROPERTY(bool xAutoIncEnable MEMBER xAutoIncEnable)
    Q_PROPERTY(bool xDisableDefaultStack MEMBER xDisableDefaultStack)
    Q_PROPERTY(bool xIsFirstField MEMBER xIsFirstField)
    Q_PROPERTY(bool xIsLastField MEMBER xIsLastField)
    Q_PROPERTY(int xTaborder MEMBER xTaborder)
public:
    explicit TxMaskEdit(QWidget *parent = nullptr);

    // Stored for the masks that use them.
    QString xFieldLabel;
    TColor xFieldColor = clWindow;
    bool xFixed = false;
    bool xResetEnabled = true;
    bool xAutoIncEnable = false;
    bool xDisableDefaultStack = false;
    bool xIsFirstField = false;
    bool xIsLastField = false;
    int xTaborder = 0;

    // The picture mask and data kind; the text is shown anew under them.
    void SetPicture(const QString &mask, TPictureKind kind);
    const TPictureMask &Picture() const { return picture_; }
    TPictureKind Kind() const { return picture_.Kind(); }

    // Sets the text (shown under the mask); Changed fires once, and not again
    // for a text set from inside a Changed handler.
    void SetText(const QString &text);
    // The value the text stands for (ReadPicture), and setting it.
    TPictureValue Value() const;
    void SetValue(const QVariant &value);

    // The text as a number: point and comma both decimal marks (under a
    // grouping mask "." marks thousands), blanks removed; 0 when no number.
    double AsFloat() const;
    qint64 AsInteger() const;
    // Number kinds: with the mask's decimals; other kinds without decimals.
    void SetNumber(double value);

    int InputStackSize() const { return inputStackSize_; }
    void SetInputStackSize(int size);
    int AutoIncValue() const { return autoIncValue_; }
    // Shows the value as the text while xAutoIncEnable is on.
    void SetAutoIncValue(int value);

    QStringList History() const { return history_; }
    void SetHistory(const QStringList &history) { history_ = history; }
    QStringList DefaultList() const { return defaultList_; }
    void SetDefaultList(const QStringList &items) { defaultList_ = items; }
    // One entry a line; a missing file gives an empty list, errors are ignored.
    void LoadHistory(const QString &fileName);
    void SaveHistory(const QString &fileName) const;
    void LoadDefaultList(const QString &fileName);
    void SaveDefaultList(const QString &fileName) const;
    // Pushes the text onto the history (PushInputHistory); password input keeps none.
    void PushHistory();

    bool InsertMode() const { return insertMode_; }
    void SetInsertMode(bool insert);
    // Record masks show the mode in the caret: a block while inserting, a
    // line under the character while overwriting.
    bool ShapedCarets() const { return shapedCarets_; }
    void SetShapedCarets(bool on);

    // The pick lists; true when an entry was taken (it replaced the text).
    bool ShowHistoryList();
    bool ShowDefaultListForText();

    // The label whose buddy this field is, or null.
    QLabel *AttachedLabel() const;

signals:
    // The text changed (typed, picked or set).
    void Changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Types one key through the picture mask; false when it is not a key for it.
    bool TypeKey(QKeyEvent *event);
    // Shows `items` as a pick list in `colour` under the field; on a choice the
    // list takes the window's items and `value` the entry's value (ChosenValue).
    bool PickFrom(QStringList &items, TColor colour, QString &value);
    // The change notice of typed and picked text.
    void FireChanged();

private:
    // What a set text shows: laid out under the mask, dates and times read
    // as typed dates, numbers by the mask's rules.
    QString ShownText(const QString &text) const;
    void pasteThroughMask();
    void applyEdit(const TPictureEdit &edit);

    TPictureMask picture_;
    QStringList history_;
    QStringList defaultList_;
    int inputStackSize_ = 0;
    int autoIncValue_ = 0;
    bool insertMode_ = true;
    bool shapedCarets_ = false;
    bool firing_ = false;
    bool settingText_ = false;
};

// An input field bound to a field of a data set (BindControl). Its list of
// predefined values opens with Shift+Down, F3 or Enter in an empty field while
// the record is edited; a taken value is written to the field and the focus
// moves on. A double click while editing is passed on as F3 (the mask's date
// picker or lookup).
class TXDbMaskEdit : public TxMaskEdit {
    Q_OBJECT
public:
    explicit TXDbMaskEdit(QWidget *parent = nullptr);

    DbDataSet *DataSet() const;
    DbField *Field() const;
    // "inactive", "browse", "edit" or "insert"; "inactive" without a data set.
    QString getDatasetState() const;
    // Opens the predefined values; true when one was taken and written.
    bool ShowDropDownList(const QString &text);
    // A new record: for text and boolean kinds the marked entry of the
    // predefined values ("[...]", DefaultEntry) is written to the field.
    bool SetDefaultValue();
    // Shows the field's value under the mask.
    void RefreshFromField();
    // The label's caption becomes the field name (with "_" as blanks) when it
    // is empty or still begins with this field's object name.
    void UpdateLabelCaption();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    bool editing() const;
};

// The data kind of a field type for a masked edit.
TPictureKind PictureKindOf(DbFieldType type);
