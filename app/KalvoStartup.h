#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TAbstractHandler;
class TKalvo_Main;
class tDLLController;
class TMessageController;
class TSignalWatcher;

// The command lines of the EXEC= arguments, in order.
QStringList ExecCommands(const QStringList &arguments);

// Runs the main block; an exception that reaches it is shown in the
// "MainError;" box and gives exit status 1.
int RunGuarded(const std::function<int()> &mainBlock);

// The program's start and end: every process-wide service and module is
// created here in its order and freed in reverse order.
class KalvoStartup {
public:
    // `arguments` as QCoreApplication::arguments() gives them (program first).
    explicit KalvoStartup(const QStringList &arguments);
    ~KalvoStartup();
    KalvoStartup(const KalvoStartup &) = delete;
    KalvoStartup &operator=(const KalvoStartup &) = delete;

    // Start, message loop, end; returns the exit status.
    int Run();

private:
    void openServices();
    int mainBlock();
    void createModules();
    void postExecCommands();
    void closeServices();

    QStringList arguments_;
    bool firstInstance_ = true;
    std::unique_ptr<TMessageController> bus_;
    // Runs the EXEC= lines from the bus queue and logs their answers.
    std::unique_ptr<TAbstractHandler> execRunner_;
    std::unique_ptr<tDLLController> plugins_;
    std::vector<std::unique_ptr<QObject>> modules_;
    TKalvo_Main *mainWindow_ = nullptr;
    // Kept to the very end, so that the time limit covers the whole end sequence.
    std::unique_ptr<TSignalWatcher> signalWatcher_;
};
