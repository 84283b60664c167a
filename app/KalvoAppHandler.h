#pragma once

#include "core/Zeb_MessageController.h"

#include <QObject>

// Handler MAIN while the program has no main window: ends the program on EXIT
// and runs the exit countdown on CLOSEKALVO or EXIT with seconds or CANCEL.
// The main window takes these commands over when it exists.
class KalvoAppHandler : public QObject, public TAbstractHandler {
    Q_OBJECT
public:
    explicit KalvoAppHandler(QObject *parent = nullptr);
    ~KalvoAppHandler() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    QString Help(int index) const override;

    // True once EXIT without parameters has arrived.
    bool ExitRequested() const { return exitRequested_; }

private:
    bool exitRequested_ = false;
};
