#pragma once

#include "ui/Zeb_BaseFrame.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QPointer>
#include <functional>

class QTabWidget;
class TDBM1;

// A tab of the master-data window: the generic mask of one small look-up
// table. When it is activated it tells the window (its owner) to show its
// tab and that it is the active handler.
class TKalvo_StammdatenTabFrame : public TZeb_DB_GenericMaskFrame {
    Q_OBJECT
public:
    explicit TKalvo_StammdatenTabFrame(QWidget *parent = nullptr);
    void ActivateFrame(const QString &handler) override;
    QString TabCaption;

protected:
    // The first time, without sizes of the user's: the mask gets the room its fields need.
    void showEvent(QShowEvent *event) override;

private:
    void fitMask();
    bool fitted_ = false;
};

// The fixed texts: before a text is stored, an empty Info takes Bezeichnung.
// The master-data window and the main tab FestTexte show it; a second one
// answers under "Festtexte_2".
class TKalvo_FesttexteFrame : public TKalvo_StammdatenTabFrame {
    Q_OBJECT
public:
    explicit TKalvo_FesttexteFrame(QWidget *parent = nullptr);
    ~TKalvo_FesttexteFrame() override;
    int InstanceCount(int delta) override;
    void BeforePostRecord(DbDataSet *table) override;

    // The frame of the main tab "FestTexte"; nullptr without the table.
    static QWidget *CreateTabFrame(QWidget *page, const QString &caption, const QString &tableName);
};

// The tab registry of the master-data window: a process-wide list of tab
// names with the factory of each tab's frame. Registering a name that exists
// replaces its factory (and gives back the one replaced); an empty factory
// removes the name. The factory opens its table on the module and
// initialises the frame; nullptr leaves the tab out.
using TKalvoStammdatenTabFactory = std::function<QWidget *(QWidget *parent, TDBM1 &module)>;
TKalvoStammdatenTabFactory RegisterStammdatenTab(const QString &name, TKalvoStammdatenTabFactory factory);
// The registered names in registration order.
QStringList StammdatenTabNames();

// The master-data window: one tab per registered name, named "TS_" + name,
// in the order of [StammDaten] PageOrder of the program INI. It answers
// under its handler name: ACTIVATE_TS (its own name or a tab caption: that
// tab comes to the front and its frame is activated), SELECT_TS_B (a tab by
// caption), ACTIVEHANDLER, SETSTAMMDATTABORDER; the main window's REFRESH,
// OPTIMIZEFRAME and SHOWHIDDENFIELDS go on to the frame of the shown tab.
// GETSTAMMDATA is left to the master-data handler.
class TKalvo_StammdatenFrame : public TZebBaseFrame {
    Q_OBJECT
public:
    explicit TKalvo_StammdatenFrame(QWidget *parent = nullptr);
    ~TKalvo_StammdatenFrame() override;

    // Makes the tabs on the module and registers the handler name.
    void Open(TDBM1 &module, const QString &handlerName);
    static QWidget *CreateTabFrame(QWidget *page, const QString &caption, const QString &tableName);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    int InstanceCount(int delta) override;

    // Appends the captions missing from PageOrder, writes it back and places the tabs in its order.
    void SetTabOrder();
    // The tab's caption before "[", trimmed.
    QString TabCaption(int index) const;
    QWidget *TabFrame(int index) const;
    QString ActiveHandler() const { return activeHandler_; }

    QTabWidget *PageControl = nullptr;

private:
    bool selectTab(const QString &caption);
    void tabChanged(int index);

    QString activeHandler_;
};
