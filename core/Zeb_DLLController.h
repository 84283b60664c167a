#pragma once

#include "core/Zeb_MessageController.h"

#include <QFunctionPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QLibrary;

// Plug-ins are shared libraries (*.so) in the plug-in folder that export these
// C functions:
//   DLLINTERFACE   (required)  kept with the entry, never called by the program
//   DLLACTIVATE    (optional)  kept with the entry, never called by the program
//   DLLGETVERSION  (required)  const char *DLLGETVERSION(int item): a UTF-8 text,
//                              zero-terminated and valid while the library is loaded
using TDLLGetVersion = const char *(*)(int item);

// What DLLGETVERSION tells for each item.
enum TDLLVersionItem : int {
    DLL_INFO = 0,     // general information ("DLL-Info")
    DLL_GROUP = 1,    // group name
    DLL_MODULE = 2,   // module name
    DLL_VERSION = 3,  // version
    DLL_DATABASE = 4, // database engine the plug-in was built for
    DLL_COMPILER = 5, // compiler
};

// The database engine a plug-in must have been built for: the program's own
// engine layer over SQLite and PostgreSQL, "KALVORIX-SQL". A plug-in that uses
// no database names "<NODATABASE>". Plug-ins built for anything else are refused.
extern const QString kPluginDatabaseEngine;
extern const QString kPluginNoDatabase;

// One loaded plug-in; unloads its library when freed.
class tDLLObject {
public:
    tDLLObject(std::unique_ptr<QLibrary> library, QFunctionPointer dllInterface, QFunctionPointer dllActivate,
               TDLLGetVersion getVersion);
    ~tDLLObject();
    tDLLObject(const tDLLObject &) = delete;
    tDLLObject &operator=(const tDLLObject &) = delete;

    // The text DLLGETVERSION gives for the item.
    QString Version(int item) const;

    QString FileName; // full path
    QString GroupName;
    QString ModuleName;
    QFunctionPointer DllInterface = nullptr;
    QFunctionPointer DllActivate = nullptr; // null when the plug-in has none
    TDLLGetVersion GetVersion = nullptr;

private:
    std::unique_ptr<QLibrary> library_;
};

// The plug-ins loaded at start: every library of the plug-in folder that
// identifies itself as a plug-in of this program stays loaded until the end of
// the run. Bus handler "DLLController" (command DLLLIST). The newest controller
// is the global one until it is freed.
class tDLLController : public TAbstractHandler {
public:
    // Loads the plug-ins of the folder (created when missing).
    explicit tDLLController(const QString &directory);
    // Unloads every plug-in.
    ~tDLLController() override;

    // Unloads every entry whose group and module equal the given ones (letter
    // case ignored); "*" stands for any group or module.
    void Unload(const QString &group, const QString &module);

    QString Directory() const { return directory_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    const tDLLObject *Entry(int index) const;
    // "group=module" of each entry, in load order.
    QStringList Keys() const;
    // The lines DLLLIST writes: a header with the count, then one per entry.
    QStringList ListLines() const;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString ClassName() const override;

private:
    void load(const QString &fileName);

    QString directory_;
    std::vector<std::unique_ptr<tDLLObject>> entries_;
};

// The global plug-in list; null when none exists.
tDLLController *DLLController();

// [DEFAULT] PLUGINS of the main configuration file (default "Plugins\",
// relative to the current directory), in developer mode the folder "Plugins"
// beside the executable instead; with "/" separators and a trailing "/".
QString PluginDirectory();
