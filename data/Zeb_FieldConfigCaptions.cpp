/*
 * Finds field captions and column titles from the description, the resource-string file and the
 * table settings file. It writes back to these files what it finds missing.
 */
#include "data/Zeb_FieldConfigCaptions.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_ResourceStrings.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "data/engine/Zeb_DbField.h"

namespace {

const QString kFieldsSection = QStringLiteral("DATABASE-FIELDS");
const QString kCaptionKey = QStringLiteral("Caption");

QString FieldSection(const QString &fieldName)
{
    return QStringLiteral("FIELD-") + fieldName;
}

// The caption the resource-string file gives; empty when it has none.
QString ResourceCaption(const QString &fieldName, const QString &current)
{
    // With CreateRSFieldSection on, the default is the caption found so far. A missing entry then
    // gives that caption, and the later sources are not read.
    return ResourceStringFile()->ReadString(kFieldsSection, fieldName,
                                            Settings().createRSFieldSection ? current : QString());
}

// For example, "Ort~Name" with suffix ":" gives "Ort", a line break, then "Name:".
QString Finished(QString caption, const QString &suffix)
{
    caption.replace(QLatin1Char('~'), QLatin1Char('\n'));
    if (!suffix.isEmpty() && !caption.contains(suffix))
        caption += suffix;
    return caption;
}

} // namespace

QString GetFieldCaptionOf(const QString &fieldName, const QString &description, int languageIndex, bool forMask,
                          const QString &suffix, tZeb_IniFile *settings)
{
    if (fieldName.isEmpty())
        return QStringLiteral("<NONE>") + suffix;
    // Starts from the field name. The description's word for the language, split at ";" or ",",
    // replaces it when present.
    QString caption = fieldName;
    const QString described = ExtractWord(languageIndex, description, QStringLiteral(";,"));
    if (!described.isEmpty())
        caption = described;
    const QString translated = ResourceCaption(fieldName, caption);
    if (!translated.isEmpty())
        return Finished(translated, suffix);
    if (!settings)
        return Finished(caption, suffix);
    const QString section = FieldSection(fieldName);
    const QString stored = settings->ReadString(section, kCaptionKey, QString());
    QString configured = ExtractWord(languageIndex, stored, QStringLiteral(","));
    // For masks, a MASKFIELDNAMES entry overrides the Caption word.
    if (forMask) {
        const QString maskName = settings->ReadString(QStringLiteral("MASKFIELDNAMES"), fieldName, QString());
        if (!maskName.isEmpty())
            configured = maskName;
    }
    if (!configured.isEmpty())
        return Finished(configured, suffix);
    // Only an empty Caption is filled: a caption list without a word for this
    // language keeps the other languages' words.
    if (stored.isEmpty() && settings != MainIniFile())
        settings->WriteString(section, kCaptionKey, caption);
    return Finished(caption, suffix);
}

QString GetFieldCaption(const DbField *field, int languageIndex, bool forMask, const QString &suffix,
                        tZeb_IniFile *settings)
{
    if (!field)
        return QStringLiteral("<NONE>") + suffix;
    return GetFieldCaptionOf(field->name(), field->description(), languageIndex, forMask, suffix, settings);
}

void SetFieldCaption(const QString &fieldName, const QString &caption, tZeb_IniFile *settings)
{
    tZeb_IniFile *resources = ResourceStringFile();
    const QString translated = resources->ReadString(kFieldsSection, fieldName, QString());
    // Nothing is written when the resource-string file already holds this caption.
    if (translated.isEmpty()) {
        if (settings)
            settings->WriteString(FieldSection(fieldName), kCaptionKey, caption);
    } else if (translated != caption) {
        resources->WriteString(kFieldsSection, fieldName, caption);
    }
}

QString GetFieldTitleOf(const QString &tableName, const QString &fieldName, tZeb_IniFile *settings)
{
    const QString section = QStringLiteral("FIELDTITLES.") + tableName;
    tZeb_IniFile *resources = ResourceStringFile();
    const QString translated = resources->ReadString(section, fieldName, QString());
    if (!translated.isEmpty() || !settings)
        return translated;
    // A missing key is created empty so the settings file lists every field.
    if (!settings->ValueExists(section, fieldName))
        settings->WriteString(section, fieldName, QString());
    const QString title = settings->ReadString(section, fieldName, QString());
    // With CreateRSFieldSection on, the title found is copied into the resource-string file, even
    // when empty.
    if (Settings().createRSFieldSection)
        resources->WriteString(section, fieldName, title);
    return title;
}

QString GetFieldTitle(const DbDataSet *dataSet, const QString &fieldName, tZeb_IniFile *settings)
{
    return GetFieldTitleOf(GetDataTableName(dataSet), fieldName, settings);
}
