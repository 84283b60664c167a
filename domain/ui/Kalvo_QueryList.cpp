/*
 * Shows the rows of one DbQuery, owned by the widget, in a read-only table through a TXDGridModel.
 * SetStatement, Clear and the destructor each detach the model before the query is reset, so the
 * model never holds a freed query. shownFields_ keeps the field names in column order, which lets
 * CellText turn a field name into a column.
 */
#include "domain/ui/Kalvo_QueryList.h"

#include "data/engine/Zeb_DbQuery.h"
#include "ui/Zeb_GridModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

TKalvo_QueryList::TKalvo_QueryList(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    View = new QTableView(this);
    View->setObjectName(QStringLiteral("View"));
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->verticalHeader()->setDefaultSectionSize(View->fontMetrics().height() + 6);
    View->verticalHeader()->hide();
    Model = new TXDGridModel(this);
    View->setModel(Model);
    layout->addWidget(View);
}

TKalvo_QueryList::~TKalvo_QueryList()
{
    // query_ is destroyed before the base QWidget deletes the child model, so the model is
    // detached here first.
    Model->SetDataSet(nullptr, TGridMode::Query);
}

bool TKalvo_QueryList::SetStatement(DbDatabase *database, const QString &sql, const QVariantList &params,
                                    const QStringList &fields, const QStringList &captions)
{
    // Whatever the outcome, the old query is gone first, so on failure the list stays empty.
    Model->SetDataSet(nullptr, TGridMode::Query);
    query_.reset();
    error_.clear();
    if (!database)
        return false;
    auto query = std::make_unique<DbQuery>(database);
    query->setSql(sql);
    query->setParams(params);
    if (!query->open()) {
        error_ = query->lastError().text();
        View->setToolTip(error_);
        return false;
    }
    View->setToolTip(QString());
    QList<TXDGridColumn> columns;
    const QList<DbFieldDef> defs = query->fieldDefs();
    shownFields_.clear();
    auto addColumn = [&](int index) {
        TXDGridColumn column;
        column.field = index;
        // Captions are taken by position among the shown columns, not by field index. For example,
        // with fields {"B","A"} and captions {"Beta"}, B gets "Beta" and A keeps its field name.
        column.caption = captions.value(int(columns.size()), defs[index].name);
        shownFields_ << defs[index].name;
        column.readOnly = true;
        column.width = defs[index].type == DbFieldType::String ? 120 : 80;
        if (defs[index].type != DbFieldType::String && defs[index].type != DbFieldType::Memo)
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns << column;
    };
    if (fields.isEmpty()) {
        for (int i = 0; i < defs.size(); ++i)
            addColumn(i);
    } else {
        // Columns follow the order of `fields`, matched case-insensitively. A name without a
        // matching field is skipped, and a name listed twice gives two columns.
        for (const QString &name : fields) {
            for (int i = 0; i < defs.size(); ++i) {
                if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                    addColumn(i);
                    break;
                }
            }
        }
    }
    query_ = std::move(query);
    Model->SetDataSet(query_.get(), TGridMode::Query);
    Model->SetColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        View->setColumnWidth(i, columns[i].width);
    return true;
}

void TKalvo_QueryList::Clear()
{
    Model->SetDataSet(nullptr, TGridMode::Query);
    Model->SetColumns({});
    query_.reset();
}

qint64 TKalvo_QueryList::RowCount() const
{
    return Model->rowCount();
}

QString TKalvo_QueryList::CellText(int row, const QString &field) const
{
    for (int column = 0; column < shownFields_.size(); ++column) {
        if (shownFields_[column].compare(field, Qt::CaseInsensitive) == 0) {
            // The row is loaded before it is read. A field that is not shown yields an empty
            // string.
            Model->LoadRows(row, row);
            return Model->data(Model->index(row, column), Qt::DisplayRole).toString();
        }
    }
    return QString();
}
