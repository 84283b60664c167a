// Supplier orders, contracts and call-offs: the rules of one row as tables,
// and the commands of both lists through the bus on both engines.
#include "DomainTestSupport.h"

#include "core/Zeb_Dialogs.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_SupplierOrders.h"

#include <QHash>

namespace {

double AsNumber(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toDouble() : value.toDouble();
}

// A record of a few fields; a field it does not hold is missing.
class HashRecord : public ArticleRecord {
public:
    // Keys are stored lower-cased and every lookup lower-cases too, so "Bestellref" and
    // "BestellRef" reach the same entry. A field never set returns an invalid QVariant, which the
    // call-off check below relies on.
    explicit HashRecord(const QVariantHash &values)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            values_.insert(it.key().toLower(), it.value());
    }
    QVariant value(const QString &field) const override { return values_.value(field.toLower()); }
    // Every write is accepted, including one that adds a field the record did not hold before.
    bool setValue(const QString &field, const QVariant &value) override
    {
        values_.insert(field.toLower(), value);
        return true;
    }

private:
    QVariantHash values_;
};

// Runs ApplySupplierOrderDerived over a table of rows and checks status and derived values. The
// base order is 10 packs of 1 kg at 2.5; the base contract is 10 packs of 2 kg at 3.0, numbered
// K-1. The status follows delivered weight against ordered weight. Contract rests never go below
// zero: 12 packs or 25 kg delivered still give 0.
TEST(SupplierOrderRules, StatusAndDerivedValues)
{
    struct Case {
        const char *name;
        QVariantHash row;
        const char *status;
        double gesamtOrRest; // Gesamtgewicht of an order, Restgewicht of a contract
        int restmenge;       // contracts only
    };
    const QVariantHash order{{QStringLiteral("Bestellmenge"), 10},
                             {QStringLiteral("Bestellgewicht"), 1.0},
                             {QStringLiteral("EKPreisOhne"), 2.5},
                             {QStringLiteral("Kontrakt"), false}};
    // Takes the base row by value and overlays the extra fields, so each case starts from an
    // unchanged copy.
    auto with = [](QVariantHash row, const QVariantHash &more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            row.insert(it.key(), it.value());
        return row;
    };
    const QVariantHash contract{{QStringLiteral("Kontrakt"), true},
                                {QStringLiteral("KontraktNr"), QStringLiteral("K-1")},
                                {QStringLiteral("KontraktMenge"), 10},
                                {QStringLiteral("KontraktGewicht"), 2.0},
                                {QStringLiteral("EKPreisOhne"), 3.0}};
    const Case cases[] = {
        // 5 packs of 2 kg reach the 10 kg ordered.
        {"weight reached with fewer packs",
         with(order, {{QStringLiteral("Liefermenge"), 5}, {QStringLiteral("Liefergewicht"), 10.0}}), "OK", 10, 0},
        // 4 of 10 kg delivered is outstanding, however the packs multiply.
        {"part delivered",
         with(order, {{QStringLiteral("Liefermenge"), 4},
                      {QStringLiteral("Liefergewicht"), 4.0},
                      {QStringLiteral("Bestellref"), QStringLiteral("B-1")}}),
         "R", 10, 0},
        {"ordered", with(order, {{QStringLiteral("Bestellref"), QStringLiteral("B-1")}}), "R", 10, 0},
        {"to be ordered", order, "B", 10, 0},
        {"contract in preparation", with(contract, {{QStringLiteral("KontraktNr"), QString()}}), "KT", 20, 10},
        {"contract open", contract, "KO", 20, 10},
        {"contract part delivered",
         with(contract, {{QStringLiteral("Liefermenge"), 3}, {QStringLiteral("Liefergewicht"), 6.0}}), "KO", 14, 7},
        {"contract delivered",
         with(contract, {{QStringLiteral("Liefermenge"), 10}, {QStringLiteral("Liefergewicht"), 20.0}}), "OK", 0, 0},
        {"contract over-delivered",
         with(contract, {{QStringLiteral("Liefermenge"), 12}, {QStringLiteral("Liefergewicht"), 25.0}}), "OK", 0, 0},
    };
    // Each case gets its own HashRecord, so a value derived in one case cannot leak into the next.
    for (const Case &c : cases) {
        HashRecord row(c.row);
        ApplySupplierOrderDerived(row);
        EXPECT_EQ(row.text(QStringLiteral("Status")), QLatin1String(c.status)) << c.name;
        // For contracts, rest weight is 20 kg minus delivered weight (20 - 6 = 14) and rest packs
        // 10 - 3 = 7. Total weight is 10 × 2 = 20. Bestellwert 30 is 10 packs × 3.0, not 20 kg ×
        // 3.0.
        if (row.flag(QStringLiteral("Kontrakt"))) {
            EXPECT_DOUBLE_EQ(row.number(QStringLiteral("Restgewicht")), c.gesamtOrRest) << c.name;
            EXPECT_EQ(int(row.number(QStringLiteral("Restmenge"))), c.restmenge) << c.name;
            EXPECT_DOUBLE_EQ(row.number(QStringLiteral("KontraktGesamtGewicht")), 20) << c.name;
            EXPECT_DOUBLE_EQ(row.number(QStringLiteral("Bestellwert")), 30) << c.name;
        } else {
            // For orders, Gesamtgewicht is 10 × 1 kg = 10 and Bestellwert 10 × 2.5 = 25, whatever
            // has been delivered.
            EXPECT_DOUBLE_EQ(row.number(QStringLiteral("Gesamtgewicht")), c.gesamtOrRest) << c.name;
            EXPECT_DOUBLE_EQ(row.number(QStringLiteral("Bestellwert")), 25) << c.name;
        }
    }
    // A warehouse call-off has no contract block: nothing is written there.
    HashRecord callOff(with(order, {{QStringLiteral("Bestellref"), QStringLiteral("A-1")}}));
    // A row with a Bestellref but no Kontrakt flag is derived as an order with status R. Its
    // Restmenge stays unset rather than being written as 0.
    ApplySupplierOrderDerived(callOff);
    EXPECT_FALSE(callOff.value(QStringLiteral("Restmenge")).isValid());
    EXPECT_EQ(callOff.text(QStringLiteral("Status")), QStringLiteral("R"));

    // GramFactor gives 1000 for "g" and "Gramm" and 1 for "GR." and "kg". Only these four
    // spellings are checked here.
    EXPECT_EQ(GramFactor(QStringLiteral("g")), 1000);
    EXPECT_EQ(GramFactor(QStringLiteral("Gramm")), 1000);
    EXPECT_EQ(GramFactor(QStringLiteral("GR.")), 1);
    EXPECT_EQ(GramFactor(QStringLiteral("kg")), 1);
}

