/*
 * Fills a prepared report from a report design. run() executes the main script, lays out each
 * visible design page and finally patches in the total page count. On a page, titles and headers
 * open it, and each master data band iterates its data set or a fixed row count. Group headers and
 * footers print when group conditions change, then summaries, column footers and the page footer
 * close the page. layoutBand turns a band into a BandInstance through scripts, expression
 * evaluation and layout per object kind. printBand places that instance at cursorY, splitting it
 * or moving to a new column or page when it does not fit. Compiled texts, parsed conditions,
 * images and reported errors are cached for the engine's lifetime.
 */
#include "reports/ReportEngine.h"

#include "reports/BarcodeEncoder.h"
#include "reports/DisplayFormat.h"
#include "reports/ExpressionEvaluator.h"
#include "reports/ExpressionParser.h"
#include "reports/PreparedReport.h"
#include "reports/ReportBarcode.h"
#include "reports/ReportDataSet.h"
#include "reports/ReportFunctions.h"
#include "reports/ReportLine.h"
#include "reports/ReportPicture.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportScript.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/TextLayout.h"

#include <exception>

namespace {
// Tolerance for position and fit comparisons, so tiny rounding differences do not change whether a
// band fits or which side of another band it lies on.
constexpr double epsilon = 0.01;
// These three limits bound runaway loops: page breaks while printing one band, records per master
// band, and nesting of child bands.
constexpr int maxBreaksPerBand = 10000;
constexpr qint64 maxRecords = 100000000;
constexpr int maxChildDepth = 32;
// Placeholder written into text in place of the total page count when no count is known yet;
// completeTotalPages replaces it once the run has counted its pages.
const QChar totalPagesMark(0xE000);

// Both spellings name the total page count and are matched case-insensitively.
bool isTotalPagesName(const QString &name)
{
    return name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0;
}

bool isTotalPagesNode(const ExpressionNode &node)
{
    return node.type == ExpressionNode::Type::Variable && isTotalPagesName(node.name);
}

bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QRgb rgbaOf(const QColor &color)
{
    // An invalid colour becomes 0, an RGBA value with zero alpha.
    return color.isValid() ? color.rgba() : 0;
}

void applyFrame(PreparedItem &item, const ReportObject &object)
{
    item.frameLines = static_cast<quint8>(object.frame.lines);
    item.frameColor = rgbaOf(object.frame.color);
    item.frameWidth = static_cast<float>(object.frame.width);
    item.fillColor = rgbaOf(object.fillColor);
}
} // namespace

ReportEngine::ReportEngine(const EngineSetup &setup, PreparedReport &output) : setup(setup), output(output)
{
    // Null or disabled data sets are skipped. Each set is indexed under its name as given and
    // again in lower case. An exact spelling hits first, and any other spelling falls back to the
    // lower-case key. When two names differ only in case, the later set takes the shared
    // lower-case key.
    for (ReportDataSet *dataSet : setup.dataSets) {
        if (!dataSet || !dataSet->enabled)
            continue;
        dataSets.insert(dataSet->userName, dataSet);
        dataSets.insert(dataSet->userName.toLower(), dataSet);
    }
}

void ReportEngine::run()
{
    startTime = QDateTime::currentDateTime();
    firstPageIndex = output.pageCount();
    // The main script runs once before any page is laid out; currentObject makes its errors carry
    // the name "script".
    if (setup.script && !setup.design->script.trimmed().isEmpty()) {
        currentObject = QStringLiteral("script");
        setup.script->runMain(setup.design->script);
    }
    for (const auto &designPage : setup.design->pages()) {
        if (designPage->visible)
            processPage(designPage.get());
    }
    // Runs after all design pages, when pageCount is final.
    completeTotalPages();
}

ReportDataSet *ReportEngine::findDataSet(const QString &name) const
{
    // The exact spelling is tried first, then the lower-case key that the constructor added.
    ReportDataSet *found = dataSets.value(name);
    return found ? found : dataSets.value(name.toLower());
}

void ReportEngine::processPage(ReportPage *designPage)
{
    page = designPage;
    prepareObjects(designPage);
    // Column state left over from the previous design page is dropped before the first band.
    columns = ColumnCursor();
    startPage(true);
    for (ReportBand *master : page->bandsOfKind(ReportBand::Kind::MasterData))
        runMaster(master);
    flushColumns();
    for (ReportBand *summary : page->bandsOfKind(ReportBand::Kind::ReportSummary))
        printBand(summary);
    finishPage();
}

