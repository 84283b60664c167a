/*
 * Tree of the design: pages, their bands sorted by vertical position, and each band's objects. The
 * tree and the document's selection follow each other in both directions. rebuild refills the tree
 * on every document change, showSelection mirrors the document's selection into it, and
 * takeSelection sends the user's choice back. The syncing flag stops selection changes made by
 * code from feeding back into the document. takeSelection queues its work, so a page switch's
 * rebuild runs after the tree's own signal has returned.
 */
#include "reports/ui/ReportDesignerTree.h"

#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"
#include "reports/ui/ReportDesignerCaptions.h"
#include "reports/ui/ReportDesignerDocument.h"

#include <QHeaderView>

namespace {
// Maps an object kind to the caption key of its insert action; the tree reuses that caption as the
// kind's label in the Content column. An unlisted kind gives an empty key.
QString objectKindKey(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("InsertText");
    case ReportObject::Kind::Picture:
        return QStringLiteral("InsertPicture");
    case ReportObject::Kind::Line:
        return QStringLiteral("InsertLine");
    case ReportObject::Kind::Rectangle:
        return QStringLiteral("InsertRectangle");
    case ReportObject::Kind::Barcode:
        return QStringLiteral("InsertBarcode");
    }
    return QString();
}

// A short hint of what a text prints, so that "Memo17" can be told apart.
QString objectHint(const ReportObject &object)
{
    if (object.kind() != ReportObject::Kind::Text)
        return QString();
    // simplified() collapses runs of whitespace, line breaks included, to single spaces. A
    // 40-character text becomes its first 27 characters plus an ellipsis, 28 in all.
    QString text = static_cast<const ReportText &>(object).effectiveText().simplified();
    if (text.size() > 28)
        text = text.left(27) + QChar(0x2026);
    return text;
}
} // namespace

