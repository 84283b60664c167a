#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// INI file kept whole in memory: ordered sections, each with its raw lines.
class tZeb_MemIniFile {
public:
    tZeb_MemIniFile(const QString &fileName, bool stripComments, bool readOnly, bool autoSaveWanted);
    virtual ~tZeb_MemIniFile();
    tZeb_MemIniFile(const tZeb_MemIniFile &) = delete;
    tZeb_MemIniFile &operator=(const tZeb_MemIniFile &) = delete;

    virtual QString ReadString(const QString &section, const QString &key, const QString &def);
    virtual void WriteString(const QString &section, const QString &key, const QString &value);
    int ReadInteger(const QString &section, const QString &key, int def);
    void WriteInteger(const QString &section, const QString &key, int value);
    bool ReadBool(const QString &section, const QString &key, bool def);
    void WriteBool(const QString &section, const QString &key, bool value);
    double ReadFloat(const QString &section, const QString &key, double def);
    void WriteFloat(const QString &section, const QString &key, double value);

    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString &section) const;
    QStringList ReadSectionsFiltered(const QString &include, const QString &exclude) const;
    bool SectionExists(const QString &section) const;
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    bool ValueExists(const QString &section, const QString &key) const;

    void StoreValue(const QString &section, const QString &key, const QString &value);
    void AddLine(const QString &section, const QString &line);

    // The image as INI text, and the image replaced by the sections of a text
    // (INI text kept in a memo field); neither touches the file.
    QString Text() const;
    void SetText(const QString &text);

    // Saves when not ReadOnly and Dirty. Returns false (with errorText()) when
    // the file cannot be written.
    bool UpdateFile();
    // Forgets every change not saved yet and reads the file again.
    void Reload();
    void Rename(const QString &newName, bool reload);

    QString FileName() const;
    bool FileMissing() const;
    bool Modified() const;
    bool Dirty() const;
    bool ReadOnly() const;
    bool AutoSave() const;
    QString ErrorText() const;

    static int OpenCount();

protected:
    struct Private;
    std::unique_ptr<Private> d;
};

// Adds comment handling: with StripComments, everything from the first ";" of a
// value is a comment, and a written value keeps the comment in its column.
class tZeb_IniFile : public tZeb_MemIniFile {
public:
    tZeb_IniFile(const QString &fileName, bool stripComments, bool readOnly, bool autoSaveWanted);
    QString ReadString(const QString &section, const QString &key, const QString &def) override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    bool StripComments() const;
};

class EIniError : public std::runtime_error {
public:
    explicit EIniError(const QString &message);
    QString Message() const;
};

class tIniVar;

// The ini variables bound to one main INI file (and optionally a station file).
class tIniVarFile {
public:
    // Without a file name the global main configuration file is used (not owned).
    // When freed it saves its variables and detaches those still alive.
    tIniVarFile(const QString &fileName, int capacity, bool stationAware, bool saveEnabled);
    ~tIniVarFile();
    tIniVarFile(const tIniVarFile &) = delete;
    tIniVarFile &operator=(const tIniVarFile &) = delete;

    bool LoadIniVars(const QString &sections = QString());
    bool SaveIniVars(const QString &section = QString());
    tZeb_IniFile *MainFile() const;
    tZeb_IniFile *StationFile() const; // null when not station-aware
    bool SaveEnabled() const;
    void SetSaveEnabled(bool enabled);
    bool Loaded() const;
    QList<tIniVar *> Variables() const;

    static int LiveCount();

private:
    friend class tIniVar;
    // Registers the variable; raises EIniError (after registering) when a
    // variable without AutoLoad comes after LoadIniVars.
    void Add(tIniVar *variable, bool autoLoad);
    void Remove(tIniVar *variable);
    struct Private;
    std::unique_ptr<Private> d;
};

