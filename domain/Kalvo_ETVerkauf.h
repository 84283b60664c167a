#pragma once

#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbDataSet.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class DbDatabase;
class DbTable;

// The settings of sales documents: one INI section, named by [SectionNames]
// ET-Verkauf (default "ET-VERKAUF"), plus two keys of [Material].
struct TETVerkaufSettings {
    QString RepStatus = QStringLiteral("REPSTATUS");
    QString Statusdatum = QStringLiteral("STATUSDATUM");
    QString ETStatusTable = QStringLiteral("Verkauf-Status");
    QString ETDruckStatusTable = QStringLiteral("Verkauf-DruckStatus");
    QString RepEndStatus = QStringLiteral("RE,SA,FS");
    QString RepFertigStatus = QStringLiteral("FE,FS");
    QString Sammelzahler = QStringLiteral("SA");
    QString RePrefix = QStringLiteral("RE-");
    QString DiverseKundenNummer;
    QString RechAdressDataLink = QStringLiteral("DATALINK1");
    QString EndKundeAdressDataLink = QStringLiteral("DATALINK2");
    QString AuftragAdressDataLink = QStringLiteral("DATALINK3");
    QString LieferAdressDataLink = QStringLiteral("DATALINK2");
    QString UpdateAdressDataLink = QStringLiteral("DATALINK1,DATALINK2");
    // The blocks pair up field by field; the postal codes belong to them.
    QString RechnungNameFelder = QStringLiteral("KundenNummer,Rechnungname,Rechnungname2,RechnungStrasse,RechnungPlz,"
                                                "Rechnungort,RechnungTelefon,RechnungFax,RechnungEMail");
    QString ETLieferNameFelder = QStringLiteral("LieferKundenNr,LieferName,LieferName2,LieferStrasse,LieferPlz,"
                                                "Lieferort,LieferTelefon,LieferFax,LieferEMail, ,");
    QString AuftragNameFelder;
    QString SetLieferAdresse;
    QString StandardPreisgruppe = QStringLiteral("VK2");
    QString ZahlStatus = QStringLiteral("BE");
    QString ZahlStatusFeld = QStringLiteral("ZahlStatus");
    QString BezahlDatumFeld = QStringLiteral("BezahltAm");
    QString BezahlArtFeld = QStringLiteral("BezahlArt");
    QString Pauschsaetze = QStringLiteral("Pauschsaetze");
    bool VersandOVR = false;
    bool KVA_Anzahlung = false;
    QString LieferAdresse = QStringLiteral("LiefKundenNummer");
    bool RechEmpfausAdressen = true;
    QString ETStatus = QStringLiteral("ET");
    QString ETStatusWI = QStringLiteral("WI");
    QString VersandWG = QStringLiteral("Versand,VER");
    bool AutoUpdateLager = true;
};

// The sales-document helper: one object for the program, handler named like
// its settings section. It changes a document's status and keeps its status
// and print history, applies flat shipping rates, copies address blocks and
// hands its settings to reports. Commands from the bus (which also carries
// other stations' commands) change a document only where this station may
// edit it.
class TETVerkauf : public QObject, public TAbstractHandler {
    Q_OBJECT
public:
    explicit TETVerkauf(QObject *parent = nullptr);
    ~TETVerkauf() override;

    const TETVerkaufSettings &Settings() const { return settings_; }
    TETVerkaufSettings &MutableSettings() { return settings_; }
    // Writes every setting back and saves the program INI.
    void ApplySettings();
    QString SectionName() const { return section_; }

    // The document data set the commands work on; its table settings give
    // the decimals of amounts ([SETTINGS] NachKommaStellen, default 2).
    void Bind(DbDataSet *document);
    DbDataSet *Document() const { return document_; }
    int Decimals() const { return decimals_; }

    // Now, for status dates and day counts; tests set their own clock.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // The part of a status value before the first "-" or "/".
    static QString StatusCode(const QString &value);
    // The document is closed: no record, or its status code (of `field`,
    // default the status field) is one of RepEndStatus.
    bool IsEndStatus(DbDataSet *dataSet, const QString &field = QString()) const;
    bool IsFinishedStatus(DbDataSet *dataSet, const QString &field = QString()) const;
    // False, with warning 11016 ("old -> new"), when the old code (default:
    // the document's) is an end status and the new one is not.
    bool CanChangeStatus(DbDataSet *dataSet, const QString &newCode, const QString &oldCode = QString()) const;
    // "-,0,0" for a closed document, else empty.
    QString RecordRights(DbDataSet *dataSet) const;