// ApplyPackText splits a pack text into unit and weight, writes the text to LagerPack and returns
// 0 when the row may take it. A word from the pieces list becomes the unit, with the number beside
// it as the weight (Sack 25 kg → Sack, 25). Without one, the unit is what follows the number (250g
// → g). "12 x 100g" yields unit x and weight 12, and a bare word gives weight 1.
TEST(SupplierOrderRules, PackTextAndReferenceMerge)
{
    const QString pieces = QStringLiteral("ST,STK,ST.,STÜCK,SACK,KISTE,PACK,KARTON,SCHACHTEL");
    struct PackCase {
        const char *text;
        const char *unit;
        double weight;
    };
    for (const PackCase &c :
         {PackCase{"Sack 25 kg", "Sack", 25}, PackCase{"12 x 100g", "x", 12}, PackCase{"Karton", "Karton", 1},
          PackCase{"250g", "g", 250}, PackCase{"2.5 kg", "kg", 2.5}, PackCase{", 3 Kiste", "Kiste", 3}}) {
        HashRecord row({{QStringLiteral("Status"), QStringLiteral("B")}});
        EXPECT_EQ(ApplyPackText(row, QLatin1String(c.text), QStringLiteral("alt"), pieces), 0) << c.text;
        EXPECT_EQ(row.text(QStringLiteral("Bestelleinheit")), QLatin1String(c.unit)) << c.text;
        EXPECT_DOUBLE_EQ(row.number(QStringLiteral("Bestellgewicht")), c.weight) << c.text;
        EXPECT_EQ(row.text(QStringLiteral("LagerPack")), QLatin1String(c.text));
    }
    // A new row without a status takes it; a delivered row keeps its pack.
    HashRecord fresh({});
    // With no Status field at all, the pack text is still taken: "Kiste 12" gives weight 12.
    EXPECT_EQ(ApplyPackText(fresh, QStringLiteral("Kiste 12"), QString(), pieces), 0);
    EXPECT_DOUBLE_EQ(fresh.number(QStringLiteral("Bestellgewicht")), 12);
    HashRecord done({{QStringLiteral("Status"), QStringLiteral("OK")},
                     {QStringLiteral("Bestelleinheit"), QStringLiteral("kg")},
                     {QStringLiteral("Bestellgewicht"), 5.0}});
    // A delivered row refuses the new text with 20033. LagerPack is set to the earlier text passed
    // as third argument, and unit and weight keep their values.
    EXPECT_EQ(ApplyPackText(done, QStringLiteral("Sack 25 kg"), QStringLiteral("5 kg"), pieces), 20033);
    EXPECT_EQ(done.text(QStringLiteral("LagerPack")), QStringLiteral("5 kg"));
    EXPECT_EQ(done.text(QStringLiteral("Bestelleinheit")), QStringLiteral("kg"));
    EXPECT_DOUBLE_EQ(done.number(QStringLiteral("Bestellgewicht")), 5);

    // MergeOrderReference adds the reference for positive packs. It leaves the list unchanged for
    // a duplicate or an empty reference, and removes the reference for zero or negative packs. The
    // result is joined by ',' without spaces, so "25001, 25002" comes back as "25001,25002".
    struct MergeCase {
        const char *list;
        const char *reference;
        int packs;
        const char *result;
    };
    for (const MergeCase &c :
         {MergeCase{"", "25001", 2, "25001"}, MergeCase{"25001", "25002", 1, "25001,25002"},
          MergeCase{"25001,25002", "25002", 3, "25001,25002"},
          MergeCase{"25001,25002,25003", "25002", -2, "25001,25003"}, MergeCase{"25001", "25001", 0, ""},
          MergeCase{"25001", "", 4, "25001"}, MergeCase{"25001, 25002", "25002", 1, "25001,25002"}})
        EXPECT_EQ(MergeOrderReference(QLatin1String(c.list), QLatin1String(c.reference), c.packs),
                  QLatin1String(c.result))
            << c.list << " + " << c.reference;
}

// ArticleOrderParameters writes eleven ';' fields: article, supplier number, a blank reference "
// ", packs, weight with three decimals, unit followed by a space, price with four decimals, the
// next text followed by a space, another blank, slot and contract.
TEST(SupplierOrderRules, CommandTextsAndPdfNames)
{
    EXPECT_EQ(ArticleOrderParameters(QStringLiteral("T-1"), QStringLiteral("70001"), 5, 1.5, QStringLiteral("kg"),
                                     12.3456, QStringLiteral("2024"), 2, QString()),
              QStringLiteral("T-1;70001; ;5;1.500;kg ;12.3456;2024 ; ;2;"));
    // Parse reads the same text back. The contract, empty above, comes through as K-7 and the slot
    // as the integer 2.
    const SupplierOrderCommand parsed = SupplierOrderCommand::Parse(
        ArticleOrderParameters(QStringLiteral("T-1"), QStringLiteral("70001"), 5, 1.5, QStringLiteral("kg"), 12.3456,
                               QStringLiteral("2024"), 2, QStringLiteral("K-7")));
    EXPECT_EQ(parsed.article, QStringLiteral("T-1"));
    EXPECT_EQ(parsed.packs, 5);
    EXPECT_DOUBLE_EQ(parsed.weight, 1.5);
    EXPECT_EQ(parsed.unit, QStringLiteral("kg"));
    EXPECT_DOUBLE_EQ(parsed.price, 12.3456);
    EXPECT_EQ(parsed.slot, 2);
    EXPECT_EQ(parsed.contract, QStringLiteral("K-7"));

    // OrderPdfPath builds "<reference>.PDF" inside the folder, with '/', '\\', ':', '*' and '?'
    // each turned into '_'. "../../etc/passwd" thus becomes one flat file name. A reference of
    // ".." or a single space gives an empty path.
    for (const auto &[reference, file] :
         {std::pair{"B-2024/17", "/pdf/B-2024_17.PDF"}, std::pair{"../../etc/passwd", "/pdf/.._.._etc_passwd.PDF"},
          std::pair{"K\\7:x*?", "/pdf/K_7_x__.PDF"}, std::pair{"..", ""}, std::pair{" ", ""}})
        EXPECT_EQ(OrderPdfPath(QStringLiteral("/pdf"), QLatin1String(reference)), QLatin1String(file)) << reference;
}

