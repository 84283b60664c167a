#pragma once

#include <QDialog>
#include <QStringList>

class DbDataSet;
class TCheckListBoxFrame;

// The field list dialog: the names to choose from as a check list (the
// extra items first, then the fields of the data set), the current ones
// ticked; names in `locked` are shown but cannot be ticked or unticked.
class TZeb_FieldListDialogForm : public QDialog {
    Q_OBJECT
public:
    TZeb_FieldListDialogForm(QWidget *parent, const QString &tableName, const QStringList &fieldNames,
                             const QStringList &current, int columns, const QString &help,
                             const QStringList &extraItems, const QStringList &locked);

    // The ticked names in list order, comma-separated.
    QString Picked() const;

    TCheckListBoxFrame *CheckList = nullptr;
};

// Opens the field list dialog on the fields of `dataSet`, titled with the
// table name, " - " and the caption of the window `parent` lies in. On
// "Übernehmen" `list` receives the ticked names and true is answered;
// `list` stays as it was when the dialog is closed otherwise.
bool PickFields(QWidget *parent, const DbDataSet *dataSet, const QStringList &current, QString &list, int columns = 3,
                const QString &help = QString(), const QStringList &extraItems = {}, const QStringList &locked = {});
// The same on names given: `tableName` for the caption, `fieldNames` to tick.
bool PickFieldNames(QWidget *parent, const QString &tableName, const QStringList &fieldNames,
                    const QStringList &current, QString &list, int columns = 3, const QString &help = QString(),
                    const QStringList &extraItems = {}, const QStringList &locked = {});
