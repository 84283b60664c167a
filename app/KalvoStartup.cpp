#include "app/KalvoStartup.h"

#include "app/Kalvo_Main.h"
#include "core/Zeb_Config.h"
#include "core/Zeb_DLLController.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_SignalWatcher.h"
#include "core/Zeb_SingleInstance.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_UDP_DataModul.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/ui/Kalvo_Setup_LAVerkauf.h"
#include "maintenance/Zeb_DB_BackupDatamodul.h"
#include "maintenance/ui/Zeb_LiveBackupForm.h"
#include "maintenance/ui/Zeb_PackForm.h"
#include "reports/Zeb_FR3_DM.h"
#include "reports/ui/ReportModuleUi.h"
#include "ui/Zeb_BaseForm.h"
#include "ui/Zeb_BrowserForm.h"
#include "ui/Zeb_ExitForm.h"
#include "ui/Zeb_SetupPages.h"
#include "ui/Zeb_Startup.h"
#include "ui/Zeb_StartupForm.h"
#include "ui/Zeb_UserInterface.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <stdexcept>

namespace {

void startupStatus(const QString &text)
{
    SendCommand(QStringLiteral("STARTUP"), QStringLiteral("STATUS"), text);
}

void onActivationRequest(const QString &text)
{
    LogOptions options;
    options.level = LOG_INFO;
    LogObject(0, QString(), QStringLiteral("Aufruf durch eine weitere Instanz: ") + text, options);
    ActivatePreviousInstance(text);
}

// Handler KALVOEXEC: EXECLINE <command line> runs the line as if posted and
// logs its answer, so that a script sees what its commands gave.
class TExecLineRunner : public TAbstractHandler {
public:
    TExecLineRunner() { RegisterHandler(QStringLiteral("KALVOEXEC")); }
    ~TExecLineRunner() override { ::UnregisterHandler(this); }

    bool Execute(const QString &command, const QString &parameters, QString &) override
    {
        if (command.compare(QLatin1String("EXECLINE"), Qt::CaseInsensitive) != 0)
            return false;
        const CommandAddress address = ResolveAddress(parameters);
        QString answer;
        const bool handled = SendCommandLine(address.handler, address.line, answer);
        Log(0,
            QStringLiteral("EXEC=") + parameters + QStringLiteral(" -> ") +
                (handled ? QLatin1Char('<') + answer + QLatin1Char('>') : QStringLiteral("nicht ausgeführt")),
            LOG_START);
        return true;
    }
};

} // namespace

QStringList ExecCommands(const QStringList &arguments)
{
    const QString prefix = QStringLiteral("EXEC=");
    QStringList lines;
    for (const QString &argument : arguments) {
        if (argument.startsWith(prefix, Qt::CaseInsensitive))
            lines << argument.mid(prefix.size());
    }
    return lines;
}

int RunGuarded(const std::function<int()> &mainBlock)
{
    try {
        return mainBlock();
    } catch (const std::exception &error) {
        ShowError(0, QStringLiteral("MainError;") + QString::fromLocal8Bit(error.what()), nullptr, true);
    } catch (...) {
        ShowError(0, QStringLiteral("MainError;"), nullptr, true);
    }
    return 1;
}

KalvoStartup::KalvoStartup(const QStringList &arguments) : arguments_(arguments)
{
}

KalvoStartup::~KalvoStartup() = default;

int KalvoStartup::Run()
{
    InstallWidgetUserInterface();
    InstallBrowseWindow();
    InitProcessIdentity(arguments_);
    firstInstance_ = AcquireFirstInstance();
    openServices();
    const int status = RunGuarded([this] { return mainBlock(); });
    closeServices();
    return status;
}