// Compiles each expression text on the page up front, so parse errors are reported and aggregates
// registered before any band prints. A barcode borrows a temporary ReportText, so its text, data
// set and field go through the same effectiveText and delimiter rules as a text object.
void ReportEngine::prepareObjects(ReportPage *designPage)
{
    for (const auto &band : designPage->bands()) {
        for (const auto &object : band->objects()) {
            if (object->kind() == ReportObject::Kind::Text) {
                auto *text = static_cast<ReportText *>(object.get());
                if (text->allowExpressions)
                    compiled(text, text->effectiveText(), text->expressionDelimiters);
            } else if (object->kind() == ReportObject::Kind::Barcode) {
                auto *barcode = static_cast<ReportBarcode *>(object.get());
                ReportText reference;
                reference.text = barcode->text;
                reference.dataSetName = barcode->dataSetName;
                reference.dataField = barcode->dataField;
                compiled(barcode, reference.effectiveText(), reference.expressionDelimiters);
            }
        }
    }
}

const CompiledText &ReportEngine::compiled(ReportObject *object, const QString &text, const QString &delimiters)
{
    // The cache is keyed by object, and a hit also needs the same text. A changed text is compiled
    // again and replaces the entry.
    auto it = texts.find(object);
    if (it != texts.end() && it->text == text)
        return it->compiled;
    CachedText cached{text, compileText(text, delimiters)};
    // Compile errors are reported on each compilation, under the object's name.
    for (const QString &error : cached.compiled.errors) {
        currentObject = object->name;
        reportError(error);
    }
    for (CompiledText::Part &part : cached.compiled.parts) {
        if (!part.expression)
            continue;
        // An expression that is only TotalPages is covered by the placeholder. TotalPages nested
        // inside a larger expression cannot be deferred that way, so the flag records that it
        // occurred.
        const bool plainTotal = isTotalPagesNode(*part.expression);
        part.expression->visit([&](ExpressionNode &node) {
            // Each aggregate node is registered with the band it prints in and the data band whose
            // records feed it.
            if (node.type == ExpressionNode::Type::Aggregate)
                aggregates.add(node, object->band(), dataBandFor(object->band(), node.aggregateBand));
            else if (!plainTotal && isTotalPagesNode(node))
                totalPagesInExpressions = true;
        });
    }
    it = texts.insert(object, std::move(cached));
    return it->compiled;
}

ReportBand *ReportEngine::dataBandFor(ReportBand *band, const QString &named) const
{
    // Resolution order: a named band, then the band itself if it is master data, then the master
    // owning a group header or footer, else the page's first master band, or null when the page
    // has none.
    ReportPage *owner = band ? band->page() : page;
    if (!owner)
        return nullptr;
    if (!named.isEmpty())
        return owner->findBand(named);
    if (band && band->kind() == ReportBand::Kind::MasterData)
        return band;
    const auto masters = owner->bandsOfKind(ReportBand::Kind::MasterData);
    if (band && (band->kind() == ReportBand::Kind::GroupHeader || band->kind() == ReportBand::Kind::GroupFooter)) {
        for (ReportBand *master : masters) {
            for (const Group &group : groupsOf(master)) {
                if (group.header == band || group.footer == band)
                    return master;
            }
        }
    }
    return masters.empty() ? nullptr : masters.front();
}

// A master's groups are the group headers between the nearest master above it and the master
// itself, and the footers between it and the nearest master below. Lists are taken in the order
// bandsOfKind returns them.
std::vector<ReportEngine::Group> ReportEngine::groupsOf(ReportBand *master) const
{
    const auto masters = master->page()->bandsOfKind(ReportBand::Kind::MasterData);
    double previousTop = -1e9;
    double nextTop = 1e9;
    for (ReportBand *other : masters) {
        // Bands within epsilon of the master's top count as neither above nor below it.
        if (other->top < master->top - epsilon)
            previousTop = std::max(previousTop, other->top);
        else if (other != master && other->top > master->top + epsilon)
            nextTop = std::min(nextTop, other->top);
    }
    std::vector<Group> groups;
    for (ReportBand *header : master->page()->bandsOfKind(ReportBand::Kind::GroupHeader)) {
        // Strict bounds keep a group band from belonging to two masters.
        if (header->top > previousTop && header->top < master->top)
            groups.push_back(Group{header, nullptr, QVariant()});
    }
    std::vector<ReportBand *> footers;
    for (ReportBand *footer : master->page()->bandsOfKind(ReportBand::Kind::GroupFooter)) {
        if (footer->top > master->top && footer->top < nextTop)
            footers.push_back(footer);
    }
    // The footer nearest to the data belongs to the innermost group.
    const std::size_t count = groups.size();
    // For example, with headers A, B and footers X, Y listed in that order, B gets X and A gets Y.
    // Extra footers are ignored, and outer headers beyond the footer count get none.
    for (std::size_t k = 0; k < footers.size() && k < count; ++k)
        groups[count - 1 - k].footer = footers[k];
    return groups;
}

