#pragma once

#include <QString>

class DbDataSet;
class tIniVarFile;

// The per-table settings files: one INI-variable file per table, named after
// the table's data table name, in the settings folder ([DATABASE]
// DATASETTINGSDIR of the program INI, default "DATASETTINGS/"). A file is
// opened on first use (created when missing) and kept until
// FreeTableSettings, so every part of the program that asks for the same
// table shares one file object.

// The settings folder, ending with "/"; created when missing.
QString TableSettingsDir();

// The settings file of a data table name ("Adressen" -> "<folder>/Adressen.INI",
// an existing file found regardless of letter case). Null for an empty name.
tIniVarFile *GetTableSettingsByFileName(const QString &dataTableName);

// The settings file of a data set (null for none), named after its
// GetDataTableName.
tIniVarFile *GetTableSettings(const DbDataSet *dataSet);

// Saves and frees every open settings file (program end; tests).
void FreeTableSettings();