void KalvoStartup::openServices()
{
    OpenMainConfiguration();
    OpenIniVariables();
    bus_ = std::make_unique<TMessageController>();
    // Shutdown and logout end the program the way EXIT does.
    signalWatcher_ = std::make_unique<TSignalWatcher>(Settings().signalExitLimit);
    QObject::connect(signalWatcher_.get(), &TSignalWatcher::Received,
                     [](int signalNumber) { ExitOnSignal(TSignalWatcher::SignalName(signalNumber)); });
    InstallTraceBoxes();
    OpenDesktopFile();
    ApplyProgramFont();
    ShowStartupForm();
    startupStatus(QStringLiteral("Reading Inifile"));
}

int KalvoStartup::mainBlock()
{
    if (!firstInstance_ && !Settings().mehrfachStart) {
        ShowInfo(0, QStringLiteral("Das Programm ist bereits einmal gestartet"));
        ActivatePreviousInstance(QString());
        return 0;
    }
    if (TSingleInstance *lock = FirstInstanceLock(); lock && lock->IsFirst())
        QObject::connect(lock, &TSingleInstance::ActivationRequested, lock, onActivationRequest);

    createModules();
    postExecCommands();

    // The message loop runs until the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    return QCoreApplication::exec();
}

void KalvoStartup::createModules()
{
    // The application-wide modules in their start order, each announced on the
    // start-up window: icons, business database module, utilities, report
    // module, e-mail, web shop, station messaging, backup, and last the main
    // window. Each module adds its step here when it exists. The program runs
    // until the main window closes.
    startupStatus(QStringLiteral("Loading Plugins ..."));
    plugins_ = std::make_unique<tDLLController>(PluginDirectory());
    // The database module comes first and, as the first module, is freed last.
    auto database = std::make_unique<TDBM1>();
    if (!database->StartUp())
        throw std::runtime_error("Die Datenbank kann nicht geöffnet werden");
    // The sales-document helper works on the order table until the order
    // mask binds it to its own data source.
    auto helper = std::make_unique<TETVerkauf>();
    helper->Bind(database->Table(QStringLiteral("Verkauf")));
    TDBM1 *databaseModule = database.get();
    modules_.push_back(std::move(database));
    modules_.push_back(std::move(helper));
    // The report module binds the engine to the tables the database module opened.
    InstallReportUi();
    modules_.push_back(std::make_unique<TFR3_DM>());
    auto stations = std::make_unique<TZeb_UDP_DataModul>();
    auto backup = std::make_unique<TZeb_DB_BackupDatamodul>(databaseModule, stations.get());
    InstallBackupWindows(stations.get());
    InstallMaintenanceWindows(backup.get());
    modules_.push_back(std::move(stations));
    modules_.push_back(std::move(backup));
    // The program's own tree line first, so its nodes lead the settings tree.
    TKalvo_SetupForm::EnsureItem1();
    RegisterCoreSetupPages();
    RegisterVerkaufSetupPage();
    startupStatus(QStringLiteral("MainForm..."));
    auto mainWindow = std::make_unique<TKalvo_Main>();
    mainWindow_ = mainWindow.get();
    QObject::connect(mainWindow_, &TMainForm::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    modules_.push_back(std::move(mainWindow));
    mainWindow_->show();
}

void KalvoStartup::postExecCommands()
{
    const QStringList lines = ExecCommands(Identity().arguments);
    if (lines.isEmpty())
        return;
    execRunner_ = std::make_unique<TExecLineRunner>();
    for (const QString &line : lines)
        PostLine(QStringLiteral("@KALVOEXEC.EXECLINE ") + line, true);
}

void KalvoStartup::closeServices()
{
    execRunner_.reset();
    if (TZeb_DB_BackupDatamodul *backup = BackupModule())
        backup->BackupOnExit();
    while (!modules_.empty())
        modules_.pop_back();
    mainWindow_ = nullptr;
    ClearSetupPages();
    FreeTableSettings();
    plugins_.reset();
    delete Zeb_ExitForm();
    delete Zeb_StartupForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CloseDesktopFile();
    bus_.reset();
    CloseIniVariables();
    CloseMainConfiguration();
    ReleaseFirstInstance();
    RestoreStartDirectory();
}
