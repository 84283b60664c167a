/*
 * Lets a widget receive bus messages as a named handler. Names given to SetHandlerNames wait until
 * the widget is shown, then go through RegisterHandler. RegisterHandler keeps a semicolon list of
 * the names already held, and the destructor unregisters the widget from the global registry.
 */
#include "core/Zeb_BaseForm.h"

#include "core/Zeb_TextUtils.h"

TBaseForm::TBaseForm(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

TBaseForm::~TBaseForm()
{
    ::UnregisterHandler(this);
}

void TBaseForm::RegisterHandler(const QString &names)
{
    const QString separator = QStringLiteral(";");
    QStringList fresh;
    for (const QString &name : WordList(names, QStringLiteral(",; "))) {
        // A name is kept once per call: for "A,a;B", with nothing registered yet, fresh becomes A
        // and B.
        if (!IsIncluded(name, registeredNames_, separator, true) && !fresh.contains(name, Qt::CaseInsensitive))
            fresh << name;
    }
    // Names are recorded only when the global registration succeeds, so a failed name is tried
    // again on the next show.
    if (fresh.isEmpty() || !::RegisterHandler(this, fresh.join(QLatin1Char(','))))
        return;
    for (const QString &name : std::as_const(fresh))
        registeredNames_ += name + separator;
}

void TBaseForm::SetHandlerNames(const QString &names)
{
    pendingNames_ = names;
}

bool TBaseForm::Execute(const QString &, const QString &, QString &)
{
    return false;
}

QString TBaseForm::ClassName() const
{
    return QString::fromLatin1(metaObject()->className());
}

void TBaseForm::HandlerNameAdded(const QString &name)
{
    handlerName_ = name;
    if (primaryHandlerName_.isEmpty())
        primaryHandlerName_ = name;
}

void TBaseForm::showEvent(QShowEvent *event)
{
    if (!pendingNames_.isEmpty())
        RegisterHandler(pendingNames_);
    QWidget::showEvent(event);
}