void ReportEngine::startPage(bool first)
{
    PreparedPage prepared;
    // The page gets the paper size in pixels, and placeBand appends items to it through pageIndex.
    prepared.width = ReportUnits::mmToPx(page->paperWidth());
    prepared.height = ReportUnits::mmToPx(page->paperHeight());
    output.pages.append(prepared);
    pageIndex = output.pageCount() - 1;
    ++pageCount;
    cursorY = ReportUnits::mmToPx(page->topMargin);
    bandsOnPage = 0; // a title counts as content, headers do not
    bandsInColumn = 0;
    pageColumn = 0;
    ReportBand *footer = page->firstBandOfKind(ReportBand::Kind::PageFooter);
    // From the second page on, a page footer always reserves space; on the first page it does so
    // only with printOnFirstPage.
    pageFooterReserved = footer && (pageCount > 1 || footer->printOnFirstPage);
    titleBands = 0;
    // Titles print only when a design page starts, before the page header. titleBands lets
    // printBand treat a page holding nothing but titles as empty for startNewPage.
    if (first) {
        for (ReportBand *title : page->bandsOfKind(ReportBand::Kind::ReportTitle))
            printBand(title);
        titleBands = bandsOnPage;
    }
    ReportBand *header = page->firstBandOfKind(ReportBand::Kind::PageHeader);
    if (header && (pageCount > 1 || header->printOnFirstPage)) {
        // printFixedBand advances cursorY because the top equals it, so headers stack downward.
        printFixedBand(header, cursorY);
    }
    for (ReportBand *columnHeader : page->bandsOfKind(ReportBand::Kind::ColumnHeader))
        printFixedBand(columnHeader, cursorY);
    pageColumn = 0;
    columnTop = cursorY;
    columnBottom = cursorY;
    // bandsInColumn starts at the number of titles printed. A page that holds titles therefore
    // counts as used when a non-splittable band does not fit.
    bandsInColumn = bandsOnPage;
}

double ReportEngine::contentBottom() const
{
    // The lowest point data bands may use is the bottom margin, less the reserved page footer and
    // each column footer.
    double bottom = ReportUnits::mmToPx(page->paperHeight() - page->bottomMargin);
    if (pageFooterReserved)
        bottom -= page->firstBandOfKind(ReportBand::Kind::PageFooter)->height;
    for (ReportBand *columnFooter : page->bandsOfKind(ReportBand::Kind::ColumnFooter))
        bottom -= columnFooter->height;
    return bottom;
}

void ReportEngine::printFixedBand(ReportBand *band, double top)
{
    // Layout comes before the visibility check because the beforePrint script run inside
    // layoutBand may hide the band.
    const BandInstance instance = layoutBand(band);
    if (!band->visible)
        return;
    placeBand(instance, ReportUnits::mmToPx(page->leftMargin), top);
    // Only a band printed at the cursor moves it. Fixed bands never split and never break the
    // page.
    if (top == cursorY)
        cursorY += instance.height;
    aggregates.resetAfter(band);
    printChild(band);
}

void ReportEngine::finishPage()
{
    // Guards against finishing the page again while its footers are being printed.
    if (insideFooters)
        return;
    insideFooters = true;
    flushColumns();
    // Below the longest page column.
    cursorY = std::max(cursorY, columnBottom);
    for (ReportBand *columnFooter : page->bandsOfKind(ReportBand::Kind::ColumnFooter))
        printFixedBand(columnFooter, cursorY);
    if (pageFooterReserved) {
        ReportBand *footer = page->firstBandOfKind(ReportBand::Kind::PageFooter);
        const BandInstance instance = layoutBand(footer);
        if (footer->visible) {
            // The page footer ignores cursorY and sits on the bottom margin, so its top is the
            // margin position minus its laid-out height.
            const double top = ReportUnits::mmToPx(page->paperHeight() - page->bottomMargin) - instance.height;
            placeBand(instance, ReportUnits::mmToPx(page->leftMargin), top);
        }
        // The reset also happens when a script hid the footer.
        aggregates.resetAfter(footer);
    }
    insideFooters = false;
}

void ReportEngine::newPage()
{
    finishPage();
    startPage(false);
}

void ReportEngine::newColumnOrPage()
{
    flushColumns();
    // With page->columns 2, the second column is the last one, so a further break starts a new
    // page.
    if (pageColumn + 1 >= page->columns) {
        newPage();
        return;
    }
    // columnBottom keeps the lowest cursor over all columns, so column footers go below the
    // longest column.
    columnBottom = std::max(columnBottom, cursorY);
    ++pageColumn;
    cursorY = columnTop;
    bandsInColumn = 0;
}

