// The program with a record held in edit, for the tests of how the program
// ends (built as tests/editing_station/Kalvorix, so that it is the program by
// name): runs the program's start and end sequence and, as soon as its event
// loop runs, opens the table Kunden on the database module, puts the record
// with KundenNr 1 into edit, changes its name without posting and prints
// EDITING (or ERROR with the reason) on standard output.
#include "app/KalvoStartup.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbTable.h"

#include <QApplication>
#include <QTimer>
#include <iostream>

namespace {

void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

void editFirstCustomer()
{
    TDBM *module = DBM();
    if (!module) {
        say(QStringLiteral("ERROR no database module"));
        return;
    }
    // A table of the module, freed with it as the module's own tables are.
    auto *table = new DbTable(module->DataBase.get(), module);
    table->setTableName(QStringLiteral("Kunden"));
    if (!table->open() || !table->findKey({QStringLiteral("1")}) || !table->edit()) {
        say(QStringLiteral("ERROR %1 %2").arg(table->lastError().code()).arg(table->lastError().message()));
        return;
    }
    table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("nicht gespeichert"));
    say(QStringLiteral("EDITING"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    KalvoStartup startup(QCoreApplication::arguments());
    // Delivered by the program's event loop, before the EXEC= commands run.
    QTimer::singleShot(0, &application, editFirstCustomer);
    return startup.Run();
}
