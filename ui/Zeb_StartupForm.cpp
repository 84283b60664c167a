/*
 * Start-up progress window that also acts as the STARTUP command handler. The constructor records
 * the window in a file-level pointer, and the destructor clears it. As a result, Zeb_StartupForm
 * and ShowStartupForm see at most one live window. "STATUS" shows and logs a step and may pause
 * the start, and "CLOSEFORM" frees the window.
 */
#include "ui/Zeb_StartupForm.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Only the destructor of the recorded form resets this, so a freed form is never handed out.
TZeb_StartupForm *currentStartupForm = nullptr;

} // namespace

TZeb_StartupForm::TZeb_StartupForm(int viewDelay, QWidget *parent) : TBaseForm(parent), ViewDelay(viewDelay)
{
    setObjectName(QStringLiteral("Zeb_StartupForm"));
    setWindowTitle(QStringLiteral("Kalvorix Start"));

    Image1 = new QLabel(this);
    Image1->setScaledContents(true);
    Image1->setFixedSize(64, 64);
    Image1->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    Label1 = new QLabel(QStringLiteral("Kalvorix"), this);
    QFont titleFont = Label1->font();
    titleFont.setPointSize(titleFont.pointSize() * 2);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Label2 = new QLabel(MessageText(2110, QString()), this);
    Label3 = new QLabel(StartupVersionText(), this);
    StaticText1 = new QLabel(QStringLiteral("initializing..."), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addWidget(Label1, 0, Qt::AlignHCenter);
    layout->addWidget(Label2, 0, Qt::AlignHCenter);
    layout->addWidget(Label3, 0, Qt::AlignHCenter);
    layout->addWidget(StaticText1);

    SetHandlerNames(QStringLiteral("STARTUP"));
    currentStartupForm = this;
}

TZeb_StartupForm::~TZeb_StartupForm()
{
    if (currentStartupForm == this)
        currentStartupForm = nullptr;
}

bool TZeb_StartupForm::Execute(const QString &command, const QString &parameters, QString &result)
{
    if (command.compare(QLatin1String("STATUS"), Qt::CaseInsensitive) == 0) {
        LogObject(0, this, parameters, LogOptions{LOG_CREATE, true, false, QString()});
        // repaint paints at once instead of waiting for the event loop, which the ongoing start is
        // blocking.
        StaticText1->setText(parameters);
        StaticText1->repaint();
        // The calling thread sleeps here: with a ViewDelay of 300, each step stays readable for at
        // least 0.3 s.
        if (ViewDelay > 0)
            QThread::msleep(static_cast<unsigned long>(ViewDelay));
        return true;
    }
    if (command.compare(QLatin1String("CLOSEFORM"), Qt::CaseInsensitive) == 0) {
        // The bus tolerates a handler that frees itself during its own command.
        delete this;
        return true;
    }
    return TBaseForm::Execute(command, parameters, result);
}

TZeb_StartupForm *Zeb_StartupForm()
{
    return currentStartupForm;
}

TZeb_StartupForm *ShowStartupForm()
{
    if (!Settings().startupLogoEnabled)
        return nullptr;
    // The constructor stores itself in currentStartupForm, so the new pointer need not be kept.
    // Later calls only show the existing form again.
    if (!currentStartupForm)
        new TZeb_StartupForm(Settings().startupLogoViewDelay);
    currentStartupForm->show();
    return currentStartupForm;
}

QString StartupVersionText()
{
    const QFileInfo exe(Identity().exePath);
    QString format = Settings().dateTimeFormat;
    // An empty configured format falls back to day.month.year hours:minutes.
    if (format.isEmpty())
        format = QStringLiteral("dd.MM.yyyy hh:mm");
    QString text = QStringLiteral("Version ") + Identity().versionText;
    // Without the executable file, the text is just "Version " plus the version.
    if (exe.exists())
        text += QStringLiteral("  /  ") + exe.lastModified().toString(format);
    return text;
}