double ReportEngine::pageColumnWidth() const
{
    if (page->columns <= 1)
        return page->printableWidthPx();
    // An explicit column width in millimetres wins. Otherwise the printable width is split evenly,
    // for example 180 px over 3 columns gives 60 px each.
    return page->columnWidth > 0 ? ReportUnits::mmToPx(page->columnWidth) : page->printableWidthPx() / page->columns;
}

double ReportEngine::columnLeft() const
{
    return ReportUnits::mmToPx(page->leftMargin) + pageColumn * pageColumnWidth();
}

void ReportEngine::placeBand(const BandInstance &instance, double left, double top)
{
    // Items are copied, moved to the band's position and appended. Text still holding the
    // placeholder is recorded by page and item index for completeTotalPages.
    QVector<PreparedItem> &items = output.pages[pageIndex].items;
    for (PreparedItem item : instance.items) {
        item.rect.translate(left, top);
        if (item.kind == PreparedItem::Kind::Text && item.text.contains(totalPagesMark))
            deferredTotals.append({pageIndex, static_cast<int>(items.size())});
        items.append(std::move(item));
    }
}

void ReportEngine::printBand(ReportBand *band)
{
    // Any other band ends a pending multi-column row first, so it starts below that row.
    if (band != columns.band)
        flushColumns();
    // A page that holds nothing but the title does not need to be left.
    if (band->startNewPage && bandsOnPage > titleBands)
        newPage();
    BandInstance instance = layoutBand(band);
    if (!band->visible)
        return;
    // Multi-column master bands fill rows side by side and never split.
    if (band->kind() == ReportBand::Kind::MasterData && band->columns > 1) {
        printColumnRecord(band, instance);
        return;
    }
    // Each pass does one of three things: it places the whole instance, moves to a fresh column or
    // page, or places the part that fits and retries with the rest. The guard bounds how many
    // breaks one band can cause.
    for (int guard = 0; guard < maxBreaksPerBand; ++guard) {
        const double available = contentBottom() - cursorY;
        // With contentBottom 1000 and cursorY 900, a band of 100.005 still fits within epsilon,
        // but a band of 150 does not.
        if (instance.height <= available + epsilon) {
            placeBand(instance, columnLeft(), cursorY);
            cursorY += instance.height;
            ++bandsOnPage;
            ++bandsInColumn;
            break;
        }
        // A band that must stay whole moves on unless it is first in its column, where moving
        // would not give it more room.
        if (!band->allowSplit && bandsInColumn > 0) {
            newColumnOrPage();
            continue;
        }
        BandSplit split = splitBand(instance, std::max(0.0, available), output.fonts);
        // Nothing fits here, but the column already holds bands, so a fresh column may take the
        // head.
        if (split.head.items.isEmpty() && bandsInColumn > 0) {
            newColumnOrPage();
            continue;
        }
        if (split.head.items.isEmpty() || split.tail.items.isEmpty()) {
            // Nothing fits into an empty column, or only empty space is left
            // over: print it here rather than loop.
            placeBand(instance, columnLeft(), cursorY);
            // The cursor advances by at most the space left, so it stays inside the content area
            // even when the band overflows it.
            cursorY += std::min(instance.height, std::max(0.0, available));
            ++bandsOnPage;
            ++bandsInColumn;
            break;
        }
        placeBand(split.head, columnLeft(), cursorY);
        cursorY += split.head.height;
        ++bandsOnPage;
        ++bandsInColumn;
        newColumnOrPage();
        // The tail becomes the instance retried in the next column or page.
        instance = std::move(split.tail);
    }
    aggregates.resetAfter(band);
    // A child band follows its parent, after the parent's aggregate reset.
    printChild(band);
}

void ReportEngine::printChild(ReportBand *band)
{
    // depth is static, so it counts across nested calls and caps chains of child bands at
    // maxChildDepth. A child naming its own band, or a band that is not of kind Child, is ignored.
    static int depth = 0;
    if (band->childBand.isEmpty() || depth >= maxChildDepth)
        return;
    ReportBand *child = page->findBand(band->childBand);
    if (!child || child == band || child->kind() != ReportBand::Kind::Child)
        return;
    ++depth;
    // Children of header and footer bands are fixed at the cursor like their parents; other
    // children go through printBand and can break pages.
    if (band->kind() == ReportBand::Kind::PageHeader || band->kind() == ReportBand::Kind::ColumnHeader ||
        band->kind() == ReportBand::Kind::ColumnFooter)
        printFixedBand(child, cursorY);
    else
        printBand(child);
    --depth;
}

