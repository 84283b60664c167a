// Ini variables: program values bound to a section and key of a main INI file,
// optionally overridden per station.
#include "core/Zeb_IniFiles.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Counts live tIniVarFile objects: the constructor increments it, the destructor decrements it and
// LiveCount reads it.
std::atomic<int> liveVarFiles{0};

// Compares numbers at the precision they are written with. With 2 decimals, 1.234 and 1.231 both
// give 1.23.
double roundedTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

// Rounds, then clamps to int's range instead of overflowing. NaN fails the first comparison and
// gives INT_MIN, and 1e12 gives INT_MAX.
int toInt(double value)
{
    const double rounded = std::nearbyint(value); // ties to even
    if (!(rounded >= std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (rounded > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

QString trimTrailing(QString text, const QString &separators)
{
    while (!text.isEmpty() && separators.contains(text.back()))
        text.chop(1);
    return text;
}

// The words of a list value: trimmed, separators at the end dropped, runs of
// separators counting as one.
QStringList splitCommaText(const QString &text, const QString &separators)
{
    return WordList(trimTrailing(TrimControl(text), separators), separators);
}

QChar firstSeparator(const QString &separators)
{
    return separators.isEmpty() ? QLatin1Char(',') : separators.at(0);
}

} // namespace

// main points either at the process-wide main file or at ownedMain, and only ownedMain and station
// are deleted with this object. variables holds pointers it does not own; each tIniVar removes
// itself in its destructor.
struct tIniVarFile::Private {
    tZeb_IniFile *main = nullptr;
    std::unique_ptr<tZeb_IniFile> ownedMain;
    std::unique_ptr<tZeb_IniFile> station;
    bool saveEnabled = true;
    bool loaded = false;
    QList<tIniVar *> variables;
};

tIniVarFile::tIniVarFile(const QString &fileName, int capacity, bool stationAware, bool saveEnabled)
    : d(std::make_unique<Private>())
{
    if (fileName.isEmpty()) {
        d->main = MainIniFile();
    } else {
        d->ownedMain = std::make_unique<tZeb_IniFile>(fileName, true, false, true);
        d->main = d->ownedMain.get();
    }
    // The station file name is derived from the main file name, so without a main file there is no
    // station file and no variable can be station specific.
    if (stationAware && d->main)
        d->station = std::make_unique<tZeb_IniFile>(StationFileNameFor(d->main->FileName()), true, false, true);
    d->saveEnabled = saveEnabled;
    d->variables.reserve(std::max(capacity, 0));
    ++liveVarFiles;
}

tIniVarFile::~tIniVarFile()
{
    // Modified AutoSave variables are written, and both files updated, before the variables are
    // detached. Nothing is written when saving is disabled.
    SaveIniVars();
    // Clears each remaining variable's back pointer, so its destructor will not call Remove on
    // this destroyed file.
    for (tIniVar *variable : std::as_const(d->variables))
        variable->owner_ = nullptr;
    d->variables.clear();
    d->station.reset();
    d->ownedMain.reset();
    --liveVarFiles;
}

bool tIniVarFile::LoadIniVars(const QString &sections)
{
    d->loaded = true;
    // Loops over a copy, so changes to the list during a Load do not disturb the loop.
    const QList<tIniVar *> variables = d->variables;
    for (tIniVar *variable : variables) {
        if (sections.isEmpty() || IsIncluded(variable->Section(), sections, QStringLiteral(","), true))
            variable->Load();
    }
    // Tells whether any variables are registered, not whether any were loaded.
    return !d->variables.isEmpty();
}

bool tIniVarFile::SaveIniVars(const QString &section)
{
    if (!d->saveEnabled)
        return false;
    for (tIniVar *variable : std::as_const(d->variables)) {
        // Naming a section forces its modified variables to be saved even without AutoSave. An
        // empty name saves only the AutoSave ones.
        const bool sectionWanted = !section.isEmpty() && variable->Section().compare(section, Qt::CaseInsensitive) == 0;
        if (variable->Modified() && (variable->AutoSave() || sectionWanted))
            variable->Save();
    }
    bool saved = true;
    // Both files are updated even when the first fails. Each failure is logged, and the result is
    // false if either failed.
    if (d->main && !d->main->UpdateFile()) {
        Log(0, QStringLiteral("Inifile not saved: ") + d->main->FileName() + QLatin1Char(' ') + d->main->ErrorText(),
            LOG_ERROR);
        saved = false;
    }
    if (d->station && !d->station->UpdateFile()) {
        Log(0,
            QStringLiteral("Inifile not saved: ") + d->station->FileName() + QLatin1Char(' ') + d->station->ErrorText(),
            LOG_ERROR);
        saved = false;
    }
    return saved;
}

tZeb_IniFile *tIniVarFile::MainFile() const
{
    return d->main;
}

tZeb_IniFile *tIniVarFile::StationFile() const
{
    return d->station.get();
}

bool tIniVarFile::SaveEnabled() const
{
    return d->saveEnabled;
}

void tIniVarFile::SetSaveEnabled(bool enabled)
{
    d->saveEnabled = enabled;
}

bool tIniVarFile::Loaded() const
{
    return d->loaded;
}

QList<tIniVar *> tIniVarFile::Variables() const
{
    return d->variables;
}

int tIniVarFile::LiveCount()
{
    return liveVarFiles.load();
}

void tIniVarFile::Add(tIniVar *variable, bool autoLoad)
{
    if (!d->variables.contains(variable))
        d->variables.append(variable);
    // The variable is already in the list when this throws. Initialise catches the error, logs it
    // and leaves the variable marked modified.
    if (!autoLoad && d->loaded)
        throw EIniError(QStringLiteral("ITEM= ") + variable->Key() +
                        QStringLiteral(" Create ohne Autoload, nach LoadIniVars"));
}

void tIniVarFile::Remove(tIniVar *variable)
{
    d->variables.removeAll(variable);
}

tIniVar::tIniVar(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
                 const QString &def, const QString &key, const QString &section)
    : section_(section), key_(key), default_(def), separators_(separators.isEmpty() ? QStringLiteral(",") : separators),
      autoSave_(autoSave), owner_(owner ? owner : GlobalIniVars())
{
    Q_UNUSED(autoLoad);
    // The requested flag is dropped unless there is an owner with a station file.
    stationSpecific_ = stationSpecific && owner_ && owner_->StationFile();
}

tIniVar::~tIniVar()
{
    if (owner_)
        owner_->Remove(this);
}

void tIniVar::Initialise(bool autoLoad)
{
    // A variable without a key cannot be bound, so it fails before it is registered.
    if (key_.isEmpty())
        throw std::out_of_range(
            (QStringLiteral("Section=") + section_ + QStringLiteral(", der Name der INI-Variablen ist nicht gesetzt"))
                .toStdString());
    bool keepModified = false;
    if (owner_) {
        try {
            owner_->Add(this, autoLoad);
        } catch (const EIniError &error) {
            Log(0, error.Message(), LOG_ERROR);
            keepModified = true;
        }
    }
    if (autoLoad)
        Load();
    else
        SetCommaText(default_);
    // After a successful registration the initial value, whether loaded or taken from the default,
    // does not count as a change.
    if (!keepModified)
        modified_ = false;
}

bool tIniVar::IsValidItemText(const QString &text) const
{
    Q_UNUSED(text);
    return true;
}

void tIniVar::SetCommaText(const QString &text)
{
    SetFromWords(splitCommaText(text, separators_));
}

bool tIniVar::SetCommaTextChecked(const QString &text, QString *error)
{
    // Every word is checked before any is set, so one bad word leaves all items unchanged.
    const QStringList words = splitCommaText(text, separators_);
    for (const QString &word : words) {
        if (!IsValidItemText(word)) {
            if (error)
                *error = QStringLiteral("IniVar:") + key_ + QStringLiteral(", SetCommaText() invalid parameter");
            return false;
        }
    }
    SetFromWords(words);
    return true;
}

QStringList tIniVar::AsStringList() const
{
    QStringList items;
    for (int i = 0; i < Count(); ++i)
        items << ItemText(i);
    return items;
}

void tIniVar::Rebind(const QString &key, const QString &section)
{
    // Rebinding to the same key and section, in any case, does nothing. Otherwise pending changes
    // are saved under the old binding, then the new binding is loaded, replacing the items.
    if (key.compare(key_, Qt::CaseInsensitive) == 0 && section.compare(section_, Qt::CaseInsensitive) == 0)
        return;
    if (modified_)
        Save();
    key_ = key;
    section_ = section;
    Load();
}

void tIniVar::DeleteKey(const QString &key)
{
    if (owner_) {
        tZeb_IniFile *file = stationSpecific_ ? owner_->StationFile() : owner_->MainFile();
        if (file)
            file->DeleteKey(section_, key);
    }
    // Deleting the variable's own key also empties it and clears key_. After that, Save writes
    // nothing and Load uses the default.
    if (key.compare(key_, Qt::CaseInsensitive) == 0) {
        SetCount(0);
        key_.clear();
    }
}

void tIniVar::WriteRaw(const QString &key, const QString &value)
{
    if (!owner_)
        return;
    tZeb_IniFile *file = stationSpecific_ ? owner_->StationFile() : owner_->MainFile();
    if (file)
        file->WriteString(section_, key, value);
}

void tIniVar::SetStationSpecific(bool flag)
{
    // A real switch marks the variable modified, so the next save writes to the newly chosen file.
    const bool effective = flag && owner_ && owner_->StationFile();
    if (effective != stationSpecific_)
        modified_ = true;
    stationSpecific_ = effective;
}

void tIniVar::Save()
{
    if (!owner_ || key_.isEmpty())
        return;
    tZeb_IniFile *file = stationSpecific_ ? owner_->StationFile() : owner_->MainFile();
    if (file)
        file->WriteString(section_, key_, GetCommaText());
}

void tIniVar::Load()
{
    // Starts from the main file's value, or default_ when it is absent. A non-empty station value
    // then overrides it; an empty station entry does not.
    QString text = default_;
    if (owner_ && !key_.isEmpty()) {
        if (tZeb_IniFile *main = owner_->MainFile())
            text = main->ReadString(section_, key_, default_);
        if (stationSpecific_) {
            // StationFile is not null here, because stationSpecific_ is only set when the owner
            // has a station file.
            const QString stationText = owner_->StationFile()->ReadString(section_, key_, QString());
            if (!stationText.isEmpty())
                text = stationText;
        }
    }
    SetCommaText(text);
    modified_ = false;
}

QString tIniVar::Section() const
{
    return section_;
}

QString tIniVar::Key() const
{
    return key_;
}

QString tIniVar::Default() const
{
    return default_;
}

QString tIniVar::Separators() const
{
    return separators_;
}

bool tIniVar::StationSpecific() const
{
    return stationSpecific_;
}

bool tIniVar::Modified() const
{
    return modified_;
}

void tIniVar::SetModified(bool modified)
{
    modified_ = modified;
}

bool tIniVar::AutoSave() const
{
    return autoSave_;
}

tIniVarFile *tIniVar::Owner() const
{
    return owner_;
}

tNumber::tNumber(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
                 const QString &def, const QString &key, const QString &section, int decimals)
    : tIniVar(owner, stationSpecific, autoLoad, autoSave, separators.isEmpty() ? QStringLiteral(", ") : separators, def,
              key, section),
      decimals_(std::clamp(decimals, 0, 9))
{
    Initialise(autoLoad);
}

int tNumber::Count() const
{
    return static_cast<int>(items_.size());
}

void tNumber::SetCount(int count)
{
    count = std::max(count, 0);
    // Only a real change of length marks the variable modified. New places start at zero.
    if (count == items_.size())
        return;
    items_.resize(count, 0.0);
    modified_ = true;
}

QString tNumber::ItemText(int index) const
{
    return FormatItem(Number(index));
}

void tNumber::SetItemText(int index, const QString &text)
{
    SetNumber(index, TextToDecimal(text, 0.0));
}

QString tNumber::GetCommaText() const
{
    QStringList parts;
    for (double item : items_)
        parts << FormatItem(item);
    // With 1 decimal and separators ', ', the items 1.5 and 2 are written as '1.5,2.0', because
    // only the first separator joins them.
    return trimTrailing(TrimControl(parts.join(firstSeparator(separators_))), separators_);
}

double tNumber::Number(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : 0.0;
}

void tNumber::SetNumber(int index, double value)
{
    if (index < 0)
        return;
    if (index >= items_.size())
        SetCount(index + 1);
    // Modified is set only when the value differs at the written precision. With 0 decimals,
    // writing 3.2 over 3.0 leaves it unmodified, though 3.2 is stored.
    if (roundedTo(items_.at(index), decimals_) != roundedTo(value, decimals_))
        modified_ = true;
    items_[index] = value;
}

int tNumber::Decimals() const
{
    return decimals_;
}

void tNumber::SetFromWords(const QStringList &words)
{
    SetCount(static_cast<int>(words.size()));
    for (int i = 0; i < words.size(); ++i)
        SetItemText(i, words.at(i));
}

bool tNumber::IsValidItemText(const QString &text) const
{
    // A word is valid when TextToDecimal does not return the NaN passed as the fallback.
    return !std::isnan(TextToDecimal(text, std::numeric_limits<double>::quiet_NaN()));
}

QString tNumber::FormatItem(double value) const
{
    return QString::number(value, 'f', decimals_);
}

tInteger::tInteger(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
                   const QString &def, const QString &key, const QString &section)
    : tNumber(owner, stationSpecific, autoLoad, autoSave, separators, def, key, section, 0)
{
}

int tInteger::Value(int index) const
{
    return toInt(Number(index));
}

void tInteger::SetValue(int index, int value)
{
    SetNumber(index, value);
}

QString tInteger::FormatItem(double value) const
{
    return QString::number(toInt(value));
}

tBoolean::tBoolean(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
                   const QString &def, const QString &key, const QString &section)
    : tInteger(owner, stationSpecific, autoLoad, autoSave, separators, def, key, section)
{
}

bool tBoolean::Value(int index) const
{
    return tInteger::Value(index) != 0;
}

void tBoolean::SetValue(int index, bool value)
{
    SetNumber(index, value ? 1 : 0);
}

QString tBoolean::FormatItem(double value) const
{
    // Any non-zero value, negatives included, is written as 1.
    return toInt(value) != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

tdouble::tdouble(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
                 const QString &def, const QString &key, const QString &section, int decimals)
    : tNumber(owner, stationSpecific, autoLoad, autoSave, separators, def, key, section, decimals)
{
}

double tdouble::Value(int index) const
{
    return Number(index);
}

void tdouble::SetValue(int index, double value)
{
    SetNumber(index, value);
}

tASCII::tASCII(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
               const QString &def, const QString &key, const QString &section)
    : tIniVar(owner, stationSpecific, autoLoad, autoSave, separators.isEmpty() ? QStringLiteral("|") : separators, def,
              key, section)
{
    Initialise(autoLoad);
}

int tASCII::Count() const
{
    return static_cast<int>(items_.size());
}

void tASCII::SetCount(int count)
{
    count = std::max(count, 0);
    if (count == items_.size())
        return;
    items_.resize(count);
    modified_ = true;
}

QString tASCII::ItemText(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : QString();
}

void tASCII::SetItemText(int index, const QString &text)
{
    if (index < 0)
        return;
    if (index >= items_.size())
        SetCount(index + 1);
    // The comparison is exact, so a change of case alone marks the variable modified.
    if (items_.at(index) != text)
        modified_ = true;
    items_[index] = text;
}

QString tASCII::GetCommaText() const
{
    // A single item is written raw, untrimmed and without any blank placeholder.
    if (items_.size() == 1)
        return items_.first();
    const QChar separator = firstSeparator(separators_);
    QStringList parts;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const QString item = TrimControl(items_.at(i));
        // Empty places are written as a blank so that splitting keeps them; in
        // the first place the blank is guarded by a separator against the trim.
        if (!item.isEmpty())
            parts << item;
        else
            parts << (i == 0 ? QString(separator) + QLatin1Char(' ') : QStringLiteral(" "));
    }
    return TrimControl(parts.join(separator));
}

QString tASCII::Value(int index) const
{
    return ItemText(index);
}

void tASCII::SetValue(int index, const QString &value)
{
    SetItemText(index, value);
}

void tASCII::SetFromWords(const QStringList &words)
{
    SetCount(static_cast<int>(words.size()));
    for (int i = 0; i < words.size(); ++i)
        SetItemText(i, words.at(i));
}
