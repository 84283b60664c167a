/*
 * Builds a report's list layout from grid columns. Cell formats come from [FASTREPORT] of the main
 * ini file, and a template may be loaded into the report first. The sample cells are taken out of
 * the design, then the columns are walked left to right at a running x offset, and a header cell
 * and a data cell are made for each one. kindOf and formatFor pick how a bound value is displayed,
 * and makeCell clones a sample (or makes a plain text cell) and binds it. The first data cell
 * copies "MemoData" and later ones copy "Memo2Data" when it exists.
 */
#include "reports/Zeb_GridListLayout.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "reports/Report.h"
#include "reports/ReportPicture.h"
#include "reports/ReportText.h"

#include <algorithm>
#include <memory>

namespace {

enum class CellKind { Text, Number, Date, Boolean };

// Only Float and Money count as numbers, so integer fields fall to Text and get no display format.
CellKind kindOf(DbFieldType type)
{
    switch (type) {
    case DbFieldType::Boolean:
        return CellKind::Boolean;
    case DbFieldType::Float:
    case DbFieldType::Money:
        return CellKind::Number;
    case DbFieldType::Date:
    case DbFieldType::DateTime:
        return CellKind::Date;
    default:
        return CellKind::Text;
    }
}

// A number field whose name contains "Frequ" in any case takes the frequency format, e.g.
// "TxFrequency" gets "%0.2f KHz" by default. An empty number or date format leaves the kind Text.
// Boolean always gets the Boolean kind.
DisplayFormat formatFor(CellKind kind, const QString &fieldName, const TGridListFormats &formats)
{
    DisplayFormat format;
    switch (kind) {
    case CellKind::Number:
        format.format =
            fieldName.contains(QLatin1String("Frequ"), Qt::CaseInsensitive) ? formats.frequency : formats.number;
        format.kind = format.format.isEmpty() ? DisplayFormat::Kind::Text : DisplayFormat::Kind::Number;
        break;
    case CellKind::Date:
        format.format = formats.date;
        format.kind = format.format.isEmpty() ? DisplayFormat::Kind::Text : DisplayFormat::Kind::DateTime;
        break;
    case CellKind::Boolean:
        format.format = formats.boolean;
        format.kind = DisplayFormat::Kind::Boolean;
        break;
    case CellKind::Text:
        break;
    }
    return format;
}

HAlign alignOf(int alignment)
{
    // 1 is right, 2 is centre, and any other value (0 included) is left.
    return alignment == 1 ? HAlign::Right : alignment == 2 ? HAlign::Center : HAlign::Left;
}

struct CellSpec {
    QString caption;
    QString fieldName;
    CellKind kind = CellKind::Text;
    int alignment = 0;
    double left = 0;
    double width = 0;
};

// A cell from a sample (cloneObject): everything the sample carries, then
// the column's text, bounds, data binding and format. Without a sample a
// plain text cell with the list's defaults.
ReportObject *makeCell(ReportBand *band, ReportObject *sample, const CellSpec &spec, const QString &dataSetName,
                       const TGridListFormats &formats)
{
    std::unique_ptr<ReportObject> cell;
    if (sample) {
        cell = sample->clone();
        // The sample's tag goes up by one for each clone made from it.
        ++sample->tag;
    } else {
        auto text = std::make_unique<ReportText>();
        text->gapX = 0;
        text->stretchMode = StretchMode::MaxHeight;
        text->wordWrap = false;
        text->frame.lines = FrameRight;
        text->vAlign = VAlign::Center;
        text->lineSpacing = 0;
        cell = std::move(text);
    }
    cell->left = spec.left;
    cell->top = 0;
    cell->width = spec.width;
    // Every cell starts at the band's top with a fixed height of 20.
    cell->height = 20;
    if (auto *picture = dynamic_cast<ReportPicture *>(cell.get())) {
        picture->dataSetName = dataSetName;
        picture->dataField = spec.fieldName;
        // A picture is centred for any alignment other than left.
        picture->center = spec.alignment != 0;
    } else if (auto *text = dynamic_cast<ReportText *>(cell.get())) {
        text->dataSetName = dataSetName;
        // Header cells are passed an empty data set name, so they print the caption.
        if (dataSetName.isEmpty()) {
            text->text = spec.caption;
            text->dataField.clear();
        } else {
            // A bound cell prints its field; a text would print instead.
            text->text.clear();
            text->dataField = spec.fieldName;
            text->displayFormat = formatFor(spec.kind, spec.fieldName, formats);
        }
        text->hAlign = alignOf(spec.alignment);
        // A caption or value wider than its column (a right-aligned one
        // would run into the column on its left) is cut at the cell.
        text->clipped = true;
    }
    // The band takes ownership of the cell. The returned pointer is the band's object, which the
    // caller then names.
    return band->addObject(std::move(cell));
}

std::unique_ptr<ReportObject> takeSample(ReportTemplate &design, const QString &name)
{
    ReportObject *object = design.findObject(name);
    // takeObject detaches the sample from its band so it is not printed itself. A missing object,
    // or one with no band, gives null.
    return object && object->band() ? object->band()->takeObject(object) : nullptr;
}

QString setting(const QString &key, const QString &def)
{
    tZeb_IniFile *ini = MainIniFile();
    // Without a main ini file the default is returned.
    return ini ? ini->ReadString(QStringLiteral("FASTREPORT"), key, def) : def;
}

} // namespace