void ReportEngine::printColumnRecord(ReportBand *band, const BandInstance &instance)
{
    if (columns.band != band)
        flushColumns();
    // A new row checks the fit once. If the row does not fit and the column holds bands, the whole
    // row moves on, and later records in the row share rowTop.
    if (columns.column == 0) {
        if (instance.height > contentBottom() - cursorY + epsilon && bandsInColumn > 0)
            newColumnOrPage();
        columns.band = band;
        columns.rowTop = cursorY;
        columns.rowHeight = 0;
    }
    // The band's columnWidth is used as given; otherwise the page column is divided. For example,
    // 600 px over 3 columns gives 200 px, so the third record starts 2 * (200 + columnGap) right
    // of columnLeft.
    const double width = band->columnWidth > 0 ? band->columnWidth : pageColumnWidth() / band->columns;
    const double left = columnLeft() + columns.column * (width + band->columnGap);
    placeBand(instance, left, columns.rowTop);
    columns.rowHeight = std::max(columns.rowHeight, instance.height);
    ++bandsOnPage;
    ++bandsInColumn;
    ++columns.column;
    // After the last column of a row, the cursor drops by the tallest record in that row.
    if (columns.column >= band->columns) {
        cursorY = columns.rowTop + columns.rowHeight;
        columns.column = 0;
    }
}

void ReportEngine::flushColumns()
{
    // A partial row still moves the cursor below its tallest record.
    if (columns.band && columns.column > 0)
        cursorY = columns.rowTop + columns.rowHeight;
    columns = ColumnCursor();
}

void ReportEngine::takeSnapshot(ReportDataSet *dataSet)
{
    // Field names are keyed in lower case to match the lookup in fieldValue.
    snapshot.clear();
    for (const QString &field : dataSet->fieldNames())
        snapshot.insert(field.toLower(), dataSet->value(field, nullptr));
}

void ReportEngine::runMaster(ReportBand *master)
{
    ReportDataSet *dataSet = nullptr;
    // A master without a data set name prints master->rowCount times with no data behind it.
    if (!master->dataSetName.isEmpty()) {
        dataSet = findDataSet(master->dataSetName);
        if (!dataSet) {
            currentObject = master->name;
            reportError(QStringLiteral("data set \"%1\" not found").arg(master->dataSetName));
            return;
        }
    }
    std::vector<Group> groups = groupsOf(master);
    // Snapshots are only needed when some group has a footer.
    const bool footers = std::any_of(groups.begin(), groups.end(), [](const Group &g) { return g.footer; });
    // Footers print innermost first, down to group index from. While they print, fieldValue reads
    // this data set from the snapshot of the previous record. By then the set has already moved to
    // the record that changed the group.
    auto printFooters = [&](std::size_t from) {
        snapshotSet = dataSet;
        for (std::size_t i = groups.size(); i > from; --i) {
            if (groups[i - 1].footer)
                printBand(groups[i - 1].footer);
        }
        snapshotSet = nullptr;
    };
    auto evaluate = [this](const ExpressionNode &node) { return evaluateExpression(node, *this); };
    lineNumber = 0;
    qint64 record = 0;
    if (dataSet) {
        // An error text after first() is reported, and the loop below still decides by eof().
        dataSet->first();
        if (!dataSet->errorText().isEmpty()) {
            currentObject = master->name;
            reportError(dataSet->errorText());
        }
    }
    auto atEnd = [&]() { return dataSet ? dataSet->eof() : record >= master->rowCount; };
    // maxRecords bounds sources that never reach eof.
    for (; !atEnd() && record < maxRecords; ++record) {
        ++lineNumber;
        std::vector<QVariant> values;
        std::size_t changed = groups.size();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            currentObject = groups[i].header->name;
            values.push_back(evaluateCondition(groups[i].header->condition));
            // changed becomes the outermost group whose value differs from the previous record,
            // and on the first record it is 0. For example, with groups country and city where
            // only city changed, changed is 1, so the city footer and then the city header print.
            // Values are still evaluated for every group, because the headers from changed on
            // store them.
            if (changed == groups.size() && (record == 0 || compareValues(values[i], groups[i].value) != 0))
                changed = i;
        }
        if (record > 0 && changed < groups.size())
            printFooters(changed);
        for (std::size_t i = changed; i < groups.size(); ++i) {
            groups[i].value = values[i];
            printBand(groups[i].header);
        }
        // The flag separates the collection made before the master prints from the one made after.
        aggregates.collect(master, true, evaluate);
        printBand(master);
        aggregates.collect(master, false, evaluate);
        if (dataSet) {
            // The snapshot is taken before next(), so footers printed for the following record
            // still see this one.
            if (footers)
                takeSnapshot(dataSet);
            dataSet->next();
        }
    }
    // The last row of a multi-column band is closed before the final footers.
    flushColumns();
    // After the last record, each group footer prints. With no records no header was printed, so
    // no footer prints either.
    if (record > 0)
        printFooters(0);
}

