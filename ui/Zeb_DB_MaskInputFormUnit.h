#pragma once

#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QDialog>
#include <QPointer>
#include <functional>

// How ShowMaskWindow starts the frame's work.
enum TMaskWindowKind : int { MASKWINDOW_SHOW = 0, MASKWINDOW_LINKNEW = 2, MASKWINDOW_EDIT = 3 };
// Flags of ShowMaskWindow.
enum TMaskWindowFlag : int {
    MASKWINDOW_HIDELIST = 1,   // no list; Esc and F2 close the window
    MASKWINDOW_POSTTARGET = 2, // the target is posted after the link ran
    MASKWINDOW_LINKBACK = 4,   // closing copies the new record into the target
    MASKWINDOW_MODAL = 8,
    MASKWINDOW_NOTOOLBAR = 16,
    MASKWINDOW_ONTOP = 32,
};

// Makes a frame of one class on the window given as parent.
using TMaskFrameFactory = std::function<TZeb_DB_MaskInputFrame *(QWidget *parent)>;

// A window of its own for a mask frame, named table + "_FORM"; one per table.
// "Speichern" (F2) and "Abbrechen" (Esc) end the record being edited.
class TZeb_DBMaskInputForm : public QDialog {
    Q_OBJECT
public:
    explicit TZeb_DBMaskInputForm(const QString &tableName, QWidget *parent = nullptr);
    ~TZeb_DBMaskInputForm() override;

    // Ends the record (asking 2004 only after Esc) and closes unless the
    // record is still being edited; false while the window stays open.
    bool Finish(bool save);

    TZeb_DB_MaskInputFrame *Frame = nullptr;
    int Kind = 0;
    int Flags = 0;
    QString LinkSpec;
    // The data set the link writes back into; it may go before the window.
    QPointer<DbDataSet> Target;
    // The frame's own copy of the table for kind 2, freed with the window.
    QPointer<TZebDataSource> Clone;
    QPointer<DbDataSet> SourceTable;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void linkBack();
    bool finishing_ = false;
    bool finished_ = false;
};

// The open mask window of a table, if any.
TZeb_DBMaskInputForm *FindMaskWindow(const QString &tableName);

// Shows a frame of a class in a window of its own over `source`'s table
// (kinds and flags above; the link text is link name "," field of the target).
// With a question number the user is asked first. Answers whether the window
// ended with OK (modal) or was shown.
bool ShowMaskWindow(const TMaskFrameFactory &frameClass, const QString &linkSpec, int question, int kind, int flags,
                    DbDataSet *target, TZebDataSource *source);