TGridListFormats ReadGridListFormats()
{
    TGridListFormats formats;
    // Each key falls back to the struct's own initial value, e.g. "-,X" for fkBoolean.
    formats.number = setting(QStringLiteral("fkNumber"), formats.number);
    formats.date = setting(QStringLiteral("fkDate"), formats.date);
    formats.boolean = setting(QStringLiteral("fkBoolean"), formats.boolean);
    formats.frequency = setting(QStringLiteral("fkFrequency"), formats.frequency);
    return formats;
}

bool BuildGridListLayout(Report &report, const QString &dataSetName, DbDataSet *source,
                         const QList<TReportGridColumn> &columns, const QString &templateFile,
                         const TGridListFormats &formats)
{
    if (!templateFile.isEmpty()) {
        // The design is cleared before loading. When the load fails, error 1000 is shown with the
        // file name and no layout is built.
        report.design().clear();
        if (!report.loadFromFile(templateFile)) {
            ShowError(1000, templateFile);
            return false;
        }
    }
    ReportTemplate &design = report.design();
    ReportPage *page = design.findPage(QStringLiteral("Page1"));
    ReportBand *data = design.findBand(QStringLiteral("Masterdata1"));
    // A page "Page1" and a master data band "Masterdata1" are required. The header band is
    // optional, and without it only data cells are made.
    if (!page || !data || data->kind() != ReportBand::Kind::MasterData)
        return false;
    ReportBand *header = design.findBand(QStringLiteral("ColumnHeader1"));
    std::unique_ptr<ReportObject> headerSample = takeSample(design, QStringLiteral("MemoHeader"));
    std::unique_ptr<ReportObject> firstSample = takeSample(design, QStringLiteral("MemoData"));
    std::unique_ptr<ReportObject> nextSample = takeSample(design, QStringLiteral("Memo2Data"));
    data->dataSetName = dataSetName;

    const double bandWidth = page->printableWidthPx();
    double scale = 1;
    const auto *headerText = dynamic_cast<const ReportText *>(headerSample.get());
    // Only the first column's font size is used. Example: header sample font 16 over grid font 8
    // gives scale 2, so a column of width 80 takes 160 px.
    if (headerText && !columns.isEmpty() && columns.first().fontSize > 0 && headerText->font.size > 0)
        scale = headerText->font.size / columns.first().fontSize;

    // Without a source there are no fields, so every column is skipped and an empty layout still
    // returns true.
    const QList<DbFieldDef> fields = source ? source->fieldDefs() : QList<DbFieldDef>();
    ReportObject *dataSample = firstSample.get();
    double x = 0;
    for (const TReportGridColumn &column : columns) {
        const auto field = std::find_if(fields.cbegin(), fields.cend(), [&](const DbFieldDef &def) {
            return def.name.compare(column.fieldName, Qt::CaseInsensitive) == 0;
        });
        // Columns are matched to fields by name, ignoring case. A skipped column does not advance
        // x.
        if (field == fields.cend() || column.width <= 0)
            continue;
        // Example: printable width 700, x 600, scaled width 120 gives 720 > 700, so the loop stops
        // and later narrower columns are left out too.
        if (bandWidth < column.width * scale + x)
            break;
        CellSpec spec;
        // An empty caption falls back to the field name as the data set spells it.
        spec.caption = column.caption.isEmpty() ? field->name : column.caption;
        spec.fieldName = field->name;
        spec.kind = kindOf(field->type);
        spec.alignment = column.alignment;
        spec.left = x;
        spec.width = column.width * scale;
        if (header) {
            ReportObject *cell = makeCell(header, headerSample.get(), spec, QString(), formats);
            cell->name = design.uniqueName(QStringLiteral("MemoHeader_"));
        }
        if (dataSample) {
            ReportObject *cell = makeCell(data, dataSample, spec, dataSetName, formats);
            cell->name = design.uniqueName(QStringLiteral("MemoData_"));
            // x advances by the cell width plus a one-pixel gap. Without a data sample the same
            // advance keeps the header cells in place.
            x += cell->width + 1;
            // When there is no "Memo2Data", every data cell keeps cloning "MemoData".
            if (nextSample)
                dataSample = nextSample.get();
        } else {
            x += spec.width + 1;
        }
    }
    return true;
}
