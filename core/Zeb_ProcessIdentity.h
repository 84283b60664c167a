#pragma once

#include <QString>
#include <QStringList>

// Who this process is: program, station, user and directories. Set once at the
// very beginning of the program (or by a test) and read everywhere else.
struct ProcessIdentity {
    QString programName;   // executable file name up to its first "."
    QString exePath;       // full path of the executable
    QString exeDir;        // directory of the executable, made current again at the end
    QString startDir;      // current directory before WORKPATH was applied
    QString workDir;       // current directory after WORKPATH, with a trailing "/"
    bool workPathUsed = false;
    int stationNumber = 1;
    QString stationText = QStringLiteral("1");
    QString userName;      // login name without blanks
    QString userKey;       // user name for per-user files (see UserKeyOf)
    QString appTitle;      // program name + station text, e.g. "Kalvorix3"
    QString versionText;   // file version of the program, e.g. "0.1.0.0"
    bool developerMode = false; // environment COMPILER=ON
    QStringList arguments; // the program's arguments without the executable
};

// The identity of this process. Before InitProcessIdentity/SetProcessIdentity
// it holds the defaults (program "Kalvorix", station 1, the login name).
const ProcessIdentity &Identity();

// Fills the identity from the program's arguments (argv[0] first) and the
// environment, and applies a WORKPATH= argument by changing the current
// directory (errors are ignored: the program then runs in the start directory).
void InitProcessIdentity(const QStringList &argsWithProgram);

// Replaces the identity, for tests and tools that run without a real command line.
void SetProcessIdentity(const ProcessIdentity &identity);

// Changes the current directory back to the executable's directory when a work
// path was used; the very last step of the program.
void RestoreStartDirectory();

// The value of the first argument that begins with `name` (letter case ignored):
// the text after its "=", up to a further "=" when `stopAtSecondEquals`.
// Returns a null QString when no argument begins with the name.
QString ArgumentValue(const QStringList &arguments, const QString &name, bool stopAtSecondEquals = false);

// The user name capitalised in the letters a-z only, without blanks and without
// the characters "ÄÖÜß\!%&/()[]$".
QString UserKeyOf(const QString &userName);

// The login name of the user running the program, without blanks.
QString LoginUserName();