    // "code - remark" (brackets dropped): a code with "+" only adds a history
    // entry; any other sets status and status date, the day counts where the
    // document has their fields, and adds the entry. True when an entry was
    // added.
    bool ApplyStatus(DbDataSet *dataSet, const QString &text);
    // Applies the status field's value again (not when empty or "<none>").
    bool ReapplyStatus(DbDataSet *dataSet);
    // "code ~ remark" or "code - remark": an entry of the print history.
    bool ApplyPrintStatus(DbDataSet *dataSet, const QString &text);

    // After AUSGANGSART, ZAHLART or GARANTIE changed: the flat rate of the
    // document's dispatch and payment type into Versand. True when applied.
    bool ApplyFlatRate(DbDataSet *dataSet, const QString &changedField);
    bool IsCollectivePayer(DbDataSet *dataSet, const QString &fieldName) const;
    bool IsHotField(const QString &fieldName) const;
    // For each field X of the list: an empty X2 takes X.
    void CopySecondNames(DbDataSet *dataSet, const QString &fieldNames) const;
    // The delivery block from the customer's delivery address, or from the
    // invoice block; for hot fields, or always with `force`.
    bool SetDeliveryAddress(DbDataSet *dataSet, const QString &changedField, bool force);
    // The invoice block from the customer's address (else from the delivery
    // block); a delivery block clears all address blocks (message 20025).
    bool SetInvoiceRecipient(DbDataSet *dataSet);
    // Empties the fields of a comma list.
    void ClearBlock(DbDataSet *dataSet, const QString &fieldNames) const;

    // ZAHLSTATUS: marks rows of an open-items list or of an order table as
    // paid. `statusText` (default ZahlStatus; "<NONE>" does nothing),
    // `amount` (default: what is due) and `date`. `rows` are the selected
    // row numbers of a list (empty: the current row); without a list and
    // without a date nothing changes. With a list a missing date and the
    // payment type are asked (offscreen: today and the first type). True
    // when any row was booked.
    bool MarkPaid(DbDataSet *dataSet, const QString &statusText, const QString &amount, const QString &date,
                  const std::optional<QList<qint64>> &rows = std::nullopt, const QString &paymentType = QString());
    // ZAHLSTATUS_BE: the items of the rows (default the current one) not yet
    // paid get what is due on `date`, and the orders of their invoices the
    // paid status. Message 2048 with the orders changed, 2047 without rows.
    bool MarkItemsPaid(DbDataSet *items, const QDate &date, const QString &paymentType, const QList<qint64> &rows = {});
    // An item that became paid marks its order: "BEZAHLT" + number, date and
    // type to the order table's handler, without OPBEZAHLT coming back. True
    // when the order is marked, or when there is no such order.
    bool MarkOrderPaid(const QString &auftragNummer, const QDate &date, const QString &paymentType);
    // The first word of the open items' default payment type (the bracketed
    // input default of Zahlart, else the first).
    QString DefaultPaymentType(DbDataSet *items) const;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

private:
    bool bookItem(DbDataSet *items, const QString &amount, const QDate &date, const QString &type);
    bool bookOrder(DbDataSet *order, const QString &statusText, const QDate &date, const QString &type);
    // The orders holding the invoice in RechnungNr (or RechnungNr2) get the
    // paid code and the date; an order another station edits is left alone.
    // Answers the orders updated.
    int updateOrdersOfInvoice(DbDatabase &database, const QString &invoice, const QString &paidCode, const QDate &date);
    DbDataSet *dataSetNamed(const QString &name) const;

    void readSettings();
    bool addHistory(DbDataSet *document, const QString &table, const QString &status, const QString &remark);
    // The date of the document's first status entry, or nothing.
    QDateTime firstHistoryDate(DbDataSet *document);
    bool setReportVariables(const QString &tables);
    // The address of `kundenNummer` on the document's database, current in
    // `addresses`; false when there is none.
    bool locateAddress(DbDataSet *document, const QString &kundenNummer, std::unique_ptr<DbTable> &addresses) const;

    QString section_;
    TETVerkaufSettings settings_;
    QPointer<DbDataSet> document_;
    int decimals_ = 2;
    // While an item books its order, the order sends no OPBEZAHLT back.
    bool bookingItem_ = false;
};

// The helper while it lives; null before and after.
TETVerkauf *ETVerkauf();
