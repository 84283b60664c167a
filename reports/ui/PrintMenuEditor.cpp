/*
 * Builds and drives the modal print-menu editor: a table list, one tab each for the print forms
 * and reports of the chosen table, and a property panel for the job chosen on the current tab. The
 * jobs live in a TPopUpItems loaded per table. showJob copies one job into the widgets and records
 * which list and row it came from (shownReports, shownIndex). jobFromFields reads the widgets back
 * for ApplyJob, which checks the caption, stores the job and writes the whole section. Every
 * change of table, tab or row first goes through leaveJob, so unapplied edits are applied,
 * dropped, or keep the user where they are. The filling flag is raised while the code itself
 * changes widgets, so those changes neither count as edits nor re-enter the selection handlers.
 */
#include "reports/ui/PrintMenuEditor.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DB_DataModul.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TPrintMenuEditor::TPrintMenuEditor(const QStringList &tables, const QString &table, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintMenuEditor"));
    setWindowTitle(QStringLiteral("Druckmenüs bearbeiten"));
    // locked holds StationListed's answer for the REPORTS setting DisablePrintMenuEdit. While it
    // is true, the tabs, the property panel and the apply button are disabled, ApplyJob, AddJob
    // and DeleteJob refuse, and leaveJob never asks.
    locked = StationListed(ReadSecret(QStringLiteral("REPORTS"), QStringLiteral("DisablePrintMenuEdit")));

    tableList = new QListWidget(this);
    tableList->addItems(tables);
    tableList->setMaximumWidth(180);

    tabs = new QTabWidget(this);
    // Builds one tab page: a job list with its own Anlegen and Löschen buttons. The buttons of
    // both pages call the same slots, which act on whichever tab is current through onReports().
    const auto makeList = [this](int tag) {
        auto *page = new QWidget(tabs);
        auto *list = new QListWidget(page);
        list->setProperty("tag", tag);
        // Administrators order the jobs by dragging them.
        if (IsAdmin())
            list->setDragDropMode(QAbstractItemView::InternalMove);
        auto *add = new QPushButton(QStringLiteral("Anlegen"), page);
        auto *remove = new QPushButton(QStringLiteral("Löschen"), page);
        connect(add, &QPushButton::clicked, this, &TPrintMenuEditor::AddJob);
        connect(remove, &QPushButton::clicked, this, &TPrintMenuEditor::DeleteJob);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(add);
        buttons->addWidget(remove);
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(list, 1);
        layout->addLayout(buttons);
        return std::pair{page, list};
    };
    auto [formPage, forms] = makeList(100);
    auto [reportPage, reports] = makeList(101);
    formList = forms;
    reportList = reports;
    tabs->addTab(formPage, QStringLiteral("Druckformate"));
    tabs->addTab(reportPage, QStringLiteral("Reports"));

    caption = new QLineEdit(this);
    file = new QLineEdit(this);
    auto *loadButton = new QPushButton(QStringLiteral("Laden"), this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(file, 1);
    fileRow->addWidget(loadButton);
    help = new QPlainTextEdit(this);
    printerDialog = new QCheckBox(QStringLiteral("Druckerauswahl"), this);
    printer = new QComboBox(this);
    printer->setEditable(true);
    // The first entry stands for the default printer: showJob selects it for an empty printer
    // field, and jobFromFields turns it back into an empty field.
    printer->addItem(kDefaultPrinterCaption);
    printer->addItems(QPrinterInfo::availablePrinterNames());
    copies = new QComboBox(this);
    // Copies are offered from 1 to 10; the box is not editable, so jobFromFields reads one of
    // these numbers.
    for (int i = 1; i <= 10; ++i)
        copies->addItem(QString::number(i));
    commands = new QPlainTextEdit(this);
    locks = new QLineEdit(this);
    lockAll = new QCheckBox(QStringLiteral("für alle sperren"), this);
    parameter = new QLineEdit(this);
    auto *properties = new QWidget(this);
    properties->setObjectName(QStringLiteral("Properties"));
    auto *form = new QFormLayout(properties);
    form->addRow(QStringLiteral("Bezeichnung"), caption);
    form->addRow(QStringLiteral("Formulardatei:"), fileRow);
    form->addRow(QStringLiteral("Hilfetext"), help);
    form->addRow(QString(), printerDialog);
    form->addRow(QStringLiteral("Drucker"), printer);
    form->addRow(QStringLiteral("Kopien"), copies);
    form->addRow(QStringLiteral("Kommando vor dem Drucken"), commands);
    form->addRow(QStringLiteral("Druckauftrag sperren für Station/Benutzer"), locks);
    form->addRow(QString(), lockAll);
    form->addRow(QStringLiteral("Parameter"), parameter);

    applyButton = new QPushButton(QStringLiteral("Übernehmen"), this);
    auto *discardButton = new QPushButton(QStringLiteral("Verwerfen"), this);
    auto *editButton = new QPushButton(QStringLiteral("Bearbeiten"), this);
    auto *closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(applyButton);
    buttons->addWidget(discardButton);
    buttons->addWidget(editButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto *middle = new QHBoxLayout;
    middle->addWidget(tableList);
    middle->addWidget(tabs, 1);
    middle->addWidget(properties, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(980, 520);

    for (QWidget *widget : {static_cast<QWidget *>(tabs), properties, static_cast<QWidget *>(applyButton)})
        widget->setEnabled(!locked);

    connect(applyButton, &QPushButton::clicked, this, &TPrintMenuEditor::ApplyJob);
    connect(discardButton, &QPushButton::clicked, this, &TPrintMenuEditor::DiscardJob);
    connect(closeButton, &QPushButton::clicked, this, &TPrintMenuEditor::reject);
    // Sends an edit command for the table: ReportEdit with the caption for a report job, Fr3Edit
    // with the report file for a print form. It reads the stored job, not the unapplied fields.
    connect(editButton, &QPushButton::clicked, this, [this] {
        const int index = currentIndex();
        if (index < 0)
            return;
        const TPrintJob &job = items->Jobs(onReports()).at(index);
        if (job.isReport)
            SendCommand(tableName, QStringLiteral("ReportEdit"), job.caption);
        else
            SendCommand(tableName, QStringLiteral("Fr3Edit"), job.reportFile);
    });
    connect(loadButton, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Formulardatei"), QString(),
                                                            QStringLiteral("Formulare (*.FR3 *.fr3)"));
        // Only the base name of the chosen file is kept, with the extension set to .FR3; for
        // example, forms/rechnung.fr3 becomes rechnung.FR3 and the folder is dropped.
        if (!chosen.isEmpty())
            file->setText(QFileInfo(chosen).completeBaseName() + QStringLiteral(".FR3"));
    });
    connect(file, &QLineEdit::editingFinished, this, [this] {
        // A name typed without an extension gets .FR3, so Rechnung becomes Rechnung.FR3. A name
        // with any extension stays as it is.
        if (!file->text().trimmed().isEmpty() && QFileInfo(file->text().trimmed()).suffix().isEmpty())
            file->setText(file->text().trimmed() + QStringLiteral(".FR3"));
    });
    // The box rewrites the locks text instead of keeping a flag of its own. The list has its
    // blanks removed and is passed through RemoveWord for 0, a trailing comma is cut, and 0 is put
    // first when the box is on, so 3,7 becomes 0,3,7. The guard keeps showJob's setChecked from
    // rewriting text it has just shown.
    connect(lockAll, &QCheckBox::toggled, this, [this](bool on) {
        if (filling)
            return;
        QString list =
            RemoveWord(QStringLiteral("0"), RemoveChars(locks->text(), QStringLiteral(" ")), QStringLiteral(","));
        if (list.endsWith(QLatin1Char(',')))
            list.chop(1);
        locks->setText(on ? (list.isEmpty() ? QStringLiteral("0") : QStringLiteral("0,") + list) : list);
    });
    // Only user edits count; while showJob fills the fields, the filling guard in setModified
    // ignores these signals.
    for (QLineEdit *edit : {caption, file, locks, parameter})
        connect(edit, &QLineEdit::textEdited, this, [this] { setModified(true); });
    for (QPlainTextEdit *edit : {help, commands})
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { setModified(true); });
    // textChanged is used here instead of textEdited, so the rewrite made by the lock-all box also
    // marks the job changed.
    connect(locks, &QLineEdit::textChanged, this, [this] { setModified(true); });
    connect(printerDialog, &QCheckBox::toggled, this, [this] { setModified(true); });
    connect(printer, &QComboBox::currentTextChanged, this, [this] { setModified(true); });
    connect(copies, &QComboBox::currentTextChanged, this, [this] { setModified(true); });
    for (QListWidget *list : {formList, reportList}) {
        // A row change first asks leaveJob. On refusal the old row is selected again with the
        // list's signals blocked, so this handler does not run for the restore. shownReports and
        // shownIndex are used because the list already reports the new row.
        connect(list, &QListWidget::currentRowChanged, this, [this] {
            if (filling)
                return;
            if (!leaveJob()) {
                const QSignalBlocker block(JobList(shownReports));
                JobList(shownReports)->setCurrentRow(shownIndex);
                return;
            }
            showJob();
        });
        // Dragging a job to a new place writes the new order at once through moved.
        connect(list->model(), &QAbstractItemModel::rowsMoved, this, [this, list] { moved(list == reportList); });
    }
    // A tab switch shows the other tab's current job only after leaveJob lets the shown job go.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (!filling && leaveJob())
            showJob();
    });
    // A table switch reloads the menu section from the file, so it too waits for leaveJob.
    connect(tableList, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (!filling && leaveJob())
            loadTable(name);
    });

    const QList<QListWidgetItem *> found = tableList->findItems(table, Qt::MatchFixedString);
    // Selecting the start table under filling keeps the handler above from loading it. loadTable
    // then runs directly, which also loads a table that is missing from the list.
    filling = true;
    if (!found.isEmpty())
        tableList->setCurrentItem(found.first());
    filling = false;
    loadTable(table);
}