class tIniVar {
public:
    virtual ~tIniVar();
    tIniVar(const tIniVar &) = delete;
    tIniVar &operator=(const tIniVar &) = delete;

    virtual int Count() const = 0;
    virtual void SetCount(int count) = 0;
    virtual QString ItemText(int index) const = 0;
    virtual void SetItemText(int index, const QString &text) = 0;
    virtual QString GetCommaText() const = 0;
    void SetCommaText(const QString &text);
    // As SetCommaText, returning false with the message of a failed conversion.
    bool SetCommaTextChecked(const QString &text, QString *error);
    QStringList AsStringList() const;

    void Rebind(const QString &key, const QString &section);
    void DeleteKey(const QString &key);
    void WriteRaw(const QString &key, const QString &value);
    void SetStationSpecific(bool flag);
    void Save();
    void Load();

    QString Section() const;
    QString Key() const;
    QString Default() const;
    QString Separators() const;
    bool StationSpecific() const;
    bool Modified() const;
    void SetModified(bool modified);
    bool AutoSave() const;
    tIniVarFile *Owner() const;

protected:
    friend class tIniVarFile; // detaches its variables when it is freed
    // A null owner means the global ini variable file.
    tIniVar(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
            const QString &def, const QString &key, const QString &section);
    // Called by the concrete constructor once the object is complete.
    void Initialise(bool autoLoad);
    virtual void SetFromWords(const QStringList &words) = 0;
    // Whether `text` converts to an item without falling back to a default.
    virtual bool IsValidItemText(const QString &text) const;

    QString section_;
    QString key_;
    QString default_;
    QString separators_;
    bool autoSave_ = true;
    bool modified_ = false;
    bool stationSpecific_ = false;
    tIniVarFile *owner_ = nullptr;
};

class tNumber : public tIniVar {
public:
    tNumber(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
            const QString &def, const QString &key, const QString &section, int decimals);

    int Count() const override;
    void SetCount(int count) override;
    QString ItemText(int index) const override;
    void SetItemText(int index, const QString &text) override;
    QString GetCommaText() const override;

    double Number(int index = 0) const;
    void SetNumber(int index, double value);
    int Decimals() const;

protected:
    void SetFromWords(const QStringList &words) override;
    bool IsValidItemText(const QString &text) const override;
    // The text of one item as stored in the file.
    virtual QString FormatItem(double value) const;
    QList<double> items_;
    int decimals_ = 0;
};

class tInteger : public tNumber {
public:
    tInteger(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
             const QString &def, const QString &key, const QString &section);
    int Value(int index = 0) const;
    void SetValue(int index, int value);

protected:
    QString FormatItem(double value) const override;
};

class tBoolean : public tInteger {
public:
    tBoolean(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
             const QString &def, const QString &key, const QString &section);
    bool Value(int index = 0) const;
    void SetValue(int index, bool value);

protected:
    QString FormatItem(double value) const override;
};

class tdouble : public tNumber {
public:
    tdouble(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
            const QString &def, const QString &key, const QString &section, int decimals);
    double Value(int index = 0) const;
    void SetValue(int index, double value);
};

class tASCII : public tIniVar {
public:
    tASCII(tIniVarFile *owner, bool stationSpecific, bool autoLoad, bool autoSave, const QString &separators,
           const QString &def, const QString &key, const QString &section);

    int Count() const override;
    void SetCount(int count) override;
    QString ItemText(int index) const override;
    void SetItemText(int index, const QString &text) override;
    QString GetCommaText() const override;
    QString Value(int index = 0) const;
    void SetValue(int index, const QString &value);

protected:
    void SetFromWords(const QStringList &words) override;
    QStringList items_;
};

// The process-wide configuration objects. Null before the start sequence has
// opened them and after the end sequence has freed them.
tZeb_IniFile *MainIniFile();
tIniVarFile *GlobalIniVars();
tZeb_IniFile *StationIniFile();
tZeb_IniFile *DesktopIniFile();
