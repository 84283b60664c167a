#pragma once

#include "core/Zeb_MessageController.h"

#include <QWidget>

// Base of every window of the program. A form is a bus handler: the names
// given with SetHandlerNames are registered when the form is first shown (and
// any time later through RegisterHandler); they are unregistered when the form
// is destroyed. Subclasses override Execute and pass commands they do not know
// on to TBaseForm::Execute.
class TBaseForm : public QWidget, public IMessageHandler {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~TBaseForm() override;

    // Registers each name (separated by any of ",; ") this form has not registered yet.
    void RegisterHandler(const QString &names);
    // Names registered in the show event.
    void SetHandlerNames(const QString &names);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    void HandlerNameAdded(const QString &name) override;

    // The ";"-terminated list of names this form registered.
    QString RegisteredNames() const { return registeredNames_; }
    QString HandlerName() const { return handlerName_; }
    QString PrimaryHandlerName() const { return primaryHandlerName_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString pendingNames_;
    QString registeredNames_;
    QString handlerName_;
    QString primaryHandlerName_;
};
