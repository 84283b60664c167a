/*
 * Creates the Qt application, then runs KalvoStartup and returns its exit status.
 */
#include "app/KalvoStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    KalvoStartup startup(QCoreApplication::arguments());
    return startup.Run();
}
