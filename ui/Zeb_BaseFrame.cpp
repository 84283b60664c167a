/*
 * Default behaviour for embedded panels: handler bookkeeping, tracing under the frame's name, and
 * the init and layout flags that TBaseForm's InitFrames and LayoutFrames consult.
 */
#include "ui/Zeb_BaseFrame.h"

#include "core/Zeb_Log.h"
#include "ui/Zeb_PasswordReveal.h"

TZebBaseFrame::TZebBaseFrame(QWidget *parent) : QWidget(parent)
{
}

TZebBaseFrame::~TZebBaseFrame()
{
    ::UnregisterHandler(this);
}

bool TZebBaseFrame::Execute(const QString &, const QString &, QString &)
{
    return false;
}

QString TZebBaseFrame::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

QString TZebBaseFrame::Help(int) const
{
    return QStringLiteral("no help available");
}

void TZebBaseFrame::HandlerNameAdded(const QString &name)
{
    handlerName_ = name;
    if (primaryHandlerName_.isEmpty())
        primaryHandlerName_ = name;
}

// With the base InstanceCount always 0 this returns `base` unchanged. A subclass reporting 3
// instances turns "GRID" into "GRID_3".
QString TZebBaseFrame::HandlerNameFor(const QString &base)
{
    const int count = InstanceCount(0);
    return count > 1 ? base + QLatin1Char('_') + QString::number(count) : base;
}

int TZebBaseFrame::InstanceCount(int)
{
    TraceFrame(QStringLiteral("no refcount for this class"), TRACE_DEBUG);
    return 0;
}

// Names given to SetHandlerNames are registered here, not at construction, so they must be set
// before InitFrame runs.
void TZebBaseFrame::InitFrame()
{
    TraceFrame(QStringLiteral("initBaseFrame()"), TRACE_INVOC);
    if (!pendingNames_.isEmpty())
        RegisterHandler(pendingNames_);
    TPasswordReveal::Install(this);
    needsInit_ = false;
}

// Only sets layoutDone_. The returned old value lets an override tell whether this is the first
// layout.
bool TZebBaseFrame::LayoutFrame()
{
    TraceFrame(QStringLiteral("SetFrameLayout()"), TRACE_INVOC);
    const bool before = layoutDone_;
    layoutDone_ = true;
    return before;
}

void TZebBaseFrame::SetHandlerNames(const QString &names)
{
    pendingNames_ = names;
}

// Unlike TBaseForm, the names are passed on as given, without splitting or checks for names
// already registered.
void TZebBaseFrame::RegisterHandler(const QString &names)
{
    ::RegisterHandler(this, names);
}

void TZebBaseFrame::TraceFrame(const QString &text, int category) const
{
    Trace(text, objectName().isEmpty() ? ClassName() : objectName(), category);
}
