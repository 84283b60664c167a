#pragma once

#include "core/Zeb_MessageController.h"
#include "domain/Kalvo_Article.h"

class DbDataSet;
class DbDatabase;
class tZeb_MemIniFile;

// The stock commands of the article table, answered without a window under
// the table's name (default "Lager"): BUCHELAGER, BUCHELAGERBEWEGUNG,
// LAGERZUGANG, SETKONTRAKTNR, UpdateLieferant, BerechnePreise. The article
// mask registers under the same name for its window commands; a command
// this handler does not know falls through to it.
class TKalvo_LagerHandler : public TAbstractHandler {
public:
    // `database` null: the database of the database module at each command;
    // `settings` null: [Lager] of the program INI, read at each command.
    explicit TKalvo_LagerHandler(DbDatabase *database = nullptr, tZeb_MemIniFile *settings = nullptr);
    ~TKalvo_LagerHandler() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

    // The record BerechnePreise without an article number recomputes (the
    // mask's data set while it is open); null: the module's article table.
    void SetCurrentArticle(DbDataSet *dataSet) { currentArticle_ = dataSet; }

private:
    DbDatabase *database() const;
    QString table() const { return tableName_; }
    bool bookStock(const QString &parameters);
    bool bookMovement(const QString &parameters);
    QString receive(const QString &parameters);
    QString setContractNumber(const QString &parameters);
    void updateSuppliers();
    bool recalculate(const QString &parameters);

    DbDatabase *database_;
    tZeb_MemIniFile *settingsIni_;
    DbDataSet *currentArticle_ = nullptr;
    QString tableName_;
    LagerSettings settings_;
};