// ---- through the bus

class SupplierOrderTest : public DomainModuleTest {
protected:
    // Starts the module with INFO added to the log levels, so the info lines the cases look for
    // reach logText. Then adds supplier addresses 70001 and 70002 and the article T-1.
    void SetUp() override
    {
        DomainModuleTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startModule();
        ExchangeLogLevels(GetLogLevels() | (1u << LOG_INFO));
        addRow(QStringLiteral("Adressen"), {{QStringLiteral("KundenNummer"), QStringLiteral("70001")},
                                            {QStringLiteral("Name"), QStringLiteral("Teekontor Nord")}});
        addRow(QStringLiteral("Adressen"), {{QStringLiteral("KundenNummer"), QStringLiteral("70002")},
                                            {QStringLiteral("Name"), QStringLiteral("Außenlager Süd")}});
        // Slots 1 and 2 of the tea name the same supplier with two article
        // numbers; slot 1 is active.
        addRow(QStringLiteral("Lager"), {{QStringLiteral("Artikelnummer"), QStringLiteral("T-1")},
                                         {QStringLiteral("Bezeichnung_D"), QStringLiteral("Darjeeling")},
                                         {QStringLiteral("Lieferant"), QStringLiteral("Teekontor Nord")},
                                         {QStringLiteral("LieferKundennummer"), QStringLiteral("70001")},
                                         {QStringLiteral("LIArtikelNummer"), QStringLiteral("D-100")},
                                         {QStringLiteral("Lieferant1"), QStringLiteral("Teekontor Nord")},
                                         {QStringLiteral("LieferKundennummer1"), QStringLiteral("70001")},
                                         {QStringLiteral("LIArtikelNummer1"), QStringLiteral("D-100")},
                                         {QStringLiteral("Einkaufspreisohne1"), 20},
                                         {QStringLiteral("Lieferant2"), QStringLiteral("Teekontor Nord")},
                                         {QStringLiteral("LieferKundennummer2"), QStringLiteral("70001")},
                                         {QStringLiteral("LIArtikelNummer2"), QStringLiteral("D-200")},
                                         {QStringLiteral("Liefaktiv1"), true},
                                         {QStringLiteral("Bestellmenge"), 1},
                                         {QStringLiteral("Bestellgewicht"), 1},
                                         {QStringLiteral("BestellEinheit"), QStringLiteral("kg")},
                                         {QStringLiteral("LagerPack"), QStringLiteral("Sack 25 kg")}});
    }
    // The question hook is global; clearing it here keeps answers set by answerQuestions from
    // reaching the next case.
    void TearDown() override
    {
        SetQuestionAnswerHook({});
        DomainModuleTest::TearDown();
    }
    // Inserts and posts one row, returning its DatasetID, or 0 when the table has no such field.
    // EXPECT rather than ASSERT lets the helper return a value. Only tables with a Status field
    // get empty fields normalised and derived values applied, so address and article rows are
    // posted as given.
    qint64 addRow(const QString &tableName, const QVariantHash &fields)
    {
        DbTable table(dbm->DataBase.get());
        table.setTableName(tableName);
        EXPECT_TRUE(table.open());
        EXPECT_TRUE(table.insert());
        for (auto it = fields.begin(); it != fields.end(); ++it)
            EXPECT_TRUE(table.findField(it.key()) && table.findField(it.key())->setValue(it.value()))
                << it.key().toStdString();
        if (table.findField(QStringLiteral("Status"))) {
            NormalizeEmptyFields(&table);
            DataSetArticle row(table);
            ApplySupplierOrderDerived(row);
        }
        EXPECT_TRUE(table.post()) << table.lastError().text().toStdString();
        const DbField *id = table.findField(QStringLiteral("DatasetID"));
        return id ? id->value().toLongLong() : 0;
    }
    // Stores changed fields of a row as the list does: derived values and
    // status follow.
    void storeRow(const QString &tableName, qint64 id, const QVariantHash &fields)
    {
        // Finds the row by DatasetID, writes the fields and reruns ApplySupplierOrderDerived
        // before posting. Status, rests and totals therefore follow the change.
        DbTable table(dbm->DataBase.get());
        table.setTableName(tableName);
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.locate({QStringLiteral("DatasetID")}, {id}));
        ASSERT_TRUE(table.edit());
        for (auto it = fields.begin(); it != fields.end(); ++it)
            ASSERT_TRUE(table.findField(it.key())->setValue(it.value())) << it.key().toStdString();
        DataSetArticle row(table);
        ApplySupplierOrderDerived(row);
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    // "field=value" texts of the rows of a table, ordered by DatasetID.
    QStringList rows(const QString &tableName, const QStringList &fields)
    {
        // Builds a SELECT with each column and the table name in double quotes. Money and double
        // columns are printed through QString::number, so 100.0 reads "100" and 16.0 reads "16".
        // Other values use QVariant::toString, which gives booleans as true or false.
        QStringList quoted;
        for (const QString &field : fields)
            quoted << QStringLiteral("\"%1\"").arg(field);
        DbQuery query(dbm->DataBase.get());
        query.setSql(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"DatasetID\"")
                         .arg(quoted.join(QLatin1Char(',')), tableName));
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        QStringList texts;
        for (query.first(); !query.eof(); query.next()) {
            QStringList values;
            for (const QVariant &value : query.values())
                values << (value.typeId() == qMetaTypeId<Money>() || value.typeId() == QMetaType::Double
                               ? QString::number(AsNumber(value))
                               : value.toString());
            texts << values.join(QLatin1Char('|'));
        }
        return texts;
    }
    // Sends one command line to the named handler. A failed send is recorded as a failure, and the
    // answer, possibly empty, is still returned.
    QString send(const QString &handler, const QString &line)
    {
        QString answer;
        EXPECT_TRUE(SendCommandLine(handler, line, answer)) << line.toStdString();
        return answer;
    }
    // Builds an order command for T-1 from supplier 70001 with 1 kg packs at price 20. It then
    // replaces field 2, the blank " " reference, with the given reference, so no reference sends
    // an empty field. The command word and fields are joined by one space.
    QString order(const QString &command, int packs, int slot = 1, const QString &reference = QString(),
                  const QString &contract = QString())
    {
        QStringList fields = ArticleOrderParameters(QStringLiteral("T-1"), QStringLiteral("70001"), packs, 1,
                                                    QStringLiteral("kg"), 20, QString(), slot, contract)
                                 .split(QLatin1Char(';'));
        fields[2] = reference;
        return send(QStringLiteral("LagerLieferschein"), command + QLatin1Char(' ') + fields.join(QLatin1Char(';')));
    }
    // Answers every question with the given button but counts only question number 20011.
    void answerQuestions(MsgButton button, int *asked)
    {
        SetQuestionAnswerHook([button, asked](int number, const QString &) -> std::optional<MsgButton> {
            if (number == 20011)
                ++*asked;
            return button;
        });
    }
    // The columns showing which supplier slot a row copied, how many packs it holds, its status
    // and its AuftragRef references.
    const QStringList orderFields{QStringLiteral("KundenNummer"), QStringLiteral("Li_Name"),
                                  QStringLiteral("Li_BestellNr"), QStringLiteral("Li_Index"),
                                  QStringLiteral("Bestellmenge"), QStringLiteral("Status"),
                                  QStringLiteral("AuftragRef")};
};

