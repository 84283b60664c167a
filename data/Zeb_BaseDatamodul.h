#pragma once

#include "core/Zeb_MessageController.h"

#include <QObject>
#include <QString>

// A data module (a non-visual container of components) that takes part in
// the command bus under a handler name.
class TZeb_BaseDatamodul : public QObject, public TAbstractHandler {
    Q_OBJECT
public:
    explicit TZeb_BaseDatamodul(QObject *parent = nullptr);
    ~TZeb_BaseDatamodul() override;

    virtual QString GetHelpText() const;
    // True when the command was handled; `result` may carry an answer.
    virtual bool ExecCommand(const QString &command, const QString &parameters, QString &result);

    // Stores the handler name and registers on the bus.
    void RegisterHandler(const QString &name);
    const QString &HandlerName() const { return handlerName_; }

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    QString Help(int index) const override;

private:
    QString handlerName_;
};