ReportDesignerTree::ReportDesignerTree(ReportDesignerDocument &document, const ReportResources *resources,
                                       QWidget *parent)
    : QTreeWidget(parent), document(document), resources(resources)
{
    setColumnCount(2);
    // Column 0 holds the name; column 1 holds a kind caption or a text hint.
    setHeaderLabels({designerText(resources, "Name"), designerText(resources, "Content")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Extended selection lets several objects be chosen with Ctrl or Shift.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every document change refills the tree from scratch, and rebuild sets the expansion again.
    connect(&document, &ReportDesignerDocument::changed, this, &ReportDesignerTree::rebuild);
    connect(&document, &ReportDesignerDocument::selectionChanged, this, &ReportDesignerTree::showSelection);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ReportDesignerTree::takeSelection);
    rebuild();
}

void ReportDesignerTree::rebuild()
{
    // clear() and the new items can fire itemSelectionChanged; syncing makes takeSelection ignore
    // them.
    syncing = true;
    clear();
    const auto &pages = document.design().pages();
    for (int index = 0; index < static_cast<int>(pages.size()); ++index) {
        const ReportPage &page = *pages.at(index);
        auto *pageItem = new QTreeWidgetItem(this, {page.name, designerText(resources, "Page")});
        pageItem->setData(0, KindRole, PageEntry);
        // Page entries store their index under NameRole, while bands and objects store their name.
        // takeSelection reads pages with toInt and the others with toString.
        pageItem->setData(0, NameRole, index);
        // Works on a sorted copy of the band pointers; stable_sort keeps the stored order for
        // bands with equal top.
        for (const ReportBand *band : [&] {
                 std::vector<ReportBand *> sorted;
                 for (const auto &b : page.bands())
                     sorted.push_back(b.get());
                 std::stable_sort(sorted.begin(), sorted.end(),
                                  [](const ReportBand *a, const ReportBand *b) { return a->top < b->top; });
                 return sorted;
             }()) {
            // The caption key is "Band" plus the kind name, for example "BandMasterData".
            const QString kind =
                designerText(resources, (QStringLiteral("Band") + bandKindName(band->kind())).toLatin1().constData());
            auto *bandItem = new QTreeWidgetItem(pageItem, {band->name, kind});
            bandItem->setData(0, KindRole, BandEntry);
            bandItem->setData(0, NameRole, band->name);
            for (const auto &object : band->objects()) {
                QString hint = objectHint(*object);
                // Non-text objects, and texts whose hint is empty, show their kind's caption
                // instead.
                if (hint.isEmpty())
                    hint = designerText(resources, objectKindKey(object->kind()).toLatin1().constData());
                auto *objectItem = new QTreeWidgetItem(bandItem, {object->name, hint});
                objectItem->setData(0, KindRole, ObjectEntry);
                objectItem->setData(0, NameRole, object->name);
            }
        }
        // Only the current page is expanded, but every band is expanded, so opening another page
        // shows its objects at once.
        pageItem->setExpanded(index == document.currentPageIndex());
        for (int i = 0; i < pageItem->childCount(); ++i)
            pageItem->child(i)->setExpanded(true);
    }
    syncing = false;
    // The selection is applied again because clear() dropped it.
    showSelection();
}

void ReportDesignerTree::showSelection()
{
    syncing = true;
    clearSelection();
    const QStringList objects = document.selectedObjectNames();
    const QString band = document.selectedBandName();
    QTreeWidgetItemIterator it(this);
    QTreeWidgetItem *first = nullptr;
    while (*it) {
        QTreeWidgetItem *item = *it;
        const int kind = item->data(0, KindRole).toInt();
        const QString name = item->data(0, NameRole).toString();
        // Page entries are never marked selected. A band is selected only when its name equals the
        // document's selected band name.
        const bool selected = (kind == ObjectEntry && objects.contains(name)) || (kind == BandEntry && name == band);
        if (selected) {
            item->setSelected(true);
            if (!first)
                first = item;
        }
        ++it;
    }
    // Scrolls to the first match in tree order.
    if (first)
        scrollToItem(first);
    syncing = false;
}

void ReportDesignerTree::takeSelection()
{
    // Skips changes made by rebuild or showSelection themselves.
    if (syncing)
        return;
    QStringList objects;
    QString band;
    int page = -1;
    // All selected objects are collected, but of several bands or pages only the last in
    // selectedItems counts.
    for (QTreeWidgetItem *item : selectedItems()) {
        const int kind = item->data(0, KindRole).toInt();
        if (kind == ObjectEntry)
            objects << item->data(0, NameRole).toString();
        else if (kind == BandEntry)
            band = item->data(0, NameRole).toString();
        else
            page = item->data(0, NameRole).toInt();
    }
    // Switching pages rebuilds this tree: it happens after the selection
    // signal has returned.
    QMetaObject::invokeMethod(
        this,
        [this, objects, band, page] {
            // If only a page entry was chosen, that page becomes current and the selection is
            // cleared. Otherwise the page that owns the first object, or the band, is made current
            // before selecting, so the canvas shows what was chosen.
            if (page >= 0 && objects.isEmpty() && band.isEmpty()) {
                document.setCurrentPage(page);
                document.clearSelection();
                return;
            }
            // If the name matches neither an object nor a band, owner stays null, no page matches
            // and the current page is kept.
            const QString first = objects.isEmpty() ? band : objects.first();
            const ReportPage *owner = nullptr;
            if (ReportObject *object = document.design().findObject(first))
                owner = object->band()->page();
            else if (ReportBand *found = document.design().findBand(first))
                owner = found->page();
            const auto &pages = document.design().pages();
            for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
                if (pages.at(i).get() == owner)
                    document.setCurrentPage(i);
            }
            // Objects take precedence over a band when both are selected.
            if (!objects.isEmpty())
                document.selectObjects(objects);
            else if (!band.isEmpty())
                document.selectBand(band);
        },
        Qt::QueuedConnection);
}