// A new order row takes the name, supplier article D-100 and index 1 from the article's slot 1.
// Its status is B since it has no Bestellref, and its reference goes to AuftragRef; Bestellwert is
// 5 packs × 20 = 100. A slot-2 order then finds that row and is refused with 20034. Once the row
// is ordered (R), a further order asks question 20011: No refuses, Yes adds the 3 packs to the
// open B row.
TEST_P(SupplierOrderTest, OrdersAskForOpenOrdersAndKeepTheirSupplierSlot)
{
    // A new row copies the article's supplier slot.
    EXPECT_EQ(order(QStringLiteral("BUCHELAGERLEFERSCHEIN"), 5, 1, QStringLiteral("25001")), QStringLiteral("TRUE"));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), orderFields),
              QStringList{QStringLiteral("70001|Teekontor Nord|D-100|1|5|B|25001")});
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Bestellung anlegen: LagerNr:(T-1)  Status:(B)  LiefKdNr:(70001)  LiName:(Teekontor Nord)  "
                       "LiArtikelNr:(D-100)  Menge:(5.00 kg)")))
        << logText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Bezeichnung"), QStringLiteral("EKPreisOhne"),
                                                         QStringLiteral("Bestellwert"), QStringLiteral("Kontrakt")}),
              QStringList{QStringLiteral("Darjeeling|20|100|false")});

    // An order of slot 2 finds the row of slot 1: refused, nothing changes.
    EXPECT_EQ(order(QStringLiteral("BUCHELAGERLEFERSCHEIN"), 3, 2), QStringLiteral("FALSE"));
    // The 20034 log line pairs each value of the found row with the slot-2 value: D-100=D-200 and
    // 1=2.
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20034"))) << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral(";Bestellung ändern;T-1;D-100=D-200;70001=70001;1=2;")))
        << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("BestellungAbbruch: LagerNr:(T-1)")));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), orderFields),
              QStringList{QStringLiteral("70001|Teekontor Nord|D-100|1|5|B|25001")});

    // Once the row is ordered, a further order asks first.
    const qint64 first = rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("DatasetID")}).value(0).toLongLong();
    // Setting Bestellref B-1 moves the derived status from B to R. The second row added next has
    // no reference and stays B.
    storeRow(QStringLiteral("LagerLieferschein"), first, {{QStringLiteral("Bestellref"), QStringLiteral("B-1")}});
    addRow(QStringLiteral("LagerLieferschein"), {{QStringLiteral("ArtikelNummer"), QStringLiteral("T-1")},
                                                 {QStringLiteral("KundenNummer"), QStringLiteral("70001")},
                                                 {QStringLiteral("Li_Name"), QStringLiteral("Teekontor Nord")},
                                                 {QStringLiteral("Li_BestellNr"), QStringLiteral("D-100")},
                                                 {QStringLiteral("Li_Index"), 1},
                                                 {QStringLiteral("Bestellmenge"), 2},
                                                 {QStringLiteral("Bestellgewicht"), 1},
                                                 {QStringLiteral("Kontrakt"), false}});
    int asked = 0;
    answerQuestions(MsgButton::No, &asked);
    // With No the command fails, and both rows stay as they were, which "before" records.
    EXPECT_EQ(order(QStringLiteral("BUCHELAGERLEFERSCHEIN"), 3), QStringLiteral("FALSE"));
    EXPECT_EQ(asked, 1);
    const QStringList before = rows(QStringLiteral("LagerLieferschein"), orderFields);
    EXPECT_EQ(before, (QStringList{QStringLiteral("70001|Teekontor Nord|D-100|1|5|R|25001"),
                                   QStringLiteral("70001|Teekontor Nord|D-100|1|2|B|")}));
    answerQuestions(MsgButton::Yes, &asked);
    // With Yes the B row grows from 2 to 2 + 3 = 5 packs and takes 25009 as its reference; the log
    // shows 2.00 -> 5.00 kg.
    EXPECT_EQ(order(QStringLiteral("BUCHELAGERLEFERSCHEIN"), 3, 1, QStringLiteral("25009")), QStringLiteral("TRUE"));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), orderFields),
              (QStringList{QStringLiteral("70001|Teekontor Nord|D-100|1|5|R|25001"),
                           QStringLiteral("70001|Teekontor Nord|D-100|1|5|B|25009")}));
    EXPECT_TRUE(logText().contains(QStringLiteral("Bestellung geändert: LagerNr:(T-1)->(T-1)  Bestellref:()->()  "
                                                  "Status:(B)->(B)  LiefKdNr:(70001)->(70001)  LiName:(Teekontor "
                                                  "Nord)->(Teekontor Nord)  LiArtikelNr:(D-100)->(D-100)  Menge(2.00 "
                                                  "-> 5.00 kg)")))
        << logText().toStdString();

    // Taking the packs back: the reference leaves the row, and a row without
    // packs and references goes.
    EXPECT_EQ(order(QStringLiteral("BUCHELAGERLEFERSCHEIN"), -5, 1, QStringLiteral("25009")), QStringLiteral("TRUE"));
    // Sending -5 packs with 25009 brings the B row to 0 and removes 25009 from its references.
    // With neither packs nor references left, the row is deleted, and only the ordered row
    // remains.
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), orderFields),
              QStringList{QStringLiteral("70001|Teekontor Nord|D-100|1|5|R|25001")});
}