BandInstance ReportEngine::layoutBand(ReportBand *band)
{
    // The band's beforePrint script runs before its visibility check so it can hide the band. Each
    // object's script likewise runs before that object's check.
    if (!band->beforePrint.trimmed().isEmpty())
        runScript(band->beforePrint, band->name);
    if (!band->visible)
        return BandInstance();
    QVector<LaidOutItem> items;
    items.reserve(static_cast<qsizetype>(band->objects().size()));
    for (const auto &object : band->objects()) {
        if (!object->beforePrint.trimmed().isEmpty())
            runScript(object->beforePrint, object->name);
        if (!object->visible)
            continue;
        LaidOutItem laid;
        laid.item.rect = object->bounds();
        laid.designTop = object->top;
        laid.designBottom = object->top + object->height;
        laid.shift = object->shiftMode;
        // Objects stretch only when their band allows stretching.
        laid.stretch = band->stretch ? object->stretchMode : StretchMode::None;
        currentObject = object->name;
        // An object whose layout fails, such as a barcode that cannot be encoded, is left out of
        // the band.
        if (layoutObject(object.get(), &laid))
            items.append(std::move(laid));
    }
    return arrangeBand(std::move(items), band->height, band->stretch);
}

bool ReportEngine::layoutObject(ReportObject *object, LaidOutItem *laid)
{
    PreparedItem &item = laid->item;
    applyFrame(item, *object);
    switch (object->kind()) {
    case ReportObject::Kind::Text:
        return layoutText(object, laid);
    case ReportObject::Kind::Picture:
        return layoutPicture(object, laid);
    case ReportObject::Kind::Barcode:
        return layoutBarcode(object, laid);
    case ReportObject::Kind::Line:
        item.kind = PreparedItem::Kind::Line;
        if (static_cast<ReportLine *>(object)->diagonalUp)
            item.options |= PreparedItem::LineDiagonalUp;
        return true;
    case ReportObject::Kind::Rectangle:
        item.kind = PreparedItem::Kind::Rectangle;
        item.radius = static_cast<float>(static_cast<ReportRectangle *>(object)->cornerRadius);
        return true;
    }
    // Kinds outside the switch produce no item.
    return false;
}

bool ReportEngine::layoutText(ReportObject *object, LaidOutItem *laid)
{
    auto *text = static_cast<ReportText *>(object);
    PreparedItem &item = laid->item;
    item.kind = PreparedItem::Kind::Text;
    const QString value =
        text->allowExpressions
            ? evaluateCompiled(compiled(text, text->effectiveText(), text->expressionDelimiters), &text->displayFormat)
            : text->text;
    ReportFont font = text->font;
    // A highlight replaces font colour and fill only where they are set, and it can add bold but
    // never remove it.
    if (!text->highlight.condition.trimmed().isEmpty() && valueIsTrue(evaluateCondition(text->highlight.condition))) {
        if (text->highlight.fontColor.isValid())
            font.color = text->highlight.fontColor;
        if (text->highlight.fillColor.isValid())
            item.fillColor = text->highlight.fillColor.rgba();
        font.bold = font.bold || text->highlight.bold;
    }
    const bool justified = text->hAlign == HAlign::Justify;
    QList<bool> paragraphEnds;
    // Lines are broken to the object's width less the horizontal gap on both sides. Paragraph ends
    // are tracked only for justified text.
    const QStringList lines = value.isEmpty()
                                  ? QStringList()
                                  : TextLayout::breakLines(value, font, text->width - 2 * text->gapX, text->wordWrap,
                                                           justified ? &paragraphEnds : nullptr);
    item.text = lines.join(QLatin1Char('\n'));
    for (const bool end : std::as_const(paragraphEnds))
        item.paragraphEnds.append(end ? '\1' : '\0');
    item.font = output.fontIndex(font);
    item.color = rgbaOf(font.color);
    item.hAlign = static_cast<quint8>(text->hAlign);
    item.vAlign = static_cast<quint8>(text->vAlign);
    item.gapX = static_cast<float>(text->gapX);
    item.gapY = static_cast<float>(text->gapY);
    item.lineSpacing = static_cast<float>(text->lineSpacing);
    if (text->clipped)
        item.options |= PreparedItem::TextClipped;
    // Stretching only grows the height to fit the lines. For example, 3 lines of height 12 with
    // lineSpacing 2 and gapY 1 need 3*12 + 2*2 + 2*1 = 42.
    if (laid->stretch != StretchMode::None && !lines.isEmpty()) {
        const double needed =
            lines.size() * TextLayout::lineHeight(font) + (lines.size() - 1) * text->lineSpacing + 2 * text->gapY;
        if (needed > item.rect.height())
            item.rect.setHeight(needed);
    }
    return true;
}

