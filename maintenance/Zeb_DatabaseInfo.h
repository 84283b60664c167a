#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TDBM;

// The lines of the window "Database Information", each caption and value:
// engine and version, where the database, its backup and the temporary files
// lie (relative to the program folder when inside it), how the connection is
// secured, the station and user, the operating system, the versions of the
// libraries in use. The machine's addresses come separately.
QList<QPair<QString, QString>> DatabaseInfoLines(TDBM *database, const QString &serverVersion);
// The machine's IP addresses, one a line.
QString MachineAddresses();
// "TLS <version>, <cipher>" of the PostgreSQL connection, "ohne TLS" when it
// has none, "lokal" for the embedded engine.
QString ConnectionSecurity(TDBM *database);