// Creates a contract of 10 packs × 2 kg, status KT while it has no number, then gives it K-7 and 2
// delivered packs (KO). A call-off of 10 packs is refused against the 8 packs left, even though 10
// kg is under the 16 kg left. A call-off of 3 packs passes without question 20011 and becomes a
// new B row under K-7 with no contract quantity of its own.
TEST_P(SupplierOrderTest, ContractCallOffAndReceipt)
{
    // No open contract yet.
    EXPECT_EQ(order(QStringLiteral("LAGERLEFERSCHEINABRUF"), 2, 1, QString(), QStringLiteral("K-7")),
              QStringLiteral("FALSE"));
    // 20015 is logged while no open contract K-7 exists.
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20015"))) << logText().toStdString();

    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"),
                   QStringLiteral("LAGERLEFERSCHEINKONTRAKT ") +
                       ArticleOrderParameters(QStringLiteral("T-1"), QStringLiteral("70001"), 10, 2,
                                              QStringLiteral("kg"), 18, QString(), 1, QString())),
              QStringLiteral("TRUE"));
    // The contract weight is packs × weight: 10 × 2 = 20 kg.
    EXPECT_TRUE(logText().contains(QStringLiteral("Kontrakt anlegen: LagerNr:(T-1)  Status:(KT)  LiefKdNr:(70001)   "
                                                  "LiName:(Teekontor Nord)  LiArtikelNr:(D-100)   Menge(20.00 kg)")))
        << logText().toStdString();
    const QStringList contractFields{QStringLiteral("Kontrakt"),  QStringLiteral("KontraktNr"),
                                     QStringLiteral("Status"),    QStringLiteral("Liefermenge"),
                                     QStringLiteral("Restmenge"), QStringLiteral("Restgewicht")};
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), contractFields),
              QStringList{QStringLiteral("true||KT|0|10|20")});
    const qint64 contract =
        rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("DatasetID")}).value(0).toLongLong();
    // The contract gets its number, and 2 packs arrived before.
    storeRow(QStringLiteral("LagerLieferschein"), contract,
             {{QStringLiteral("KontraktNr"), QStringLiteral("K-7")},
              {QStringLiteral("Liefermenge"), 2},
              {QStringLiteral("Liefergewicht"), 4}});
    // With a number the status moves from KT to KO, and the rests drop to 10 - 2 = 8 packs and 20
    // - 4 = 16 kg.
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), contractFields),
              QStringList{QStringLiteral("true|K-7|KO|2|8|16")});

    EXPECT_EQ(order(QStringLiteral("LAGERLEFERSCHEINABRUF"), 10, 1, QString(), QStringLiteral("K-7")),
              QStringLiteral("FALSE"));
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20014"))) << logText().toStdString();
    // The refusal logs the call-off as 10 x 1.0 kg against the contract's 8 x 2 kg, and no row is
    // added.
    EXPECT_TRUE(logText().contains(QStringLiteral(";T-1;10 x 1.0 kg;8 x 2 kg"))) << logText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("DatasetID")}).size(), 1);

    int asked = 0;
    answerQuestions(MsgButton::Yes, &asked);
    EXPECT_EQ(order(QStringLiteral("LAGERLEFERSCHEINABRUF"), 3, 1, QString(), QStringLiteral("K-7")),
              QStringLiteral("TRUE"));
    // asked stays 0: the Yes hook is installed, but the call-off asks no question 20011.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"),
                   {QStringLiteral("Kontrakt"), QStringLiteral("KontraktNr"), QStringLiteral("Bestellmenge"),
                    QStringLiteral("Status"), QStringLiteral("Liefermenge"), QStringLiteral("KontraktMenge")}),
              (QStringList{QStringLiteral("true|K-7|0|KO|2|10"), QStringLiteral("false|K-7|3|B|0|0")}));
    EXPECT_TRUE(logText().contains(QStringLiteral("KontraktAbruf ändern: LagerNr:(T-1)  Status:(B)")));

    // Ordered and delivered: the contract counts the call-offs' deliveries,
    // the article its open contract weight.
    const qint64 callOff =
        rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("DatasetID")}).value(1).toLongLong();
    // The call-off gets BR-1 and a two-entry list, the contract a one-entry list. These feed
    // UPDATEABRUFLISTE below.
    storeRow(QStringLiteral("LagerLieferschein"), callOff,
             {{QStringLiteral("Bestellref"), QStringLiteral("BR-1")},
              {QStringLiteral("Abrufliste"), QStringLiteral("17.03.: -BR-1\r18.03.: -BR-2")}});
    storeRow(QStringLiteral("LagerLieferschein"), contract,
             {{QStringLiteral("Abrufliste"), QStringLiteral("17.03.: -BR-1")}});
    // LAGERZUGANG fields are article, delivery note, date, reference, packs, weight, contract,
    // slot. "br-1" finds BR-1 despite the case, and the answer carries success plus supplier
    // 70001. The call-off gets 3 packs and 3 × 2 = 6 kg and becomes OK. The contract's delivered
    // count becomes 3, not 2 + 3, leaving 7 packs and 14 kg.
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"),
                   QStringLiteral("LAGERZUGANG T-1;LS-9 ;01.03.2025 ;br-1 ;3; 2.000; K-7; 1")),
              QStringLiteral("true,70001"));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), contractFields),
              (QStringList{QStringLiteral("true|K-7|KO|3|7|14"), QStringLiteral("false|K-7|OK|3|0|0")}));
    EXPECT_EQ(
        rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("LieferscheinNr"), QStringLiteral("Liefergewicht")})
            .value(1),
        QStringLiteral("LS-9|6"));
    // The article holds the open contract weight, 14 kg, and its unit. LAGERRUECKSTAND returns
    // that weight with three decimals; with supplier 70002 it returns 0.000.
    DbQuery article(dbm->DataBase.get());
    article.setSql(QStringLiteral("SELECT \"KontraktRest\", \"Kontrakteinheit\" FROM \"Lager\""));
    ASSERT_TRUE(article.open());
    EXPECT_DOUBLE_EQ(AsNumber(article.values().value(0)), 14);
    EXPECT_EQ(article.values().value(1).toString(), QStringLiteral("kg"));
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERRUECKSTAND")), QStringLiteral("14.000"));
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERRUECKSTAND 70002")),
              QStringLiteral("0.000"));

    // The call-off lists reach their contract once.
    for (int i = 0; i < 2; ++i) {
        // The contract takes the call-off's full list and the call-off's list is cleared. A second
        // run therefore leaves both as they are.
        EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("UPDATEABRUFLISTE ALLE")),
                  QStringLiteral("TRUE"));
        EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Abrufliste")}),
                  (QStringList{QStringLiteral("17.03.: -BR-1\r18.03.: -BR-2"), QString()}));
    }
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Abrufliste aktualisieren:LagerLieferschein Es werden 1 Datensätze bearbeitet")));
}