TPrintMenuEditor::~TPrintMenuEditor() = default;

// Replaces the menu object with one read from the print-menu file (an empty file name takes the
// configured one). Each list's first job is then selected, and the current tab's job is shown.
void TPrintMenuEditor::loadTable(const QString &table)
{
    tableName = table;
    items = std::make_unique<TPopUpItems>(QString(), table, true);
    fillLists();
    showJob();
}

void TPrintMenuEditor::fillLists()
{
    // Refills both lists in menu order and selects row 0, or no row when a list is empty. This
    // runs under filling so the row handler calls neither leaveJob nor showJob; callers show the
    // job themselves.
    filling = true;
    for (bool reports : {false, true}) {
        QListWidget *list = JobList(reports);
        list->clear();
        for (const TPrintJob &job : items->Jobs(reports))
            list->addItem(job.caption);
        list->setCurrentRow(list->count() > 0 ? 0 : -1);
    }
    filling = false;
}

bool TPrintMenuEditor::onReports() const
{
    return tabs->currentIndex() == 1;
}

int TPrintMenuEditor::currentIndex() const
{
    return JobList(onReports())->currentRow();
}

void TPrintMenuEditor::showJob()
{
    // Copies the job at the current row of the current tab into the widgets and records its list
    // and row for ApplyJob and the row handler. With no row (-1), a default job is shown: empty
    // fields, one copy, no print dialog. Help text and commands are split at "^" into one line
    // each. The modified flag is cleared only after filling ends, because setModified ignores
    // calls during filling.
    filling = true;
    shownReports = onReports();
    shownIndex = currentIndex();
    const QList<TPrintJob> &jobs = items->Jobs(shownReports);
    const TPrintJob job = shownIndex >= 0 && shownIndex < jobs.size() ? jobs.at(shownIndex) : TPrintJob();
    caption->setText(job.caption);
    file->setText(job.reportFile);
    help->setPlainText(SplitCaretList(job.helpText).join(QLatin1Char('\n')));
    printerDialog->setChecked(job.printerDialog);
    printer->setCurrentText(job.printer.isEmpty() ? kDefaultPrinterCaption : job.printer);
    copies->setCurrentText(QString::number(job.copies));
    commands->setPlainText(SplitCaretList(job.commands).join(QLatin1Char('\n')));
    locks->setText(job.locks);
    lockAll->setChecked(
        IsIncluded(QStringLiteral("0"), RemoveChars(job.locks, QStringLiteral(" ")), QStringLiteral(","), true));
    parameter->setText(job.parameter);
    filling = false;
    setModified(false);
}

