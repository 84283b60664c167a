// A second station for the backup tests: opens the "Live Backup" window,
// which has no backup module here and looks for the station with the role
// "BackupServer" on the loopback station network.
//
//   kalvo_backup_station <broadcast port> <connection port> <network key>
//       prints ACCEPTED <n> (n: tables the server listed) or REJECTED or
//       NOSERVER, then waits for a line on standard input and ends (the
//       window unregisters as it closes).
#include "core/Zeb_MessageController.h"
#include "core/Zeb_UDP_DataModul.h"
#include "maintenance/ui/Zeb_LiveBackupForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QListWidget>
#include <QSocketNotifier>
#include <iostream>

namespace {

void Say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        Say(QStringLiteral("ERROR usage"));
        return 2;
    }
    TMessageController bus;
    TUDPSettings settings;
    settings.broadcastPort = quint16(args[1].toUInt());
    settings.newConnectionPort = quint16(args[2].toUInt());
    settings.broadcastAddress = QHostAddress(QStringLiteral("127.255.255.255"));
    settings.bindAddress = QHostAddress::LocalHost;
    settings.networkKey = args[3].toUtf8();
    auto stations = std::make_unique<TZeb_UDP_DataModul>(settings, OwnAppIdent(settings.appType));
    auto form = std::make_unique<TZeb_LiveBackupForm>(false, QString(), stations.get());
    form->show();
    TZeb_DB_BackupFrame *frame = form->Frame();
    frame->Connect(10000);
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && !frame->Rejected() && !(frame->Accepted() && frame->Tables()->count() > 0))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (frame->ServerKey().isEmpty())
        Say(QStringLiteral("NOSERVER"));
    else if (frame->Accepted())
        Say(QStringLiteral("ACCEPTED %1").arg(frame->Tables()->count()));
    else
        Say(frame->Rejected() ? QStringLiteral("REJECTED") : QStringLiteral("NOANSWER"));
    // Waits for a line while the station network goes on answering.
    QSocketNotifier input(0, QSocketNotifier::Read);
    bool quit = false;
    QObject::connect(&input, &QSocketNotifier::activated, [&] { quit = true; });
    QDeadlineTimer limit(60000);
    while (!quit && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    form.reset();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    stations.reset();
    return 0;
}