// "b-5" matches B-5/1 and B-5/2 by leading text despite the case. Each row gets up to its own
// packs, 4 and 6, and the weight is turned from 0.250 kg into the orders' grams: 4 × 250 = 1000
// and 6 × 250 = 1500. B-6/1 is untouched. A receipt whose prefix matches only delivered rows, or
// that has no reference, books nothing and answers false.
TEST_P(SupplierOrderTest, OneDeliveryIsSpreadOverThePlainOrdersItMatches)
{
    for (const auto &[reference, packs] : {std::pair{"B-5/1", 4}, std::pair{"B-5/2", 6}, std::pair{"B-6/1", 3}})
        addRow(QStringLiteral("LagerLieferschein"), {{QStringLiteral("ArtikelNummer"), QStringLiteral("T-1")},
                                                     {QStringLiteral("KundenNummer"), QStringLiteral("70001")},
                                                     {QStringLiteral("Bestellref"), QLatin1String(reference)},
                                                     {QStringLiteral("Bestellmenge"), packs},
                                                     {QStringLiteral("Bestellgewicht"), 250},
                                                     {QStringLiteral("Bestelleinheit"), QStringLiteral("g")},
                                                     {QStringLiteral("Kontrakt"), false}});
    // 10 packs of 250 g on two orders of 4 and 6: each gets its own, the
    // grams are counted in the order's unit.
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERZUGANG T-1;LS-1 ; ;b-5 ;10; 0.250; ; 0")),
              QStringLiteral("true,70001"));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"),
                   {QStringLiteral("Liefermenge"), QStringLiteral("Liefergewicht"), QStringLiteral("Status")}),
              (QStringList{QStringLiteral("4|1000|OK"), QStringLiteral("6|1500|OK"), QStringLiteral("0|0|R")}));
    // Nothing left to match, and no prefix: nothing booked.
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERZUGANG T-1;LS-2 ; ;B-5 ;1; 0.250; ; 0")),
              QStringLiteral("false"));
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERZUGANG T-1;LS-2 ; ; ;1; 0.250; ; 0")),
              QStringLiteral("false"));
    // More packs than ordered go to the last row matched.
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERZUGANG T-1;LS-3 ; ;B-6 ;5; 0.250; ; 0")),
              QStringLiteral("true,70001"));
    // The only row matched takes all 5 packs, though it ordered 3.
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Liefermenge")}).value(2), QStringLiteral("5"));
}

// The other connection holds B-7/1 in edit. The receipt of 4 packs passes over it, logs the locked
// record and books the 4 on B-7/2, still answering success.
TEST_P(SupplierOrderTest, AReceiptPassesOverARowAnotherStationEdits)
{
    for (const auto &[reference, packs] : {std::pair{"B-7/1", 4}, std::pair{"B-7/2", 6}})
        addRow(QStringLiteral("LagerLieferschein"), {{QStringLiteral("ArtikelNummer"), QStringLiteral("T-1")},
                                                     {QStringLiteral("KundenNummer"), QStringLiteral("70001")},
                                                     {QStringLiteral("Bestellref"), QLatin1String(reference)},
                                                     {QStringLiteral("Bestellmenge"), packs},
                                                     {QStringLiteral("Bestellgewicht"), 1},
                                                     {QStringLiteral("Kontrakt"), false}});
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    ASSERT_TRUE(other);
    DbTable locked(other.get());
    locked.setTableName(QStringLiteral("LagerLieferschein"));
    ASSERT_TRUE(locked.open());
    ASSERT_TRUE(locked.locate({QStringLiteral("Bestellref")}, {QStringLiteral("B-7/1")}));
    ASSERT_TRUE(locked.edit());
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERZUGANG T-1;LS-1 ; ;B-7 ;4; 1; ; 0")),
              QStringLiteral("true,70001"));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Liefermenge")}),
              (QStringList{QStringLiteral("0"), QStringLiteral("4")}));
    EXPECT_TRUE(logText().contains(QStringLiteral("Lagerzugang: Datensatz gesperrt, nicht gebucht: LagerLieferschein")))
        << logText().toStdString();
    // Cancels the held edit before the second connection goes out of scope.
    ASSERT_TRUE(locked.cancel());
}