TPrintJob TPrintMenuEditor::jobFromFields() const
{
    // Reads the widgets into a job of the list the shown job came from. An empty file field gets a
    // name from table and caption: table KUNDEN with caption Rechnung gives KUNDEN_Rechnung.FR3.
    TPrintJob job;
    job.caption = caption->text().trimmed();
    job.reportFile = file->text().trimmed();
    if (job.reportFile.isEmpty())
        job.reportFile = tableName + QLatin1Char('_') + job.caption + QStringLiteral(".FR3");
    // Lines are trimmed, blank lines dropped, and the rest joined with JoinCaretList, which quotes
    // items holding blanks or quotes.
    const auto lines = [](const QPlainTextEdit *edit) {
        QStringList out;
        for (const QString &line : edit->toPlainText().split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                out << line.trimmed();
        }
        return JoinCaretList(out);
    };
    job.helpText = lines(help);
    job.printerDialog = printerDialog->isChecked();
    job.printer = printer->currentText() == kDefaultPrinterCaption ? QString() : printer->currentText().trimmed();
    job.copies = copies->currentText().toInt();
    job.commands = lines(commands);
    job.locks = locks->text().trimmed();
    job.parameter = parameter->text().trimmed();
    job.isReport = shownReports;
    return job;
}

void TPrintMenuEditor::setModified(bool on)
{
    // Ignored while filling, so writes made by showJob never mark the job changed.
    if (filling)
        return;
    modified = on;
    applyButton->setEnabled(!locked);
}

