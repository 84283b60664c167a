/*
 * Provides the record browser dialog that SetBrowseWindow installs for the data layer. It shows
 * the rows of a BrowseView, and on accept moves those rows to the chosen row number. When
 * view.rows is a DbTable, an editable grid frame appears, with an index choice and a search field
 * that limits the table to a key range. Any other row source gets a read-only grid whose columns
 * come from its field definitions. The dialog registers under a table-based handler name that the
 * grid frame also gets as its count receiver, so RECCOUNT commands update the count label.
 */
#include "ui/Zeb_BrowserForm.h"

#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTableDef.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString handlerNameOf(const QString &tableName)
{
    // Spaces are removed, so table "My Table" answers as BROWSER_MyTable.
    return QStringLiteral("BROWSER_") + QString(tableName).remove(QLatin1Char(' '));
}

// The first field of the named index, empty when the table has no such index.
QString LeadingField(const DbTable &table, const QString &indexName)
{
    for (const DbIndexDef &index : table.tableDef().indexes()) {
        // Index names compare without case. An index with that name but no fields is skipped.
        if (index.name.compare(indexName, Qt::CaseInsensitive) == 0 && !index.fields.isEmpty())
            return index.fields.first();
    }
    return QString();
}

} // namespace

TDBBrowserForm::TDBBrowserForm(BrowseView &view, QWidget *parent) : QDialog(parent), view_(view)
{
    setObjectName(QStringLiteral("BROWSERFORM_") + view.tableName);
    setWindowTitle(view.caption.isEmpty() ? view.tableName : view.caption);
    resize(760, 480);
    RegisterHandler(handlerNameOf(view.tableName));
    auto *layout = new QVBoxLayout(this);

    // Null for any row source that is not a DbTable, which selects the read-only grid branch
    // below.
    auto *table = qobject_cast<DbTable *>(view.rows);
    auto *search = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(new QLabel(QStringLiteral("Suchindex"), search));
    IndexBox = new QComboBox(search);
    IndexBox->setObjectName(QStringLiteral("IndexBox"));
    searchLayout->addWidget(IndexBox, 1);
    searchLayout->addWidget(new QLabel(QStringLiteral("Suchfilter"), search));
    SearchEdit = new QLineEdit(search);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setMaxLength(15);
    // The filter lets Up and Down in the search field move the grid row while typing continues.
    SearchEdit->installEventFilter(this);
    searchLayout->addWidget(SearchEdit, 2);
    ResetButton = new QPushButton(QStringLiteral("&Reset"), search);
    searchLayout->addWidget(ResetButton);
    layout->addWidget(search);
    // A range needs the table itself: the rows of a statement are searched
    // through their statement.
    search->setVisible(table && (view.flags & BROWSE_SEARCH_PANEL));

    if (table) {
        Frame = new TXDGridEditFrame(this);
        Frame->SetCountReceiver(handlerNameOf(view.tableName));
        layout->addWidget(Frame, 1);
        Frame->InitFrame(table);
        // A double click takes the row; editing stays with F2.
        Frame->XDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        connect(Frame->XDBGrid, &QAbstractItemView::doubleClicked, this, &TDBBrowserForm::accept);
        connect(Frame->XDBGrid, &TXDGridView::EnterPressed, this, &TDBBrowserForm::accept);
        const QStringList choices = BrowseIndexChoices(table->indexNames());
        IndexBox->addItems(choices);
        const int current = choices.indexOf(table->indexName());
        // When the table's active index is not among the choices, indexOf gives -1 and the box
        // shows the first choice.
        IndexBox->setCurrentIndex(std::max(0, current));
        // textActivated fires only for a user's choice, so filling the box above does not reset
        // the search.
        connect(IndexBox, &QComboBox::textActivated, this, &TDBBrowserForm::chooseIndex);
        connect(SearchEdit, &QLineEdit::textChanged, this, &TDBBrowserForm::Search);
        connect(ResetButton, &QPushButton::clicked, this, &TDBBrowserForm::ResetSearch);
        Frame->GotoRow(0);
    } else {
        QueryGrid = new TXDGridView(this);
        QueryGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        queryModel_ = new TXDGridModel(this);
        queryModel_->SetDataSet(view.rows, TGridMode::Query);
        QList<TXDGridColumn> columns;
        const QList<DbFieldDef> defs = view.rows ? view.rows->fieldDefs() : QList<DbFieldDef>();
        for (int i = 0; i < defs.size(); ++i) {
            TXDGridColumn column;
            column.field = i;
            column.caption = defs[i].name;
            column.readOnly = true;
            // The width comes from the field size in characters, clamped to 4..30 (10 when
            // unsized), plus 12 pixels. A 50-character field with a 7-pixel average character gets
            // 30*7+12 = 222.
            column.width =
                QueryGrid->fontMetrics().averageCharWidth() * std::clamp(defs[i].size > 0 ? defs[i].size : 10, 4, 30) +
                12;
            columns << column;
        }
        queryModel_->SetColumns(columns);
        QueryGrid->setModel(queryModel_);
        for (int i = 0; i < columns.size(); ++i)
            QueryGrid->horizontalHeader()->resizeSection(i, columns[i].width);
        layout->addWidget(QueryGrid, 1);
        connect(QueryGrid, &QAbstractItemView::doubleClicked, this, &TDBBrowserForm::accept);
        connect(QueryGrid, &TXDGridView::EnterPressed, this, &TDBBrowserForm::accept);
        if (queryModel_->rowCount() > 0)
            QueryGrid->setCurrentIndex(queryModel_->index(0, 0));
    }

    auto *buttons = new QHBoxLayout;
    CountLabel = new QLabel(this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    buttons->addWidget(CountLabel, 1);
    AcceptButton = new QPushButton(QStringLiteral("&Accept"), this);
    AcceptButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(AcceptButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(AcceptButton, &QPushButton::clicked, this, &TDBBrowserForm::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TDBBrowserForm::reject);
    // The first count comes from the model; later RECCOUNT commands replace it.
    CountLabel->setText(QStringLiteral("[ %1 ]").arg(ShownRows()));
}

TDBBrowserForm::~TDBBrowserForm() = default;

bool TDBBrowserForm::Execute(const QString &command, const QString &parameters, QString &)
{
    // The command is matched trimmed and without case. The parameter text is shown trimmed as it
    // came, not checked as a number.
    if (command.trimmed().compare(QStringLiteral("RECCOUNT"), Qt::CaseInsensitive) != 0)
        return false;
    if (CountLabel)
        CountLabel->setText(QStringLiteral("[ %1 ]").arg(parameters.trimmed()));
    return true;
}

qint64 TDBBrowserForm::ShownRows() const
{
    return Frame ? Frame->GridModel()->rowCount() : queryModel_->rowCount();
}

// Double click, Enter and the Accept button all end here. The dialog stays open when no row is
// current, when there are no rows, or when moveToRowNumber fails. Only a successful move closes it
// as Accepted, leaving view_.rows on the chosen row for the caller.
void TDBBrowserForm::accept()
{
    const int row = Frame ? Frame->CurrentRow() : QueryGrid->currentIndex().row();
    if (row < 0 || !view_.rows || !view_.rows->moveToRowNumber(row))
        return;
    QDialog::accept();
}

// Applies only with a table frame. It first switches the table to the index shown in the box if
// that differs. It then sets a range on that index's leading field, from the typed text to
// SearchRangeEnd of it. Empty text or an index without a known leading field cancels the range
// instead. Each change refreshes the grid and returns to row 0.
void TDBBrowserForm::Search(const QString &typed)
{
    auto *table = Frame ? Frame->Table() : nullptr;
    if (!table)
        return;
    const QString indexName = IndexBox->currentText();
    if (!indexName.isEmpty() && table->indexName().compare(indexName, Qt::CaseInsensitive) != 0)
        table->setIndexName(indexName);
    const QString field = LeadingField(*table, table->indexName());
    const DbField *def = field.isEmpty() ? nullptr : table->findField(field);
    if (typed.isEmpty() || !def)
        table->cancelRange();
    else
        table->setRange({typed}, {SearchRangeEnd(typed, def->def())});
    Frame->Refresh();
    Frame->GotoRow(0);
}

void TDBBrowserForm::ResetSearch()
{
    if (Frame && Frame->Table()) {
        Frame->Table()->cancelRange();
        Frame->Refresh();
        Frame->GotoRow(0);
    }
    // The blocker stops clear() from emitting textChanged into Search, which would cancel the
    // range and refresh a second time.
    const QSignalBlocker quiet(SearchEdit);
    SearchEdit->clear();
    SearchEdit->setFocus();
}

// Resetting after the switch leaves the new index with no range and an empty search field.
void TDBBrowserForm::chooseIndex(const QString &name)
{
    if (Frame && Frame->Table())
        Frame->Table()->setIndexName(name);
    ResetSearch();
}

// The target is clamped to the first and last row, so Up on row 0 stays on 0. With no rows the
// target is 0: the frame is still sent GotoRow(0), while the read-only grid is left alone.
void TDBBrowserForm::moveRow(int step)
{
    QAbstractItemView *grid = Frame ? static_cast<QAbstractItemView *>(Frame->XDBGrid) : QueryGrid;
    const int rows = grid->model()->rowCount();
    const int row = std::clamp(grid->currentIndex().row() + step, 0, std::max(0, rows - 1));
    if (Frame)
        Frame->GotoRow(row);
    else if (rows > 0)
        QueryGrid->setCurrentIndex(queryModel_->index(row, 0));
}

bool TDBBrowserForm::eventFilter(QObject *watched, QEvent *event)
{
    // Consumes only Up and Down in the search field; every other key reaches the line edit.
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            moveRow(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InstallBrowseWindow()
{
    // Each browse request opens a modal dialog over the active window and reports whether a row
    // was accepted. The dialog lives only as long as the lambda call.
    SetBrowseWindow([](BrowseView &view) {
        TDBBrowserForm form(view, QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    });
}
