#include "domain/ui/Kalvo_LAAuftragPosFrame.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_LagerViewFrame.h"
#include "domain/ui/Kalvo_MaskControls.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_DB_MaskInputFormUnit.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_GridDelegate.h"
#include "ui/Zeb_GridModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

namespace {

int &lineFrames()
{
    static int count = 0;
    return count;
}

bool isField(const QString &name, const char *field)
{
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

// The line list's editors, each row on the colour of its line.
class LineColourDelegate : public TXDGridDelegate {
public:
    LineColourDelegate(const TKalvo_LAAuftragPosFrame *frame, QObject *parent) : TXDGridDelegate(parent), frame_(frame)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        TXDGridDelegate::initStyleOption(option, index);
        const QColor colour = frame_->RowColour(index.row());
        if (colour.isValid())
            option->backgroundBrush = colour;
    }

private:
    const TKalvo_LAAuftragPosFrame *frame_;
};

} // namespace

TKalvo_LAAuftragPosFrame::TKalvo_LAAuftragPosFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    setObjectName(QStringLiteral("ETMaterialFrame1"));
    InstanceCount(1);
    colours_ = LineColours::Read();
    // Until the clerk's own heights are kept, the line's fields get the room they need.
    KeepMaskFittedToPage(this, 70);
    // The focus coming in from outside (a click on a line or a field) activates the lines.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (now && isAncestorOf(now) && !(old && isAncestorOf(old)))
            ActivateFrame(QString());
    });
}

TKalvo_LAAuftragPosFrame::~TKalvo_LAAuftragPosFrame()
{
    InstanceCount(-1);
}

int TKalvo_LAAuftragPosFrame::InstanceCount(int delta)
{
    return lineFrames() += delta;
}

bool TKalvo_LAAuftragPosFrame::Open(TDBM1 &module)
{
    DbTable *lines = module.OpenCatalogueTable(QStringLiteral("VerkaufMaterial"));
    TZebDataSource *source = module.DataSourceOfObject(QStringLiteral("VerkaufMaterial"));
    if (!lines || !source || !module.OrderLines())
        return false;
    module_ = &module;
    buildMask(source);
    InitMaskFrame(source, nullptr, objectName());
    ApplyMaskCaptions(this, TableSettings());
    // The special-price box shows its colour from the field's settings.
    tZeb_IniFile *settings = TableSettings();
    const QString colour = settings ? settings->ReadString(QStringLiteral("FIELD-SonderPreis"),
                                                           QStringLiteral("COLOR-S"), QStringLiteral("clYellow"))
                                    : QStringLiteral("clYellow");
    specialColour_ = ToQColor(ColourFromText(colour, 0x00FFFF), palette());
    if (GridFrame())
        GridFrame()->XDBGrid->setItemDelegate(new LineColourDelegate(this, GridFrame()->XDBGrid));
    scrollHook_ = lines->events.afterScroll.subscribe([this](DbDataSet &) { ShowLineState(); });
    ShowLineState();
    return true;
}

void TKalvo_LAAuftragPosFrame::SetArticleView(TKalvo_LagerViewFrame *view)
{
    articleView_ = view;
    ShowLineState();
}

