#pragma once

#include "core/Zeb_MessageController.h"

#include <QWidget>

// Base of every embedded panel of the program. A frame is a bus handler: it
// registers its names when it initialises (InitFrame) and unregisters when it
// is destroyed. Subclasses override Execute and pass commands they do not
// know on to TZebBaseFrame::Execute, which handles none.
class TZebBaseFrame : public QWidget, public IMessageHandler {
    Q_OBJECT
public:
    explicit TZebBaseFrame(QWidget *parent = nullptr);
    ~TZebBaseFrame() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;
    QString Help(int index) const override;
    void HandlerNameAdded(const QString &name) override;

    // The handler name for an instance: `base`, or base + "_" + the instance
    // count when more than one instance of the class exists.
    virtual QString HandlerNameFor(const QString &base);
    // Changes the count of live instances of the class by `delta` and returns
    // it. Classes that count their instances override it; the base keeps no
    // count and answers 0.
    virtual int InstanceCount(int delta);

    // Registers the names given with SetHandlerNames and clears the
    // needs-init flag; subclasses extend it with their own start.
    virtual void InitFrame();
    // Lays out the frame; returns whether it had been laid out before.
    virtual bool LayoutFrame();

    // Names registered when the frame initialises.
    void SetHandlerNames(const QString &names);
    void RegisterHandler(const QString &names);

    QString HandlerName() const { return handlerName_; }
    QString PrimaryHandlerName() const { return primaryHandlerName_; }
    int InstanceNumber() const { return instanceNumber_; }
    void SetInstanceNumber(int number) { instanceNumber_ = number; }
    bool LayoutDone() const { return layoutDone_; }
    bool NeedsInit() const { return needsInit_; }
    bool NeedsCaptionTranslation() const { return needsCaptionTranslation_; }
    void SetNeedsCaptionTranslation(bool needed) { needsCaptionTranslation_ = needed; }

protected:
    // A trace line with the frame's name as source.
    void TraceFrame(const QString &text, int category) const;

private:
    QString pendingNames_;
    QString handlerName_;
    QString primaryHandlerName_;
    int instanceNumber_ = 0;
    bool layoutDone_ = false;
    bool needsInit_ = true;
    bool needsCaptionTranslation_ = true;
};