TEST_P(SupplierOrderTest, ReferencesWithQuotesAndWildcardsFindOnlyThemselves)
{
    const QStringList references{QStringLiteral("O'Neil 50%_A"), QStringLiteral("O'Neil 50%XA"),
                                 QStringLiteral("O'Neil 500_A"), QStringLiteral("O'NEIL 50%_A-2")};
    for (const QString &reference : references)
        addRow(QStringLiteral("LagerLieferschein"), {{QStringLiteral("ArtikelNummer"), QStringLiteral("T-1")},
                                                     {QStringLiteral("KundenNummer"), QStringLiteral("70001")},
                                                     {QStringLiteral("Bestellref"), reference},
                                                     {QStringLiteral("Bestellmenge"), 1},
                                                     {QStringLiteral("Bestellgewicht"), 1},
                                                     {QStringLiteral("Kontrakt"), false}});
    // Collects the ids in DatasetID order, so ids.at(0) and ids.at(3) are the first and fourth
    // references above.
    const QList<qint64> ids = [&] {
        QList<qint64> all;
        for (const QString &id : rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("DatasetID")}))
            all << id.toLongLong();
        return all;
    }();
    TKalvo_SupplierOrderHandler search(QStringLiteral("LagerLieferschein"), dbm->DataBase.get());
    // SearchReference matches by leading text, ignoring case and taking % and _ literally. "o'neil
    // 50%_a" finds rows 0 and 3, the latter continuing with "-2", but not "50%XA" or "500_A".
    EXPECT_EQ(search.SearchReference(QStringLiteral("o'neil 50%_a")), (QList<qint64>{ids.at(0), ids.at(3)}));
    QString answer;
    // GETBESTELLREF answers with the reference last searched, exactly as typed, lower case
    // included.
    ASSERT_TRUE(search.Execute(QStringLiteral("GETBESTELLREF"), QString(), answer));
    EXPECT_EQ(answer, QStringLiteral("o'neil 50%_a"));

    // The receipt's prefix books only the rows it names.
    EXPECT_EQ(
        send(QStringLiteral("LagerLieferschein"), QStringLiteral("LAGERZUGANG T-1;LS-1 ; ;O'Neil 50%_ ;2; 1; ; 0")),
        QStringLiteral("true,70001"));
    // The prefix "O'Neil 50%_" with 2 packs books one pack on each of rows 0 and 3, each of which
    // ordered 1.
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Liefermenge")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")}));
}

// The warehouse call-off takes the name of supplier 70002 from the addresses and the supplier
// article D-100 from the article. The pack text "Sack 25 kg" sets unit Sack and weight 25. A
// second call with a blank reference adds 2 packs to the same row: 4 + 2 = 6.
TEST_P(SupplierOrderTest, WarehouseCallOffAndItsReceipt)
{
    EXPECT_EQ(send(QStringLiteral("LagerAbruf"), QStringLiteral("LAGERABRUF T-1;70002;25001 ;4;0;;0;; Sack 25 kg")),
              QStringLiteral("TRUE"));
    const QStringList fields{
        QStringLiteral("KundenNummer"), QStringLiteral("Li_Name"),        QStringLiteral("Li_BestellNr"),
        QStringLiteral("Bestellmenge"), QStringLiteral("Bestelleinheit"), QStringLiteral("Bestellgewicht"),
        QStringLiteral("LagerPack"),    QStringLiteral("Status"),         QStringLiteral("AuftragRef")};
    EXPECT_EQ(rows(QStringLiteral("LagerAbruf"), fields),
              QStringList{QStringLiteral("70002|Außenlager Süd|D-100|4|Sack|25|Sack 25 kg|B|25001")});
    // More of the same: the row grows.
    EXPECT_EQ(send(QStringLiteral("LagerAbruf"), QStringLiteral("LAGERABRUF T-1;70002; ;2;25;kg;0;;")),
              QStringLiteral("TRUE"));
    EXPECT_EQ(rows(QStringLiteral("LagerAbruf"), {QStringLiteral("Bestellmenge")}), QStringList{QStringLiteral("6")});

    const qint64 id = rows(QStringLiteral("LagerAbruf"), {QStringLiteral("DatasetID")}).value(0).toLongLong();
    // Gives the row reference LA-3 for the receipts that follow.
    storeRow(QStringLiteral("LagerAbruf"), id, {{QStringLiteral("Bestellref"), QStringLiteral("LA-3")}});
    // A prefix is not enough here: the reference must match whole.
    EXPECT_EQ(send(QStringLiteral("LagerAbruf"), QStringLiteral("LAGERZUGANG T-1;LS-5 ; ;LA ;-1; 25; LagerAbruf; 0")),
              QStringLiteral("false"));
    // The warehouse sends packs negated and the weight of the delivery.
    EXPECT_EQ(send(QStringLiteral("LagerAbruf"),
                   QStringLiteral("LAGERZUGANG T-1;LS-4 ;02.03.2025 ;LA-3 ;-6; 150; LagerAbruf; 0")),
              QStringLiteral("true,70002"));
    // Packs -6 are booked as 6 delivered and the weight 150, which is 6 × 25, is taken as sent.
    // The row becomes OK with LS-4, while the "LA" prefix before booked nothing.
    EXPECT_EQ(rows(QStringLiteral("LagerAbruf"), {QStringLiteral("Liefermenge"), QStringLiteral("Liefergewicht"),
                                                  QStringLiteral("Status"), QStringLiteral("LieferscheinNr")}),
              QStringList{QStringLiteral("6|150|OK|LS-4")});
}

// A progress window whose "Abbrechen" is pressed at a given step.
class ProgressUser final : public TUserInterface {
public:
    // Each ShowProgress call is recorded as "caption maximum info", each CloseProgress call as
    // "close".
    QStringList shown;
    // Compared with each position given to UpdateProgress.
    int cancelAt = 0; // 0: never

