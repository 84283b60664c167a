#pragma once

#include <QScrollArea>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QFormLayout;
class QWidget;
class ReportDesignerDocument;
class ReportObject;
class ReportResources;

// The properties of what is selected: objects (edits apply to every selected
// object of the fitting kind), a band, or the page when nothing is selected.
// Lengths are millimetres. Every change is one undo step of the document.
class ReportDesignerProperties : public QScrollArea {
    Q_OBJECT

public:
    ReportDesignerProperties(ReportDesignerDocument &document, const ReportResources *resources,
                             QWidget *parent = nullptr);

    void setDataSetNames(const QStringList &names);
    void setPageOptionsAllowed(bool allowed);
    // The widget that edits a property, by its caption key (for tests).
    QWidget *editor(const QString &key) const;

signals:
    void editTextRequested(const QString &objectName);
    void editScriptRequested();

private:
    using Getter = std::function<QVariant()>;
    using Setter = std::function<void(const QVariant &)>;

    void rebuild();
    void refresh();
    void buildObject();
    void buildText(ReportObject *first);
    void buildPicture();
    void buildLine();
    void buildRectangle();
    void buildBarcode();
    void buildBand();
    void buildPage();
    void addHeading(const QString &text);
    void addMm(const char *key, Getter get, Setter set);
    void addNumber(const char *key, Getter get, Setter set, double minimum, double maximum, int decimals,
                   const QString &suffix = QString());
    void addCheck(const char *key, Getter get, Setter set);
    void addChoice(const char *key, const QList<QPair<QString, QVariant>> &choices, Getter get, Setter set,
                   bool editable = false);
    void addLine(const char *key, Getter get, Setter set);
    void addColor(const char *key, Getter get, Setter set);
    void addFont();
    void addFrame();
    void addButton(const char *key, const std::function<void()> &clicked);
    void editObjects(const QString &text, const std::function<void(ReportObject &)> &edit);

    ReportDesignerDocument &document;
    const ReportResources *resources;
    QWidget *form = nullptr;
    QFormLayout *layout = nullptr;
    std::vector<std::function<void()>> refreshers;
    QHash<QString, QWidget *> editors;
    QStringList dataSets;
    bool pageOptions = true;
    bool refreshing = false;
};
