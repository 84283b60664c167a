#pragma once

#include "reports/Zeb_PrintMenus.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The print-menu editor "Druckmenüs bearbeiten": the tables on the left, the
// print forms and reports of the chosen table on two tabs, the chosen job's
// properties on the right. "Übernehmen" writes the job and the section;
// with the print-menu edit lock holding, nothing can be changed.
class TPrintMenuEditor : public QDialog {
    Q_OBJECT
public:
    TPrintMenuEditor(const QStringList &tables, const QString &table, QWidget *parent = nullptr);
    ~TPrintMenuEditor() override;

    QListWidget *TableList() const { return tableList; }
    QListWidget *JobList(bool reports) const { return reports ? reportList : formList; }
    QTabWidget *Tabs() const { return tabs; }
    QLineEdit *CaptionEdit() const { return caption; }
    QLineEdit *FileEdit() const { return file; }
    QLineEdit *LocksEdit() const { return locks; }
    QCheckBox *LockAllBox() const { return lockAll; }
    TPopUpItems *Items() const { return items.get(); }

    // "Anlegen", "Löschen", "Übernehmen", "Verwerfen"; false when refused.
    bool AddJob();
    bool DeleteJob();
    bool ApplyJob();
    void DiscardJob();

protected:
    void reject() override;

private:
    void loadTable(const QString &table);
    void fillLists();
    void showJob();
    bool onReports() const;
    int currentIndex() const;
    TPrintJob jobFromFields() const;
    // A changed job asks question 2103 before it is left: false stays.
    bool leaveJob();
    void setModified(bool on);
    void moved(bool reports);

    std::unique_ptr<TPopUpItems> items;
    QString tableName;
    bool locked = false;
    bool modified = false;
    bool filling = false;
    int shownIndex = -1;
    bool shownReports = false;
    QListWidget *tableList = nullptr;
    QTabWidget *tabs = nullptr;
    QListWidget *formList = nullptr;
    QListWidget *reportList = nullptr;
    QLineEdit *caption = nullptr;
    QLineEdit *file = nullptr;
    QPlainTextEdit *help = nullptr;
    QCheckBox *printerDialog = nullptr;
    QComboBox *printer = nullptr;
    QComboBox *copies = nullptr;
    QPlainTextEdit *commands = nullptr;
    QLineEdit *locks = nullptr;
    QCheckBox *lockAll = nullptr;
    QLineEdit *parameter = nullptr;
    QPushButton *applyButton = nullptr;
};

// Opens the editor on a table after the rights check (right 2, an
// administrator, or the administrator password); false when refused.
bool EditPrintMenus(const QString &table, QWidget *parent = nullptr);