    bool NeverBlocks() const override { return true; }
    void Beep() override {}
    // Every message box is answered No.
    MsgButton ShowBox(BoxKind, const QString &, const QList<MsgButton> &, QObject *) override { return MsgButton::No; }
    bool AskPassword(QObject *, const QString &, const QString &, const QString &) override { return false; }
    void ShowProgress(const QString &caption, int maximum1, const QString &, int, const QString &, const QString &info,
                      bool) override
    {
        shown << QStringLiteral("%1 %2 %3").arg(caption).arg(maximum1).arg(info);
    }
    // Returns false, which asks the running job to stop, exactly when the reported position equals
    // cancelAt.
    bool UpdateProgress(int position1, const QString &, int) override { return position1 != cancelAt; }
    void CloseProgress() override { shown << QStringLiteral("close"); }
    bool PickDate(QObject *, QDate &, const QString &, const QDate &) override { return false; }
    int ChooseFromList(QObject *, QStringList &, int, bool, const QString &, TColor, QString &,
                       const QString &) override
    {
        return -1;
    }
};

// Adds two contracts, K-1 and K-2, each followed by a call-off holding one list entry. Cancelling
// at step 1 returns FALSE with all four lists unchanged. A full run moves each call-off's list to
// its contract and clears the call-off's list. Both runs show the progress with maximum 2 and
// close it, the cancelled one included.
TEST_P(SupplierOrderTest, CallOffListsMergeWithProgressAndStopWhenCancelled)
{
    for (const char *contract : {"K-1", "K-2"}) {
        addRow(QStringLiteral("LagerLieferschein"), {{QStringLiteral("ArtikelNummer"), QStringLiteral("T-1")},
                                                     {QStringLiteral("Kontrakt"), true},
                                                     {QStringLiteral("KontraktNr"), QLatin1String(contract)}});
        addRow(QStringLiteral("LagerLieferschein"),
               {{QStringLiteral("ArtikelNummer"), QStringLiteral("T-1")},
                {QStringLiteral("Kontrakt"), false},
                {QStringLiteral("KontraktNr"), QLatin1String(contract)},
                {QStringLiteral("Abrufliste"), QStringLiteral("01.04.: -") + QLatin1String(contract) + "/1"}});
    }
    ProgressUser user;
    // Routes progress through ProgressUser until it is removed again after the second run.
    InstallUserInterface(&user);
    user.cancelAt = 1;
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("UPDATEABRUFLISTE X")), QStringLiteral("FALSE"));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Abrufliste")}),
              (QStringList{QString(), QStringLiteral("01.04.: -K-1/1"), QString(), QStringLiteral("01.04.: -K-2/1")}));
    user.cancelAt = 0;
    EXPECT_EQ(send(QStringLiteral("LagerLieferschein"), QStringLiteral("UPDATEABRUFLISTE X")), QStringLiteral("TRUE"));
    InstallUserInterface(nullptr);
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("Abrufliste")}),
              (QStringList{QStringLiteral("01.04.: -K-1/1"), QString(), QStringLiteral("01.04.: -K-2/1"), QString()}));
    EXPECT_EQ(user.shown, (QStringList{QStringLiteral("Abrufliste aktualisieren:LagerLieferschein 2 Es werden 2 "
                                                      "Datensätze bearbeitet"),
                                       QStringLiteral("close"),
                                       QStringLiteral("Abrufliste aktualisieren:LagerLieferschein 2 Es werden 2 "
                                                      "Datensätze bearbeitet"),
                                       QStringLiteral("close")}));
    // The window commands are left to the list's frame.
    QString answer;
    // "UPDATEABRUFLISTE ON" is not handled here, so SendCommandLine reports false.
    EXPECT_FALSE(SendCommandLine(QStringLiteral("LagerLieferschein"), QStringLiteral("UPDATEABRUFLISTE ON"), answer));
}

// SendArticleOrder with slot 2 orders 4 packs, copying slot 2's supplier article D-200 and index
// 2. Slot 0 resolves to the active slot, 1 here. The warehouse call-off row gets supplier 70001, 2
// packs and unit Sack.
TEST_P(SupplierOrderTest, ArticleMaskOrdersFromASupplierSlot)
{
    DbDatabase &db = *dbm->DataBase;
    QString answer;
    EXPECT_TRUE(
        SendArticleOrder(db, QStringLiteral("Lager"), QStringLiteral("T-1"), ArticleOrderKind::Order, 2, 4, &answer));
    EXPECT_EQ(answer, QStringLiteral("TRUE"));
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), orderFields),
              QStringList{QStringLiteral("70001|Teekontor Nord|D-200|2|4|B|")});
    // Slot 0: the active slot, here for a call-off from the warehouse.
    EXPECT_TRUE(
        SendArticleOrder(db, QStringLiteral("Lager"), QStringLiteral("T-1"), ArticleOrderKind::WarehouseCallOff, 0, 2));
    EXPECT_EQ(rows(QStringLiteral("LagerAbruf"),
                   {QStringLiteral("KundenNummer"), QStringLiteral("Bestellmenge"), QStringLiteral("Bestelleinheit")}),
              QStringList{QStringLiteral("70001|2|Sack")});
    // The slot's contract is not open; slot 3 has no supplier; the article
    // does not exist: nothing is ordered.
    EXPECT_FALSE(
        SendArticleOrder(db, QStringLiteral("Lager"), QStringLiteral("T-1"), ArticleOrderKind::ContractCallOff, 1, 2));
    // 20015 again: slot 1 has no open contract to call off from.
    EXPECT_TRUE(logText().contains(QStringLiteral("No:20015")));
    EXPECT_FALSE(SendArticleOrder(db, QStringLiteral("Lager"), QStringLiteral("T-1"), ArticleOrderKind::Order, 3, 2));
    EXPECT_FALSE(SendArticleOrder(db, QStringLiteral("Lager"), QStringLiteral("T-9"), ArticleOrderKind::Order, 1, 2));
    // Only the first order row exists, so none of the three refused calls wrote to
    // LagerLieferschein.
    EXPECT_EQ(rows(QStringLiteral("LagerLieferschein"), {QStringLiteral("DatasetID")}).size(), 1);
}

// The TEST_P cases of this fixture run only through this instantiation.
KALVO_INSTANTIATE_ENGINES(SupplierOrderTest);

} // namespace
