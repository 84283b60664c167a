/*
 * Loads plug-in shared libraries from a folder when the controller is constructed. A library is
 * kept only when it exports DLLINTERFACE and DLLGETVERSION and reports a supported database
 * engine. Each accepted library is owned by a tDLLObject, which unloads it when destroyed; the
 * controller keeps these entries in load order. After loading, the controller becomes the global
 * instance and registers as bus handler "DLLController", where it answers DLLLIST by tracing its
 * listing. Destruction first unregisters, then gives up the global slot only if it still holds
 * this controller, and finally unloads all entries.
 */
#include "core/Zeb_DLLController.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"

#include <QDir>
#include <QLibrary>
#include <atomic>

const QString kPluginDatabaseEngine = QStringLiteral("KALVORIX-SQL");
const QString kPluginNoDatabase = QStringLiteral("<NODATABASE>");

namespace {

const QString kHandlerName = QStringLiteral("DLLController");
constexpr int kMissingEntryPoint = 2085;
constexpr int kForeignDatabase = 2086;

// Holds the most recently constructed controller. A newer controller replaces an older one here.
std::atomic<tDLLController *> globalController{nullptr};

bool matches(const QString &pattern, const QString &value)
{
    // "*" matches anything. Otherwise the comparison is whole-string and ignores case; there are
    // no partial wildcards.
    return pattern == QLatin1String("*") || pattern.compare(value, Qt::CaseInsensitive) == 0;
}

QString withTrailingSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

// ---------------------------------------------------------------- entry

tDLLObject::tDLLObject(std::unique_ptr<QLibrary> library, QFunctionPointer dllInterface, QFunctionPointer dllActivate,
                       TDLLGetVersion getVersion)
    : FileName(library->fileName()), DllInterface(dllInterface), DllActivate(dllActivate), GetVersion(getVersion),
      library_(std::move(library))
{
    // The names are read once, at construction. They are empty when DLLGETVERSION returns null for
    // the item.
    GroupName = Version(DLL_GROUP);
    ModuleName = Version(DLL_MODULE);
}

tDLLObject::~tDLLObject()
{
    library_->unload();
}

QString tDLLObject::Version(int item) const
{
    const char *text = GetVersion ? GetVersion(item) : nullptr;
    // A null function or a null text both give empty text.
    return text ? QString::fromUtf8(text) : QString();
}

// ---------------------------------------------------------------- list

tDLLController::tDLLController(const QString &directory) : directory_(withTrailingSlash(NormalizePath(directory)))
{
    // The folder is created when missing. Only readable *.so files are listed, sorted by name, so
    // Keys and ListLines show the plug-ins in alphabetical file order.
    QDir().mkpath(directory_);
    const QStringList files =
        QDir(directory_).entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &file : files)
        load(directory_ + file);
    // The global pointer is set only after loading finishes. During loading, DLLController() still
    // returns any earlier controller.
    globalController.store(this);
    RegisterHandler(kHandlerName);
}

tDLLController::~tDLLController()
{
    ::UnregisterHandler(this);
    tDLLController *self = this;
    // This clears the global pointer only while it still points here, so a newer controller stays
    // global.
    globalController.compare_exchange_strong(self, nullptr);
    Unload(QStringLiteral("*"), QStringLiteral("*"));
}

void tDLLController::load(const QString &fileName)
{
    auto library = std::make_unique<QLibrary>(fileName);
    // A library that cannot be loaded is only logged as a warning, with no dialog, and is skipped.
    if (!library->load()) {
        Log(0, QStringLiteral("Plugin not loaded: ") + fileName + QStringLiteral(": ") + library->errorString(),
            LOG_WARNING);
        return;
    }
    const QFunctionPointer dllInterface = library->resolve("DLLINTERFACE");
    const auto getVersion = reinterpret_cast<TDLLGetVersion>(library->resolve("DLLGETVERSION"));
    // A library missing a required export is unloaded again and a warning dialog names the file.
    if (!dllInterface || !getVersion) {
        library->unload();
        ShowWarning(kMissingEntryPoint, fileName);
        return;
    }
    const QFunctionPointer dllActivate = library->resolve("DLLACTIVATE");
    auto entry = std::make_unique<tDLLObject>(std::move(library), dllInterface, dllActivate, getVersion);
    const QString engine = entry->Version(DLL_DATABASE);
    // The engine must equal one of the two names exactly, with letter case counting. The arguments
    // are gathered before entry.reset() because the reset frees the entry and unloads the library.
    if (engine != kPluginDatabaseEngine && engine != kPluginNoDatabase) {
        const QStringList arguments{entry->GroupName, fileName, entry->Version(DLL_VERSION), engine,
                                    kPluginDatabaseEngine};
        entry.reset();
        ShowWarning(kForeignDatabase, arguments.join(QLatin1Char(';')));
        return;
    }
    entries_.push_back(std::move(entry));
}

void tDLLController::Unload(const QString &group, const QString &module)
{
    // Each removed entry is destroyed, which unloads its library. The remaining entries keep their
    // order.
    std::erase_if(entries_, [&](const std::unique_ptr<tDLLObject> &entry) {
        return matches(group, entry->GroupName) && matches(module, entry->ModuleName);
    });
}

const tDLLObject *tDLLController::Entry(int index) const
{
    // An index outside 0..Count()-1 gives null.
    return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].get() : nullptr;
}

QStringList tDLLController::Keys() const
{
    QStringList keys;
    for (const auto &entry : entries_)
        keys << entry->GroupName + QLatin1Char('=') + entry->ModuleName;
    return keys;
}

QStringList tDLLController::ListLines() const
{
    QStringList lines{QStringLiteral("DLL-List: %1 DLLs GroupName : ModulName : PathName").arg(Count())};
    for (const auto &entry : entries_) {
        // Example: group "Shop", version "2.1" and module "Cart" give "        Shop: (V2.1) Cart"
        // followed by padding to 23 characters for the module part, then ": " and the path. Longer
        // texts are not cut.
        const QString module =
            (QStringLiteral("(V") + entry->Version(DLL_VERSION) + QStringLiteral(") ") + entry->ModuleName)
                .leftJustified(23);
        lines << entry->GroupName.rightJustified(12) + QStringLiteral(": ") + module + QStringLiteral(": ") +
                     entry->FileName;
    }
    return lines;
}

bool tDLLController::Execute(const QString &command, const QString &, QString &)
{
    // Any other command returns false; the parameters and result are not used.
    if (command != QLatin1String("DLLLIST"))
        return false;
    for (const QString &line : ListLines())
        Trace(line, kHandlerName, TRACE_INFO);
    return true;
}

QString tDLLController::ClassName() const
{
    return QStringLiteral("tDLLController");
}

tDLLController *DLLController()
{
    return globalController.load();
}

QString PluginDirectory()
{
    // In developer mode the configured PLUGINS value is ignored.
    if (Identity().developerMode)
        return withTrailingSlash(Identity().exeDir) + QStringLiteral("Plugins/");
    const QString configured = MainIniFile()
                                   ? MainIniFile()->ReadString(QStringLiteral("DEFAULT"), QStringLiteral("PLUGINS"),
                                                               QStringLiteral("Plugins\\"))
                                   : QStringLiteral("Plugins\\");
    QString directory = NormalizePath(configured);
    if (QDir::isRelativePath(directory))
        directory = QDir::current().filePath(directory);
    return withTrailingSlash(directory);
}
