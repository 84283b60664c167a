/*
 * Keeps one INI-variable file object per settings path in a process-wide map guarded by a mutex,
 * so repeated requests for the same table get the same pointer. TableSettingsDir resolves the
 * folder, GetTableSettingsByFileName opens or reuses the file for a table name, and
 * FreeTableSettings destroys every object. Pointers handed out earlier must not be used after
 * that.
 */
#include "data/Zeb_TableSettings.h"

#include "core/Zeb_FileUtils.h"
#include "core/Zeb_IniFiles.h"
#include "data/Zeb_DBNames.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <memory>
#include <unordered_map>

namespace {

struct SettingsFiles {
    QMutex lock;
    std::unordered_map<QString, std::unique_ptr<tIniVarFile>> files; // path -> file
};

SettingsFiles &settingsFiles()
{
    // A function-local static is built on the first call, thread-safely under C++11, so the map
    // and its mutex exist before any caller locks them.
    static SettingsFiles files;
    return files;
}

} // namespace

QString TableSettingsDir()
{
    QString dir = QStringLiteral("DATASETTINGS/");
    if (tZeb_IniFile *main = MainIniFile())
        dir = main->ReadString(QStringLiteral("DATABASE"), QStringLiteral("DATASETTINGSDIR"), dir);
    // A blank setting falls back to the current folder, and a missing slash is added, so callers
    // can append a file name directly.
    dir = NormalizePath(dir.trimmed());
    if (dir.isEmpty())
        dir = QStringLiteral("./");
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QDir().mkpath(dir);
    return dir;
}

tIniVarFile *GetTableSettingsByFileName(const QString &dataTableName)
{
    const QString name = dataTableName.trimmed();
    if (name.isEmpty())
        return nullptr;
    // The map key is the path as FindFileNoCase returns it, and the lookup happens under the lock
    // so two threads cannot both create an entry for one path.
    const QString path = FindFileNoCase(TableSettingsDir() + name + QStringLiteral(".INI"));
    SettingsFiles &settings = settingsFiles();
    QMutexLocker locker(&settings.lock);
    auto found = settings.files.find(path);
    if (found != settings.files.end())
        return found->second.get();
    // An empty file is created first so the file exists on disk before the INI object is built on
    // it.
    if (!QFile::exists(path)) {
        QFile create(path);
        create.open(QIODevice::WriteOnly);
    }
    auto file = std::make_unique<tIniVarFile>(path, 0, false, true);
    tIniVarFile *result = file.get();
    settings.files.emplace(path, std::move(file));
    return result;
}

tIniVarFile *GetTableSettings(const DbDataSet *dataSet)
{
    if (!dataSet)
        return nullptr;
    return GetTableSettingsByFileName(GetDataTableName(dataSet));
}

void FreeTableSettings()
{
    SettingsFiles &settings = settingsFiles();
    QMutexLocker locker(&settings.lock);
    settings.files.clear();
}