void TKalvo_LAAuftragPosFrame::buildMask(TZebDataSource *source)
{
    QWidget *page = AddMaskPage(QStringLiteral("Position"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    int row = 0;
    AddBoundEdit(grid, row, 0, source, QStringLiteral("Posnummer"), QStringLiteral("Pos."), 60);
    AddBoundEdit(grid, row, 2, source, QStringLiteral("Artikelnummer"), QStringLiteral("Artikel-Nr."));
    AddBoundEdit(grid, row++, 4, source, QStringLiteral("ArtikelNummer2"), QStringLiteral("Kd.-Art.-Nr."));
    // The name takes the room of two fields.
    grid->addWidget(AddBoundEdit(grid, row, 0, source, QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung")),
                    row, 1, 1, 3);
    AddBoundEdit(grid, row++, 4, source, QStringLiteral("Warengruppe"), QStringLiteral("Warengruppe"));
    AddBoundEdit(grid, row, 0, source, QStringLiteral("Menge"), QStringLiteral("Menge"), 80);
    AddBoundEdit(grid, row, 2, source, QStringLiteral("Einheit"), QStringLiteral("Einheit"));
    AddBoundEdit(grid, row++, 4, source, QStringLiteral("Gewicht"), QStringLiteral("Gewicht"));
    AddBoundEdit(grid, row, 0, source, QStringLiteral("Rueckstand"), QStringLiteral("Rückstand"), 80);
    AddBoundEdit(grid, row, 2, source, QStringLiteral("EinzelPreis"), QStringLiteral("Einzelpreis"));
    AddBoundEdit(grid, row++, 4, source, QStringLiteral("Rabatt"), QStringLiteral("Rabatt %"));
    AddBoundEdit(grid, row, 0, source, QStringLiteral("Steuersatz"), QStringLiteral("MwSt. %"), 80);
    AddBoundEdit(grid, row, 2, source, QStringLiteral("Gesamtpreis"), QStringLiteral("Gesamtpreis"));
    AddBoundEdit(grid, row++, 4, source, QStringLiteral("Berechnen"), QStringLiteral("Berechnen"), 40);
    AddBoundCheck(grid, row, 0, source, QStringLiteral("GewichtSperren"), QStringLiteral("Gewicht sperren"));
    SonderpreisBox = AddBoundCheck(grid, row, 2, source, QStringLiteral("Sonderpreis"), QStringLiteral("Sonderpreis"));
    AddBoundCheck(grid, row++, 4, source, QStringLiteral("Staffelpreis"), QStringLiteral("Staffelpreis"));
    AddBoundCheck(grid, row, 0, source, QStringLiteral("OriginalWare"), QStringLiteral("Originalware"));
    AddBoundEdit(grid, row, 2, source, QStringLiteral("Buchung"), QStringLiteral("Buchung"), 40);
    AbholerLabel = new QLabel(QStringLiteral("Abholer"), page);
    AbholerLabel->setObjectName(QStringLiteral("AbholerLabel"));
    AbholerLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    AbholerLabel->hide();
    grid->addWidget(AbholerLabel, row++, 5);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

QString TKalvo_LAAuftragPosFrame::LineColourOf(bool sonderpreis, const QString &artikelnummer) const
{
    return LineColour(colours_, sonderpreis, artikelnummer);
}

QColor TKalvo_LAAuftragPosFrame::RowColour(int row) const
{
    TXDGridEditFrame *grid = GridFrame();
    DbDataSet *lines = DataTable();
    const DbField *special = lines ? lines->findField(QStringLiteral("Sonderpreis")) : nullptr;
    const DbField *article = lines ? lines->findField(QStringLiteral("Artikelnummer")) : nullptr;
    if (!grid || !grid->GridModel() || !special || !article)
        return {};
    const QVariantList values = grid->GridModel()->RowValues(row);
    if (values.size() <= std::max(special->index(), article->index()))
        return {};
    const QString colour =
        LineColourOf(values[special->index()].toBool(), values[article->index()].toString().trimmed());
    return colour.isEmpty() ? QColor() : ToQColor(ColourFromText(colour, 0), palette());
}

void TKalvo_LAAuftragPosFrame::ShowLineState()
{
    DbDataSet *line = DataTable();
    const bool hasLine = line && line->isOpen() && !line->isEmpty();
    const QString article = hasLine ? GetFieldText(line, QStringLiteral("Artikelnummer")).trimmed() : QString();
    const bool special = hasLine && GetFieldBool(line, QStringLiteral("Sonderpreis"));
    if (auto *weight = findChild<QWidget *>(QStringLiteral("DBEdit_Gewicht")))
        weight->setEnabled(!(hasLine && GetFieldBool(line, QStringLiteral("GewichtSperren"))));
    if (SonderpreisBox) {
        SonderpreisBox->setAutoFillBackground(special);
        QPalette colours = SonderpreisBox->palette();
        colours.setColor(QPalette::Window, special ? specialColour_ : palette().color(QPalette::Window));
        SonderpreisBox->setPalette(colours);
    }
    if (AbholerLabel) {
        const QString colour = hasLine ? LineColourOf(false, article) : QString();
        AbholerLabel->setVisible(!colour.isEmpty());
    }
    if (articleView_)
        articleView_->ShowArticle(article);
}

void TKalvo_LAAuftragPosFrame::OnBrowse(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBrowse(table);
    ShowLineState();
}

void TKalvo_LAAuftragPosFrame::OnBeginEdit(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBeginEdit(table);
    ShowLineState();
}

void TKalvo_LAAuftragPosFrame::ActivateFrame(const QString &handler)
{
    TZeb_DB_MaskInputFrame::ActivateFrame(handler);
    const QString order = OwnerHandler();
    if (order.isEmpty() || order.compare(HandlerName(), Qt::CaseInsensitive) == 0)
        return;
    // A new order is stored before its first line needs its number.
    SendCommand(order, QStringLiteral("EDITPOST"), QString());
    SendCommand(order, QStringLiteral("ACTIVEHANDLER"), HandlerName());
    SendCommand(order, QStringLiteral("SELECT_TS_C"), LagerFileName());
}

void TKalvo_LAAuftragPosFrame::ApplyFieldChange(QWidget *control, int key)
{
    DbDataSet *line = DataTable();
    if (!line || !line->isEditing() || GetControlDataSet(control) != line || !module_ || !module_->OrderLines()) {
        TZeb_DB_MaskInputFrame::ApplyFieldChange(control, key);
        return;
    }
    WriteControlToField(control);
    const QString field = GetControlFieldName(control);
    const bool created = isField(field, "Artikelnummer") && chooseArticle(*line, GetFieldText(line, field).trimmed());
    module_->OrderLines()->PriceLine(*line);
    // The controls first show what the rules wrote, so the base writes back no stale text.
    ShowFields();
    TZeb_DB_MaskInputFrame::ApplyFieldChange(control, key);
    // A line on an article just created is stored, which books its goods.
    if (created && line->isEditing())
        PostDataSet(line, false, nullptr, false);
    ShowFields();
    ShowLineState();
}

bool TKalvo_LAAuftragPosFrame::chooseArticle(DbDataSet &line, const QString &articleNumber)
{
    if (articleNumber.isEmpty() || !module_)
        return false;
    QStringList information;
    if (module_->OrderLines()->ChooseArticle(line, articleNumber, &information)) {
        for (const QString &text : std::as_const(information))
            ShowInfo(0, text);
        return false;
    }
    if (!ETVerkauf() || !ETVerkauf()->Settings().AutoUpdateLager)
        return false;
    // An article the table lacks: the article mask opens (after question
    // 10150) on a new article of the typed number; once it is stored the
    // line takes it.
    TZebDataSource *articles = module_->DataSourceOfObject(QStringLiteral("Lager"));
    const TMaskFrameFactory articleMask = [](QWidget *parent) -> TZeb_DB_MaskInputFrame * {
        return new TKalvo_LALagerFrame(parent);
    };
    if (!articles || !ShowMaskWindow(articleMask, QStringLiteral(",Artikelnummer"), 10150, MASKWINDOW_LINKNEW,
                                     MASKWINDOW_MODAL, &line, articles))
        return false;
    if (!module_->OrderLines()->ChooseArticle(line, articleNumber, &information))
        return false;
    for (const QString &text : std::as_const(information))
        ShowInfo(0, text);
    return true;
}

void TKalvo_LAAuftragPosFrame::BeforePostRecord(DbDataSet *table)
{
    // A copy kept for working offline is stored later; the clerk is told
    // before anything else happens.
    if (table == DataTable() && qobject_cast<DbCachedDataSet *>(table))
        ShowWarning(20102, GetFieldText(table, QStringLiteral("AuftragNummer")));
    TZeb_DB_MaskInputFrame::BeforePostRecord(table);
}