bool ReportEngine::layoutPicture(ReportObject *object, LaidOutItem *laid)
{
    auto *picture = static_cast<ReportPicture *>(object);
    PreparedItem &item = laid->item;
    item.kind = PreparedItem::Kind::Picture;
    if (picture->stretch)
        item.options |= PreparedItem::PictureStretch;
    if (picture->keepAspect)
        item.options |= PreparedItem::PictureKeepAspect;
    if (picture->center)
        item.options |= PreparedItem::PictureCenter;
    QString key;
    QByteArray bytes;
    QString file;
    // Sources are tried in order: a data field, then embedded image data, then a file name. The
    // key names that source in the image cache.
    if (!picture->dataField.isEmpty()) {
        bool found = false;
        const QVariant value = fieldValue(picture->dataSetName, picture->dataField, &found);
        if (value.typeId() == QMetaType::QByteArray) {
            bytes = value.toByteArray();
            // Field bytes are keyed by hash and size, so equal images from different records share
            // one stored image.
            key = QStringLiteral("b:%1:%2").arg(QString::number(qHash(bytes)), QString::number(bytes.size()));
        } else if (!value.toString().isEmpty()) {
            file = value.toString();
            key = QStringLiteral("f:") + file;
        }
    } else if (!picture->imageData.isEmpty()) {
        bytes = picture->imageData;
        // Embedded data is keyed by the object's address, giving one entry per picture object.
        key = QStringLiteral("o:%1").arg(reinterpret_cast<quintptr>(picture));
    } else if (!picture->fileName.isEmpty()) {
        file = picture->fileName;
        key = QStringLiteral("f:") + file;
    }
    // No source means an empty picture item, not an error.
    if (key.isEmpty())
        return true;
    auto cached = imageCache.constFind(key);
    if (cached != imageCache.constEnd()) {
        item.image = cached.value();
        return true;
    }
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    else
        image.load(file);
    if (image.isNull()) {
        reportError(
            QStringLiteral("picture cannot be read%1").arg(file.isEmpty() ? QString() : QStringLiteral(": ") + file));
        // A failed load is cached as -1, so each key is loaded and reported only once.
        imageCache.insert(key, -1);
        return true;
    }
    item.image = output.imageIndex(image, QString());
    imageCache.insert(key, item.image);
    return true;
}

bool ReportEngine::layoutBarcode(ReportObject *object, LaidOutItem *laid)
{
    auto *barcode = static_cast<ReportBarcode *>(object);
    PreparedItem &item = laid->item;
    item.kind = PreparedItem::Kind::Barcode;
    ReportText reference;
    reference.text = barcode->text;
    reference.dataSetName = barcode->dataSetName;
    reference.dataField = barcode->dataField;
    const QString value =
        evaluateCompiled(compiled(barcode, reference.effectiveText(), reference.expressionDelimiters), nullptr);
    BarcodeModules modules;
    QString error;
    bool encoded = false;
    switch (barcode->type) {
    case ReportBarcode::Type::Ean13:
        encoded = encodeEan13(value, &modules, &error);
        break;
    case ReportBarcode::Type::Code128:
        encoded = encodeCode128(value, &modules, &error);
        break;
    case ReportBarcode::Type::QrCode:
    // Swiss QR uses the QR encoder and only adds the cross option for rendering.
    case ReportBarcode::Type::SwissQrCode:
        encoded = encodeQrCode(value, &modules, &error);
        if (barcode->type == ReportBarcode::Type::SwissQrCode)
            item.options |= PreparedItem::SwissCross;
        break;
    }
    if (!encoded) {
        // An encoding failure drops the item and reports the encoder's message.
        reportError(error);
        return false;
    }
    item.data = modules.modules;
    item.dataWidth = modules.width;
    item.text = barcode->showText ? modules.readableText : QString();
    item.font = output.fontIndex(barcode->font);
    item.color = rgbaOf(barcode->color);
    return true;
}

