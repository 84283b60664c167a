// A second process writing to a log file, for the tests of purging the log
// while lines are appended:
//
//   kalvo_log_helper <file> <count>
//       appends the lines "Helfer <n>" for n = 1..count through Log, then prints DONE
#include "core/Zeb_Log.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const QString file = arguments.at(1);
    const int count = arguments.at(2).toInt();
    for (int n = 1; n <= count; ++n)
        Log(0, QStringLiteral("Helfer %1").arg(n), LOG_ERROR, true, true, file);
    std::cout << "DONE" << std::endl;
    return 0;
}
