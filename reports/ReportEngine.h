#pragma once

#include "reports/BandLayout.h"
#include "reports/CompiledText.h"
#include "reports/ExpressionContext.h"
#include "reports/ReportAggregates.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <vector>

class PreparedReport;
class ReportBand;
class ReportDataSet;
class ReportFunctions;
class ReportObject;
class ReportPage;
class ReportScript;
class ReportTemplate;
class ReportVariables;
struct PreparedPage;

// What one preparation works with.
struct EngineSetup {
    ReportTemplate *design = nullptr; // a working copy: scripts may change it
    QString templateName;             // for error messages
    QList<ReportDataSet *> dataSets;
    ReportVariables *variables = nullptr;
    const ReportFunctions *functions = nullptr;
    ReportScript *script = nullptr; // null: the report has no script
    std::function<QVariant(const QString &name, bool *handled)> unknownValue;
    std::function<void(const QString &message)> error;
    // Known from an earlier pass; 0 when not known yet.
    int totalPages = 0;
    bool finalPass = true;
};

// Lays out the pages of a report: bands in their order, data bands over
// their records with groups and columns, stretching, page breaks and
// splitting, page header and footer on every page.
class ReportEngine : public ExpressionContext {
public:
    ReportEngine(const EngineSetup &setup, PreparedReport &output);

    // Appends the pages to the output. Texts that only print the total page
    // count are completed at the end; other uses of it need a second pass
    // (needsSecondPass()).
    void run();
    int pagesPrinted() const { return pageCount; }
    bool needsSecondPass() const { return totalPagesInExpressions; }
    // A report expression in the current state of the run (for scripts).
    QVariant evaluateText(const QString &expression);

    QVariant fieldValue(const QString &dataSet, const QString &field, bool *found) override;
    QVariant variableValue(const QString &name) override;
    QVariant callFunction(const QString &name, const QVariantList &args, bool *found) override;
    QVariant aggregateValue(const ExpressionNode &node) override;
    void reportError(const QString &message) override;

private:
    struct Group {
        ReportBand *header = nullptr;
        ReportBand *footer = nullptr;
        QVariant value;
    };
    struct ColumnCursor {
        int column = 0;
        double rowTop = 0;
        double rowHeight = 0;
        const ReportBand *band = nullptr;
    };

    void processPage(ReportPage *page);
    void prepareObjects(ReportPage *page);
    ReportBand *dataBandFor(ReportBand *band, const QString &named) const;
    void startPage(bool first);
    void finishPage();
    void newPage();
    // Continues in the next page column, or on a new page after the last.
    void newColumnOrPage();
    double pageColumnWidth() const;
    double columnLeft() const;
    double contentBottom() const;
    void printFixedBand(ReportBand *band, double top);
    void printBand(ReportBand *band);
    void printChild(ReportBand *band);
    void printColumnRecord(ReportBand *band, const BandInstance &instance);
    void flushColumns();
    void placeBand(const BandInstance &instance, double left, double top);
    void runMaster(ReportBand *master);
    std::vector<Group> groupsOf(ReportBand *master) const;
    BandInstance layoutBand(ReportBand *band);
    bool layoutObject(ReportObject *object, LaidOutItem *laid);
    bool layoutText(ReportObject *object, LaidOutItem *laid);
    bool layoutPicture(ReportObject *object, LaidOutItem *laid);
    bool layoutBarcode(ReportObject *object, LaidOutItem *laid);
    const CompiledText &compiled(ReportObject *object, const QString &text, const QString &delimiters);
    QString evaluateCompiled(const CompiledText &text, const struct DisplayFormat *format);
    QVariant evaluateCondition(const QString &condition);
    void runScript(const QString &code, const QString &sender);
    void takeSnapshot(ReportDataSet *dataSet);
    void completeTotalPages();
    ReportDataSet *findDataSet(const QString &name) const;

    EngineSetup setup;
    PreparedReport &output;
    ReportPage *page = nullptr;
    int pageIndex = -1; // index into output.pages
    int pageCount = 0;
    int firstPageIndex = 0;
    double cursorY = 0;
    int bandsOnPage = 0;
    int bandsInColumn = 0; // bands in the current page column
    int pageColumn = 0;
    double columnTop = 0;    // where the page columns begin on this page
    double columnBottom = 0; // the lowest end of the page columns left so far
    int titleBands = 0;
    bool pageFooterReserved = false;
    ColumnCursor columns;
    int lineNumber = 0;
    QDateTime startTime;
    QString currentObject;
    bool totalPagesInExpressions = false;
    bool insideFooters = false;

    QHash<QString, ReportDataSet *> dataSets; // lower-case user name
    ReportAggregates aggregates;
    struct CachedText {
        QString text;
        CompiledText compiled;
    };
    QHash<const ReportObject *, CachedText> texts;
    QHash<QString, std::shared_ptr<ExpressionNode>> conditions;
    QHash<QString, int> imageCache;
    QSet<QString> reportedErrors;
    ReportDataSet *snapshotSet = nullptr;
    QHash<QString, QVariant> snapshot;     // lower-case field name
    QList<QPair<int, int>> deferredTotals; // page index, item index
};
