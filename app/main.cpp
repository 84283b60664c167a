#include "core/Zeb_Config.h"
#include "core/Zeb_ProcessIdentity.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    InitProcessIdentity(arguments);

    OpenMainConfiguration();
    OpenIniVariables();
    OpenDesktopFile();

    CloseDesktopFile();
    CloseIniVariables();
    CloseMainConfiguration();
    RestoreStartDirectory();
    return 0;
}
