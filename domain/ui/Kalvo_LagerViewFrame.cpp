/*
 * A read-only article panel built as a form of labels keyed by field name, each filled from the
 * current record of a data source. SetDataSource subscribes to the source's data changes so that
 * every change calls ShowRecord, which refills all labels, or blanks them when the data set is
 * missing, closed or empty. The derived frame adds a description box, refilled through its
 * ShowRecord override. It can also open a cursor of its own on an article table and move that
 * cursor itself through ShowArticle.
 */
#include "domain/ui/Kalvo_LagerViewFrame.h"

#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbTable.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>

TKalvo_LagerViewBaseFrame::TKalvo_LagerViewBaseFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LagerViewFrame"));
    form_ = new QFormLayout(this);
    form_->setContentsMargins(4, 4, 4, 4);
    addLine(QStringLiteral("Artikelnummer"), QStringLiteral("Artikelnummer"));
    addLine(QStringLiteral("Bezeichnung_D"), QStringLiteral("Bezeichnung"));
    addLine(QStringLiteral("Einheit"), QStringLiteral("Einheit"));
    addLine(QStringLiteral("BestandMengeGesamt"), QStringLiteral("Bestand"));
    addLine(QStringLiteral("Bestandeinheit"), QStringLiteral("Bestandeinheit"));
    addLine(QStringLiteral("ListenpreisMitMwst"), QStringLiteral("Listenpreis inkl. MwSt."));
    addLine(QStringLiteral("EinkaufspreisOhne"), QStringLiteral("Einkaufspreis netto"));
    addLine(QStringLiteral("Lieferant"), QStringLiteral("Lieferant"));
}

TKalvo_LagerViewBaseFrame::~TKalvo_LagerViewBaseFrame() = default;

void TKalvo_LagerViewBaseFrame::addLine(const QString &field, const QString &caption)
{
    auto *label = new QLabel(this);
    // The object name is "View_" plus the field, so each label can be found by the field it shows.
    label->setObjectName(QStringLiteral("View_") + field);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form_->addRow(caption, label);
    // ShowRecord walks this hash; the field name is both the key and the name it looks up in the
    // data set.
    labels_.insert(field, label);
}

void TKalvo_LagerViewBaseFrame::SetDataSource(TZebDataSource *source)
{
    source_ = source;
    // The hook of a former source is reset before a new one is taken, and it stays empty when the
    // source is null.
    dataHook_.reset();
    if (source)
        dataHook_ = source->OnDataChange.subscribe([this](TZebDataSource &) { ShowRecord(); });
    // Shows the record at once, rather than waiting for the source's next data change.
    ShowRecord();
}

DbDataSet *TKalvo_LagerViewBaseFrame::dataSet() const
{
    DbDataSet *set = source_ ? source_->DataSet() : nullptr;
    // A closed or empty set counts as none, so ShowRecord blanks the labels instead of reading
    // fields of a missing record.
    return set && set->isOpen() && !set->isEmpty() ? set : nullptr;
}

void TKalvo_LagerViewBaseFrame::ShowRecord()
{
    DbDataSet *set = dataSet();
    for (auto it = labels_.begin(); it != labels_.end(); ++it) {
        DbField *field = set ? set->findField(it.key()) : nullptr;
        // A field that the table lacks shows an empty label rather than stale text.
        it.value()->setText(field ? field->asString() : QString());
    }
}

QString TKalvo_LagerViewBaseFrame::ShownText(const QString &field) const
{
    QLabel *label = labels_.value(field);
    return label ? label->text() : QString();
}

TKalvo_LagerViewFrame::TKalvo_LagerViewFrame(QWidget *parent) : TKalvo_LagerViewBaseFrame(parent)
{
    TeeInfo = new QPlainTextEdit(this);
    TeeInfo->setObjectName(QStringLiteral("View_TeeInfo_D"));
    TeeInfo->setReadOnly(true);
    TeeInfo->setMaximumHeight(80);
    form_->addRow(QStringLiteral("Teeinfo"), TeeInfo);
}

TKalvo_LagerViewFrame::~TKalvo_LagerViewFrame()
{
    // Detaches from the source in the body, while TeeInfo and the table still exist.
    SetDataSource(nullptr);
}

bool TKalvo_LagerViewFrame::Open(DbDatabase *database, const QString &table)
{
    // Detaches first; if the open fails the view stays detached and blank.
    SetDataSource(nullptr);
    table_ = std::make_unique<DbTable>(database);
    table_->setTableName(table);
    if (!table_->open())
        return false;
    if (!ownSource_)
        ownSource_ = new TZebDataSource(this);
    ownSource_->SetDataSet(table_.get());
    SetDataSource(ownSource_);
    return true;
}

bool TKalvo_LagerViewFrame::ShowArticle(const QString &article)
{
    const bool found = table_ && table_->locate({QStringLiteral("Artikelnummer")}, {article}, true);
    if (!found) {
        // Clears every label and the description directly, since the cursor may still sit on an
        // earlier article.
        for (QLabel *label : std::as_const(labels_))
            label->clear();
        TeeInfo->clear();
        return false;
    }
    ShowRecord();
    return true;
}

void TKalvo_LagerViewFrame::ShowRecord()
{
    // The base fills the labels; the description is taken from the same current record, empty when
    // there is none.
    TKalvo_LagerViewBaseFrame::ShowRecord();
    DbDataSet *set = dataSet();
    DbField *field = set ? set->findField(QStringLiteral("TeeInfo_D")) : nullptr;
    TeeInfo->setPlainText(field ? field->asString() : QString());
}