bool TPrintMenuEditor::leaveJob()
{
    // Returns true when the shown job may be left: nothing changed, editing is locked, the user
    // answered Yes and applying succeeded, or the user answered No, which drops the edits by
    // clearing the flag. Cancel, or a failed apply, returns false.
    if (!modified || locked)
        return true;
    switch (AskYesNoCancel(2103, caption->text(), this)) {
    case MsgButton::Yes:
        return ApplyJob();
    case MsgButton::No:
        modified = false;
        return true;
    default:
        return false;
    }
}

bool TPrintMenuEditor::ApplyJob()
{
    if (locked)
        return false;
    const TPrintJob job = jobFromFields();
    // The caption is checked against the other jobs of its list before anything is stored. For
    // error 2902 (caption taken) the caption goes into the message, and focus returns to the
    // caption field.
    const int error = items->CheckCaption(shownReports, shownIndex, job.caption);
    if (error != 0) {
        ShowError(error, error == 2902 ? job.caption : QString(), caption);
        caption->setFocus();
        return false;
    }
    items->SetJob(shownIndex, job);
    if (!items->Save()) {
        ShowError(0, items->FileName());
        return false;
    }
    // A new job (shownIndex -1) was appended by SetJob, so it is the last of its list; the fourth
    // of four jobs gets index 3.
    const int index = shownIndex < 0 ? items->Jobs(shownReports).size() - 1 : shownIndex;
    fillLists();
    // fillLists left row 0 selected. The tab and row are set back under filling so no leaveJob
    // question comes, then showJob reloads the fields from the stored job.
    filling = true;
    tabs->setCurrentIndex(shownReports ? 1 : 0);
    JobList(shownReports)->setCurrentRow(index);
    filling = false;
    showJob();
    return true;
}

bool TPrintMenuEditor::AddJob()
{
    // The new job is stored in memory at once with a numbered placeholder caption; the third
    // report becomes <Report_3>. Selecting it runs the row handler, which shows it. Marking it
    // changed makes leaving it ask question 2103.
    if (locked || !leaveJob())
        return false;
    const bool reports = onReports();
    TPrintJob job;
    const int position = items->Jobs(reports).size() + 1;
    job.caption = (reports ? QStringLiteral("<Report_%1>") : QStringLiteral("<DruckAuftrag_%1>")).arg(position);
    job.printerDialog = true;
    job.isReport = reports;
    items->SetJob(-1, job);
    JobList(reports)->addItem(job.caption);
    JobList(reports)->setCurrentRow(JobList(reports)->count() - 1);
    file->clear();
    setModified(true);
    return true;
}

bool TPrintMenuEditor::DeleteJob()
{
    // Deleting does not go through leaveJob. The deletion is written at once, then the lists are
    // refilled with row 0 selected.
    const int index = currentIndex();
    if (locked || index < 0)
        return false;
    if (!items->DeleteAndSave(onReports(), index))
        return false;
    fillLists();
    showJob();
    return true;
}

void TPrintMenuEditor::DiscardJob()
{
    // Drops all unapplied changes, including jobs added but never applied, by reading the section
    // again from the file.
    items->Load();
    fillLists();
    showJob();
}

void TPrintMenuEditor::moved(bool reports)
{
    // The list's new order becomes the menu order and is written at once.
    QList<TPrintJob> ordered;
    QListWidget *list = JobList(reports);
    for (int row = 0; row < list->count(); ++row) {
        // Jobs are matched back by caption, which CheckCaption keeps unique within a list. The new
        // order is taken and saved only when every row found its job; otherwise the menu stays
        // unchanged.
        const int index = items->IndexOf(reports, list->item(row)->text());
        if (index >= 0)
            ordered << items->Jobs(reports).at(index);
    }
    if (ordered.size() == items->Jobs(reports).size()) {
        items->Jobs(reports) = ordered;
        items->Save();
    }
}

void TPrintMenuEditor::reject()
{
    // Closing by button or Escape also passes through leaveJob, so Cancel keeps the dialog open.
    if (leaveJob())
        QDialog::reject();
}

bool EditPrintMenus(const QString &table, QWidget *parent)
{
    // Returns false only when the rights check fails; otherwise it returns true after the modal
    // dialog closes, whatever was done there. Tables come from the database, or, when it gives
    // none, from the section names of the print-menu file.
    if (!CheckFunctionAccess(FUNCTION_PRINTMENUS, false))
        return false;
    QStringList tables;
    if (TDBM *database = DBM())
        tables = database->ListTables(true, 1, false);
    if (tables.isEmpty())
        tables = tZeb_IniFile(PrintMenuFileName(), false, true, false).ReadSections();
    TPrintMenuEditor editor(tables, table, parent);
    editor.exec();
    return true;
}
