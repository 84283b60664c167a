#pragma once

#include "data/engine/Zeb_DbDataSet.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class DbTable;
class QFormLayout;
class QLabel;
class QPlainTextEdit;
class TZebDataSource;

// A read-only view of the current record of an article data source, for
// masks that show the article beside their own data: number, name, unit,
// stock, prices and the current supplier. Nothing in it can be edited.
class TKalvo_LagerViewBaseFrame : public QWidget {
    Q_OBJECT
public:
    explicit TKalvo_LagerViewBaseFrame(QWidget *parent = nullptr);
    ~TKalvo_LagerViewBaseFrame() override;

    // Follows the source's current record.
    void SetDataSource(TZebDataSource *source);
    // Shows the current record of the source (empty without one).
    virtual void ShowRecord();
    // The text shown for a field ("" when it is not shown).
    QString ShownText(const QString &field) const;

protected:
    DbDataSet *dataSet() const;
    void addLine(const QString &field, const QString &caption);
    QFormLayout *form_ = nullptr;
    QHash<QString, QLabel *> labels_;

private:
    QPointer<TZebDataSource> source_;
    DbSubscription dataHook_;
};

// The article view with its German description, on a copy of the article
// table of its own, so that showing an article never moves another mask.
class TKalvo_LagerViewFrame : public TKalvo_LagerViewBaseFrame {
    Q_OBJECT
public:
    explicit TKalvo_LagerViewFrame(QWidget *parent = nullptr);
    ~TKalvo_LagerViewFrame() override;

    // Opens its own cursor on the article table of the database.
    bool Open(DbDatabase *database, const QString &table);
    // Shows the article with the number; false (and an empty view) when
    // there is none.
    bool ShowArticle(const QString &article);
    void ShowRecord() override;

    QPlainTextEdit *TeeInfo = nullptr;

private:
    std::unique_ptr<DbTable> table_;
    TZebDataSource *ownSource_ = nullptr;
};