QString ReportEngine::evaluateCompiled(const CompiledText &text, const DisplayFormat *format)
{
    QString out;
    for (const CompiledText::Part &part : text.parts) {
        if (!part.expression) {
            out += part.literal;
            continue;
        }
        // A part that is only TotalPages becomes the placeholder when setup gives no count from an
        // earlier pass; every other expression is evaluated now.
        if (setup.totalPages == 0 && isTotalPagesNode(*part.expression)) {
            out += totalPagesMark;
            continue;
        }
        const QVariant value = evaluateExpression(*part.expression, *this);
        // A display format other than Text formats the value; otherwise it is converted with the
        // design's decimal separator.
        if (format && format->kind != DisplayFormat::Kind::Text)
            out += format->apply(value);
        else
            out += plainText(value, setup.design->decimalSeparator);
    }
    return out;
}

QVariant ReportEngine::evaluateCondition(const QString &condition)
{
    // Parsed trees are cached by source text. A parse failure is cached as null, so it is reported
    // once and afterwards evaluates to an invalid value.
    auto it = conditions.constFind(condition);
    if (it == conditions.constEnd()) {
        QString error;
        std::shared_ptr<ExpressionNode> node(parseExpression(condition, &error));
        if (!node)
            reportError(QStringLiteral("%1: %2").arg(condition, error));
        it = conditions.insert(condition, node);
    }
    return it.value() ? evaluateExpression(*it.value(), *this) : QVariant();
}

QVariant ReportEngine::evaluateText(const QString &expression)
{
    return evaluateCondition(expression);
}

void ReportEngine::runScript(const QString &code, const QString &sender)
{
    if (setup.script)
        setup.script->runBeforePrint(code, sender);
}

void ReportEngine::completeTotalPages()
{
    // pageCount includes each page this engine started, across all design pages.
    const QString total = QString::number(pageCount);
    for (const auto &[pageNo, itemNo] : deferredTotals)
        output.pages[pageNo].items[itemNo].text.replace(totalPagesMark, total);
    deferredTotals.clear();
}

QVariant ReportEngine::fieldValue(const QString &dataSet, const QString &field, bool *found)
{
    // Lookups in the snapshot are case-insensitive because both the field and the keys are
    // lower-cased.
    if (snapshotSet && snapshotSet->userName.compare(dataSet, Qt::CaseInsensitive) == 0) {
        const auto it = snapshot.constFind(field.toLower());
        *found = it != snapshot.constEnd();
        return *found ? it.value() : QVariant();
    }
    ReportDataSet *source = findDataSet(dataSet);
    if (!source) {
        *found = false;
        return QVariant();
    }
    return source->value(field, found);
}

QVariant ReportEngine::variableValue(const QString &name)
{
    // pageCount is never reset per design page, so page numbers run on across design pages.
    if (sameName(name, "Page#") || sameName(name, "Page"))
        return pageCount;
    if (isTotalPagesName(name))
        return setup.totalPages > 0 ? setup.totalPages : pageCount;
    if (sameName(name, "Line#") || sameName(name, "Line"))
        return lineNumber;
    if (sameName(name, "Date"))
        return startTime.date();
    if (sameName(name, "Time"))
        return startTime.time();
    if (sameName(name, "FinalPass"))
        return setup.finalPass;
    // After the built-in names come the variable map and then the unknownValue hook. An error is
    // reported only when both decline the name.
    if (setup.variables && setup.variables->contains(name))
        return setup.variables->value(name);
    if (setup.unknownValue) {
        bool handled = false;
        const QVariant value = setup.unknownValue(name, &handled);
        if (handled)
            return value;
    }
    reportError(QStringLiteral("unknown name \"%1\"").arg(name));
    return QVariant();
}

QVariant ReportEngine::callFunction(const QString &name, const QVariantList &args, bool *found)
{
    *found = false;
    if (setup.functions) {
        // A program function that throws must not end the run.
        try {
            const QVariant result = setup.functions->call(name, args, found);
            // A function set that does not know the name leaves *found false, so the script gets a
            // turn.
            if (*found)
                return result;
        } catch (const std::exception &error) {
            *found = true;
            reportError(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(error.what())));
            return QVariant();
        } catch (...) {
            *found = true;
            reportError(QStringLiteral("%1 failed").arg(name));
            return QVariant();
        }
    }
    if (setup.script)
        return setup.script->callFunction(name, args, found);
    return QVariant();
}

QVariant ReportEngine::aggregateValue(const ExpressionNode &node)
{
    return aggregates.value(node);
}

void ReportEngine::reportError(const QString &message)
{
    // Messages are prefixed with the template and object names and deduplicated, so an error
    // repeated for each record reaches the error handler once.
    const QString full = QStringLiteral("%1: %2: %3").arg(setup.templateName, currentObject, message);
    if (reportedErrors.contains(full))
        return;
    reportedErrors.insert(full);
    if (setup.error)
        setup.error(full);
}
