/*
 * DbTable is exercised on each engine against the Adressen table from AddressTableDef. The tests
 * cover windowed navigation in both directions, index order with NULLs and duplicates, key search,
 * case-insensitive locate, ranges, value conversion, edits with locks and hooks, master-detail,
 * and a table without a primary key. TableTest's SetUp creates the table for every test, and
 * addCustomer inserts rows by plain SQL. openTable opens a DbTable with a chosen window size, so
 * small windows force many boundary crossings. walk collects one field across every record.
 * Several tests open a second DbDatabase on the same handle to check what another session sees.
 */
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbTable.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

class TableTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every test starts from this empty table, so the first row that is posted gets DatasetID
        // 1.
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
    }

    void addCustomer(const QString &number, const QVariant &name, const QVariant &place = QVariant())
    {
        // Columns that are not listed are left to the database. A null QVariant for name or place
        // stores NULL, which the ordering test depends on.
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort) VALUES (?, ?, ?)"),
                                {number, name, place}))
            << db->lastError().text().toStdString();
    }

    // Small windows such as 2 or 4 make navigation cross window boundaries often. A failed open is
    // only an EXPECT failure, so the caller still receives the table.
    std::unique_ptr<DbTable> openTable(DbDatabase *database = nullptr, int window = 100)
    {
        auto table = std::make_unique<DbTable>(database ? database : db.get());
        table->setTableName(QStringLiteral("Adressen"));
        table->setWindowSize(window);
        EXPECT_TRUE(table->open()) << table->lastError().text().toStdString();
        return table;
    }

    // The values of one field walking forward from the first (or backward
    // from the last) record; bounded.
    static QStringList walk(DbTable &table, const QString &field, bool backward = false)
    {
        QStringList values;
        // An empty table, or a first or last that fails, gives an empty list.
        if (!(backward ? table.last() : table.first()))
            return values;
        // The guard caps the walk at 10000 values, so navigation that never reports its end cannot
        // hang the test.
        for (int guard = 0; guard < 10000; ++guard) {
            values << table.fieldByName(field)->asString();
            // A failed next or prior leaves the table on the record that was just collected, so
            // nothing is added twice.
            if (!(backward ? table.prior() : table.next()))
                break;
        }
        return values;
    }
};

TEST_P(TableTest, WalksForwardAndBackwardAcrossWindows)
{
    // Keys are zero-padded to three digits, K000 to K052, so string order matches number order.
    // With 53 rows and a window of 4, the last window is partial.
    for (int i = 0; i < 53; ++i)
        addCustomer(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i));
    auto table = openTable(nullptr, 4);
    ASSERT_TRUE(table->setIndexName(QStringLiteral("ByKunde")));
    const QStringList forward = walk(*table, QStringLiteral("KundenNummer"));
    ASSERT_EQ(forward.size(), 53);
    EXPECT_EQ(forward.first(), QStringLiteral("K000"));
    EXPECT_EQ(forward.last(), QStringLiteral("K052"));
    // The failed next that ended the walk is what sets eof.
    EXPECT_TRUE(table->eof());
    QStringList backward = walk(*table, QStringLiteral("KundenNummer"), true);
    // The backward walk is reversed so it must equal the forward list element by element.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    EXPECT_TRUE(table->bof());
    EXPECT_EQ(table->recordCount(), 53);
    // At the end, next stays on the last record.
    ASSERT_TRUE(table->last());
    EXPECT_FALSE(table->next());
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("K052"));
    // From K052, ten steps back must land on K042, which crosses window boundaries at a window
    // size of 4.
    EXPECT_TRUE(table->moveBy(-10));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("K042"));
}

TEST_P(TableTest, TurningBackInALongWalkKeepsTheOrder)
{
    // Reading on doubles the windows; turning round must start again from the
    // current record, wherever it stands in a grown window.
    for (int i = 0; i < 120; ++i)
        addCustomer(QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("n%1").arg(i));
    auto table = openTable(nullptr, 2);
    ASSERT_TRUE(table->setIndexName(QStringLiteral("ByKunde")));
    ASSERT_TRUE(table->first());
    int expected = 0;
    // The legs run from 0 to 70, back to 25, up to 85, back to 5, then forward. The last leg asks
    // for 120 steps, but only 114 remain to K119. Step 115 would target 120, so it must report no
    // move, and the loop ends there.
    const int legs[] = {70, -45, 60, -80, 120};
    for (const int leg : legs) {
        for (int step = 0; step < std::abs(leg); ++step) {
            const bool moved = leg > 0 ? table->next() : table->prior();
            const int target = expected + (leg > 0 ? 1 : -1);
            // A step that would leave 0..119 must fail, and the leg stops instead of checking a
            // position.
            if (target < 0 || target > 119) {
                EXPECT_FALSE(moved);
                break;
            }
            ASSERT_TRUE(moved) << "leg " << leg << " step " << step;
            expected = target;
            ASSERT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(),
                      QStringLiteral("K%1").arg(expected, 3, 10, QLatin1Char('0')));
        }
    }
    EXPECT_EQ(expected, 119);
    EXPECT_TRUE(table->eof());
}

TEST_P(TableTest, OrdersNullsFirstAndEqualKeysByPrimaryKey)
{
    // Names with repeats and NULLs; the order is Name (NULL first), then DatasetID.
    const QVariant names[] = {QStringLiteral("b"), QVariant(), QStringLiteral("a"),
                              QStringLiteral("b"), QVariant(), QStringLiteral("a"),
                              QStringLiteral("c"), QVariant(), QStringLiteral("b")};
    for (int i = 0; i < 9; ++i)
        addCustomer(QString::number(i), names[i]);
    auto table = openTable(nullptr, 2);
    ASSERT_TRUE(table->setIndexName(QStringLiteral("ByName")));
    // The NULL names are rows 1, 4 and 7, then a is rows 2 and 5, b is rows 0, 3 and 8, and c is
    // row 6. Equal names keep their insertion order because earlier rows have lower DatasetID.
    const QStringList expected{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("7"),
                               QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("0"),
                               QStringLiteral("3"), QStringLiteral("8"), QStringLiteral("6")};
    EXPECT_EQ(walk(*table, QStringLiteral("KundenNummer")), expected);
    QStringList backward = walk(*table, QStringLiteral("KundenNummer"), true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    // The same through a two-field index with NULLs in both fields.
    ASSERT_TRUE(table->setIndexFieldNames(QStringLiteral("Ort;Name")));
    QStringList byPlace = walk(*table, QStringLiteral("KundenNummer"));
    QStringList byPlaceBack = walk(*table, QStringLiteral("KundenNummer"), true);
    std::reverse(byPlaceBack.begin(), byPlaceBack.end());
    EXPECT_EQ(byPlace, expected);
    EXPECT_EQ(byPlaceBack, expected);
}

TEST_P(TableTest, FindsKeysExactlyOnTheCurrentIndex)
{
    addCustomer(QStringLiteral("100"), QStringLiteral("Meier"), QStringLiteral("Bern"));
    addCustomer(QStringLiteral("200"), QStringLiteral("Müller"), QStringLiteral("Basel"));
    addCustomer(QStringLiteral("300"), QStringLiteral("Meier"), QStringLiteral("Aarau"));
    auto table = openTable();
    ASSERT_TRUE(table->setIndexName(QStringLiteral("ByKunde")));
    ASSERT_TRUE(table->findKey({QStringLiteral("200")}));
    EXPECT_EQ(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Müller"));
    // Neither the prefix 20 nor the longer 2000 matches, because findKey compares the whole value.
    // A failed search leaves the current record where it was.
    EXPECT_FALSE(table->findKey({QStringLiteral("20")}));
    EXPECT_FALSE(table->findKey({QStringLiteral("2000")}));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("200"));
    ASSERT_TRUE(table->setIndexFieldNames(QStringLiteral("Ort;Name")));
    // The current record stays when the index changes.
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("200"));
    // On Ort;Name a key may give both fields or only the leading one, as the Aarau search does.
    ASSERT_TRUE(table->findKey({QStringLiteral("Bern"), QStringLiteral("Meier")}));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("100"));
    ASSERT_TRUE(table->findKey({QStringLiteral("Aarau")}));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("300"));
    // Key search respects letter case, unlike locate below.
    EXPECT_FALSE(table->findKey({QStringLiteral("bern")}));
    // More values than the index has fields is a bad value, not merely a miss.
    EXPECT_FALSE(table->findKey({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(table->lastError().code(), DBERR_BAD_VALUE);
    EXPECT_FALSE(table->setIndexName(QStringLiteral("Fehlt")));
    EXPECT_EQ(table->lastError().code(), DBERR_INDEX_NOT_FOUND);
}

TEST_P(TableTest, LocatesIgnoringLetterCase)
{
    addCustomer(QStringLiteral("1"), QStringLiteral("Zürcher"), QStringLiteral("Genf"));
    addCustomer(QStringLiteral("2"), QStringLiteral("ÖSTERLE"), QStringLiteral("Wil"));
    addCustomer(QStringLiteral("3"), QStringLiteral("Österreicher"), QStringLiteral("Chur"));
    auto table = openTable();
    // Field names match regardless of case, as 'name' finds Name, and the value comparison folds Ö
    // to ö.
    ASSERT_TRUE(table->locate({QStringLiteral("name")}, {QStringLiteral("österle")}));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("2"));
    // The fourth argument allows a prefix match, so österr finds Österreicher but not ÖSTERLE.
    ASSERT_TRUE(table->locate({QStringLiteral("Name")}, {QStringLiteral("österr")}, true, true));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("3"));
    // With the third argument false, case is significant, so österle no longer matches ÖSTERLE.
    EXPECT_FALSE(table->locate({QStringLiteral("Name")}, {QStringLiteral("österle")}, false));
    ASSERT_TRUE(table->locate({QStringLiteral("Name"), QStringLiteral("Ort")},
                              {QStringLiteral("zürcher"), QStringLiteral("GENF")}));
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("1"));
    // Wildcards in the value are plain characters.
    EXPECT_FALSE(table->locate({QStringLiteral("Name")}, {QStringLiteral("%")}, true, true));
    EXPECT_FALSE(table->locate({QStringLiteral("Fehlt")}, {QStringLiteral("x")}));
    EXPECT_EQ(table->lastError().code(), DBERR_FIELD_NOT_FOUND);
}

TEST_P(TableTest, RangesLimitTheRowsOnTheIndex)
{
    // Keys run K00 to K19. Odd i gets Bern and even i gets Chur, so each place has 10 rows.
    for (int i = 0; i < 20; ++i)
        addCustomer(QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("n"),
                    i % 2 ? QStringLiteral("Bern") : QStringLiteral("Chur"));
    auto table = openTable(nullptr, 3);
    ASSERT_TRUE(table->setIndexName(QStringLiteral("ByKunde")));
    // Both bounds are inclusive, so K05..K09 gives five rows, and recordCount counts only the
    // range.
    ASSERT_TRUE(table->setRange({QStringLiteral("K05")}, {QStringLiteral("K09")}));
    EXPECT_EQ(walk(*table, QStringLiteral("KundenNummer")),
              (QStringList{QStringLiteral("K05"), QStringLiteral("K06"), QStringLiteral("K07"), QStringLiteral("K08"),
                           QStringLiteral("K09")}));
    EXPECT_EQ(table->recordCount(), 5);
    ASSERT_TRUE(table->setIndexFieldNames(QStringLiteral("Ort;Name")));
    // On a two-field index, a range may bound only the leading field.
    ASSERT_TRUE(table->setRange({QStringLiteral("Bern")}, {QStringLiteral("Bern")}));
    EXPECT_EQ(table->recordCount(), 10);
    EXPECT_EQ(walk(*table, QStringLiteral("Ort")).count(QStringLiteral("Bern")), 10);
    // Cancelling the range brings back all 20 rows.
    ASSERT_TRUE(table->cancelRange());
    EXPECT_EQ(table->recordCount(), 20);
}

TEST_P(TableTest, EveryFieldTypeRoundTripsExactly)
{
    auto table = openTable();
    // Passing the length keeps the bytes after the embedded NUL, which the char-pointer-only
    // constructor would stop at.
    const QByteArray blob("\x00\x01\xff\x27 bytes", 10);
    ASSERT_TRUE(table->insert());
    struct Assignment {
        const char *field;
        QVariant value;
    };
    // The values sit at the edges of their types. They include the extremes of 32-bit and 16-bit
    // integers and the 64-bit minimum plus one. There is also a sum with no exact binary form,
    // quotes and a backslash in text, and several kinds of line break in a memo.
    const Assignment assignments[] = {
        {"KundenNummer", QStringLiteral("K-1")},
        {"Name", QStringLiteral("Grüntee 'Sencha' \\ Bio")},
        {"Rabatt", QVariant::fromValue(Money::fromUnits(-123456789))},
        {"Kontrakt", true},
        {"Geburtstag", QDate(1900, 1, 1)},
        {"Uhrzeit", QTime(23, 59, 59, 999)},
        {"Angelegt", QDateTime(QDate(2099, 12, 31), QTime(0, 0, 0, 1))},
        {"Gewicht", 0.1 + 0.2},
        {"Bemerkung", QStringLiteral("Zeile 1\nZeile 2\r\n\tEnde")},
        {"Bild", blob},
        {"Anzahl", 2147483647},
        {"Klein", -32768},
        {"Gross", Q_INT64_C(-9223372036854775807)},
    };
    for (const Assignment &a : assignments)
        ASSERT_TRUE(table->fieldByName(QString::fromLatin1(a.field))->setValue(a.value)) << a.field;
    // DatasetID is not among the assignments, so post lets the auto-increment fill it.
    ASSERT_TRUE(table->post()) << table->lastError().text().toStdString();
    // Read back through a second session.
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    auto reread = openTable(other.get());
    ASSERT_FALSE(reread->isEmpty());
    for (const Assignment &a : assignments) {
        DbField *field = reread->fieldByName(QString::fromLatin1(a.field));
        EXPECT_EQ(field->value(), a.value) << a.field << " read " << field->asString().toStdString();
    }
    // Money keeps four decimal places, so -123456789 units read back as -12345.6789.
    EXPECT_EQ(reread->fieldByName(QStringLiteral("Rabatt"))->asString(), QStringLiteral("-12345.6789"));
    EXPECT_EQ(reread->fieldByName(QStringLiteral("DatasetID"))->asInteger(), 1);
    // Ort was never assigned, so it must come back as NULL, not as an empty string.
    EXPECT_TRUE(reread->fieldByName(QStringLiteral("Ort"))->isNull());
}

TEST_P(TableTest, AssignedValuesAreCheckedAndConverted)
{
    auto table = openTable();
    // A freshly opened table is in browse state, so the field refuses assignment.
    EXPECT_FALSE(table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("x")));
    EXPECT_EQ(table->lastError().code(), DBERR_WRONG_STATE);
    ASSERT_TRUE(table->insert());
    struct Case {
        const char *field;
        QVariant value;
        bool accepted;
        QString stored;
    };
    // Each case gives the field, the value, whether setValue accepts it, and what asString then
    // shows. Text over 40 characters is cut to 40, and a comma decimal is accepted. Rabatt refuses
    // a fifth decimal place in text but rounds the double 0.1 + 0.2 to 0.3000. A date must exist,
    // 32768 is one past the 16-bit maximum, and 2.5 is refused as an integer.
    const Case cases[] = {
        {"Name", QString(45, QLatin1Char('y')), true, QString(40, QLatin1Char('y'))},
        {"Rabatt", QStringLiteral("12,5"), true, QStringLiteral("12.5000")},
        {"Rabatt", QStringLiteral("1.23456"), false, QString()},
        {"Rabatt", 0.1 + 0.2, true, QStringLiteral("0.3000")},
        {"Kontrakt", QStringLiteral("false"), true, QStringLiteral("FALSE")},
        {"Kontrakt", QStringLiteral("vielleicht"), false, QString()},
        {"Geburtstag", QStringLiteral("01.02.2024"), true, QStringLiteral("2024-02-01")},
        {"Geburtstag", QStringLiteral("31.02.2024"), false, QString()},
        {"Klein", 32768, false, QString()},
        {"Anzahl", QStringLiteral("42"), true, QStringLiteral("42")},
        {"Anzahl", QStringLiteral("4x2"), false, QString()},
        {"Anzahl", 2.5, false, QString()},
        {"Uhrzeit", QStringLiteral("7:05"), true, QStringLiteral("07:05:00")},
    };
    for (const Case &c : cases) {
        DbField *field = table->fieldByName(QString::fromLatin1(c.field));
        EXPECT_EQ(field->setValue(c.value), c.accepted) << c.field << " " << c.value.toString().toStdString();
        if (c.accepted)
            EXPECT_EQ(field->asString(), c.stored) << c.field;
        else
            EXPECT_EQ(table->lastError().code(), DBERR_BAD_VALUE) << c.field;
    }
    // The insert is cancelled, so nothing from the cases is written.
    table->cancel();
}

TEST_P(TableTest, InsertEditDeleteAndCancel)
{
    auto table = openTable();
    EXPECT_TRUE(table->isEmpty());
    ASSERT_TRUE(table->insert());
    table->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("1"));
    table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Erste"));
    ASSERT_TRUE(table->post()) << table->lastError().text().toStdString();
    EXPECT_EQ(table->state(), DbDataSetState::Browse);
    EXPECT_EQ(table->fieldByName(QStringLiteral("DatasetID"))->asInteger(), 1);
    ASSERT_TRUE(table->insert());
    table->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("2"));
    // An explicit DatasetID of 50 is stored instead of a counter value.
    table->fieldByName(QStringLiteral("DatasetID"))->setValue(50);
    ASSERT_TRUE(table->post());
    // An explicit value leaves the counter alone.
    EXPECT_EQ(table->autoIncValue(), 1);
    // After post the table stays on the record that was just posted.
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("2"));

    ASSERT_TRUE(table->first());
    ASSERT_TRUE(table->edit());
    // edit takes a record lock for this session.
    EXPECT_EQ(table->recordLockState(), DbLockState::LockedBySelf);
    table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("geändert"));
    // cancel restores the field value and releases the lock.
    ASSERT_TRUE(table->cancel());
    EXPECT_EQ(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Erste"));
    EXPECT_EQ(table->recordLockState(), DbLockState::Unlocked);

    ASSERT_TRUE(table->edit());
    table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Zweite Fassung"));
    ASSERT_TRUE(table->post());
    // refresh rereads from the database, so the check sees the stored value.
    ASSERT_TRUE(table->refresh());
    EXPECT_EQ(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Zweite Fassung"));

    // A duplicate on the unique index is refused and the insert stays open.
    ASSERT_TRUE(table->insert());
    table->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("2"));
    // KundenNummer 2 already exists, and the unique index on it rejects the post.
    EXPECT_FALSE(table->post());
    EXPECT_EQ(table->lastError().code(), DBERR_KEY_VIOLATION) << table->lastError().text().toStdString();
    EXPECT_EQ(table->state(), DbDataSetState::Insert);
    ASSERT_TRUE(table->cancel());
    EXPECT_EQ(table->recordCount(), 2);

    ASSERT_TRUE(table->first());
    // With no index set, first is customer 1. Removing it moves the cursor to the next record,
    // customer 2.
    ASSERT_TRUE(table->remove());
    EXPECT_EQ(table->recordCount(), 1);
    EXPECT_EQ(table->fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("2"));
    ASSERT_TRUE(table->remove());
    EXPECT_TRUE(table->isEmpty());
    // An empty table has no record to edit.
    EXPECT_FALSE(table->edit());
    EXPECT_EQ(table->lastError().code(), DBERR_WRONG_STATE);
}

TEST_P(TableTest, PostWritesOnlyTheChangedFields)
{
    addCustomer(QStringLiteral("1"), QStringLiteral("Alt"), QStringLiteral("Bern"));
    auto table = openTable();
    ASSERT_TRUE(table->edit());
    table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Neu"));
    // Meanwhile another station moves the customer.
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    // Another session changes Ort while this table edits Name. Post must write only Name, so Chur
    // survives.
    ASSERT_TRUE(other->execSql(QStringLiteral("UPDATE Adressen SET Ort = 'Chur' WHERE KundenNummer = '1'")));
    ASSERT_TRUE(table->post());
    auto reread = openTable(other.get());
    EXPECT_EQ(reread->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Neu"));
    EXPECT_EQ(reread->fieldByName(QStringLiteral("Ort"))->asString(), QStringLiteral("Chur"));
}

TEST_P(TableTest, ARecordEditedInOneSessionIsLockedForAnother)
{
    addCustomer(QStringLiteral("1"), QStringLiteral("Eins"));
    addCustomer(QStringLiteral("2"), QStringLiteral("Zwei"));
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    auto mine = openTable();
    auto theirs = openTable(other.get());
    ASSERT_TRUE(mine->edit());
    // The other session sees the lock without trying to edit.
    EXPECT_EQ(theirs->recordLockState(), DbLockState::LockedByOther);
    EXPECT_FALSE(theirs->edit());
    EXPECT_EQ(theirs->lastError().code(), DBERR_RECORD_LOCKED);
    // remove is blocked by the same lock as edit.
    EXPECT_FALSE(theirs->remove());
    EXPECT_EQ(theirs->lastError().code(), DBERR_RECORD_LOCKED);
    // Another record is free.
    ASSERT_TRUE(theirs->next());
    ASSERT_TRUE(theirs->edit());
    ASSERT_TRUE(theirs->cancel());
    ASSERT_TRUE(theirs->first());
    ASSERT_TRUE(mine->post());
    // post releases the lock held by mine, so theirs can now edit the first record.
    EXPECT_EQ(theirs->recordLockState(), DbLockState::Unlocked);
    ASSERT_TRUE(theirs->edit());
    EXPECT_FALSE(mine->edit());
    EXPECT_EQ(mine->lastError().code(), DBERR_RECORD_LOCKED);
    // Closing the session frees its locks.
    theirs.reset();
    other.reset();
    EXPECT_TRUE(mine->edit());
}

TEST_P(TableTest, ADetailFollowsItsMaster)
{
    DbTableDef lines(QStringLiteral("Verkauf-Artikel"));
    lines.addField(QStringLiteral("Nr"), DbFieldType::AutoInc)
        .addField(QStringLiteral("KundenNummer"), DbFieldType::String, 10)
        .addField(QStringLiteral("Artikel"), DbFieldType::String, 20)
        .setPrimaryKey({QStringLiteral("Nr")})
        .addIndex(QStringLiteral("ByKunde"), {QStringLiteral("KundenNummer")});
    // The hyphen in the table name forces quoting in the raw SQL below.
    ASSERT_TRUE(db->createTable(lines)) << db->lastError().text().toStdString();
    addCustomer(QStringLiteral("A"), QStringLiteral("a"));
    addCustomer(QStringLiteral("B"), QStringLiteral("b"));
    for (const char *row : {"A:Sencha", "B:Assam", "A:Oolong", "A:Matcha"}) {
        const QStringList parts = QString::fromLatin1(row).split(QLatin1Char(':'));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Verkauf-Artikel\" (KundenNummer, Artikel) VALUES (?, ?)"),
                                {parts[0], parts[1]}));
    }
    auto master = openTable();
    ASSERT_TRUE(master->setIndexName(QStringLiteral("ByKunde")));
    DbTable detail(db.get());
    detail.setTableName(QStringLiteral("Verkauf-Artikel"));
    detail.setIndexName(QStringLiteral("ByKunde"));
    // The detail shows only rows whose KundenNummer equals that of the master's current record.
    // Equal keys stay in Nr order, so A lists Sencha, Oolong and Matcha.
    detail.setMasterSource(master.get());
    detail.setMasterFields(QStringLiteral("KundenNummer"));
    ASSERT_TRUE(detail.open()) << detail.lastError().text().toStdString();
    // The master is on ByKunde, so first is customer A and next is customer B.
    ASSERT_TRUE(master->first());
    EXPECT_EQ(walk(detail, QStringLiteral("Artikel")),
              (QStringList{QStringLiteral("Sencha"), QStringLiteral("Oolong"), QStringLiteral("Matcha")}));
    ASSERT_TRUE(master->next());
    EXPECT_EQ(walk(detail, QStringLiteral("Artikel")), QStringList{QStringLiteral("Assam")});
    ASSERT_TRUE(detail.insert());
    // An insert in the detail pre-fills the link field from the master's current record.
    EXPECT_EQ(detail.fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("B"));
    detail.fieldByName(QStringLiteral("Artikel"))->setValue(QStringLiteral("Darjeeling"));
    ASSERT_TRUE(detail.post());
    // Customer B now has Assam and the new Darjeeling row.
    EXPECT_EQ(detail.recordCount(), 2);
}

TEST_P(TableTest, ATableWithoutPrimaryKeyUsesTheEngineRowId)
{
    DbTableDef log(QStringLiteral("Protokoll"));
    log.addField(QStringLiteral("Text"), DbFieldType::String, 20)
        .addIndex(QStringLiteral("ByText"), {QStringLiteral("Text")});
    ASSERT_TRUE(db->createTable(log));
    for (const char *text : {"b", "a", "b", "c"})
        ASSERT_TRUE(
            db->execSql(QStringLiteral("INSERT INTO Protokoll (Text) VALUES (?)"), {QString::fromLatin1(text)}));
    // Protokoll has no primary key, so the two rows with text b are told apart only by the
    // engine's row id, both in the walk and in the edit.
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Protokoll"));
    table.setIndexName(QStringLiteral("ByText"));
    table.setWindowSize(2);
    ASSERT_TRUE(table.open()) << table.lastError().text().toStdString();
    EXPECT_EQ(walk(table, QStringLiteral("Text")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("c")}));
    // findKey lands on one of the two b rows. Changing it to d leaves exactly one b, and the d
    // sorts last.
    ASSERT_TRUE(table.findKey({QStringLiteral("b")}));
    ASSERT_TRUE(table.edit()) << table.lastError().text().toStdString();
    table.fieldByName(QStringLiteral("Text"))->setValue(QStringLiteral("d"));
    ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    EXPECT_EQ(walk(table, QStringLiteral("Text")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_P(TableTest, HooksCanStopAnOperation)
{
    addCustomer(QStringLiteral("1"), QStringLiteral("Eins"));
    auto table = openTable();
    int posted = 0;
    // Any beforeDelete handler returning false stops the delete. The handlers stay attached while
    // their subscriptions are held.
    const DbSubscription veto = table->events.beforeDelete.subscribe([](DbDataSet &) { return false; });
    const DbSubscription count = table->events.afterPost.subscribe([&posted](DbDataSet &) { ++posted; });
    EXPECT_FALSE(table->remove());
    EXPECT_EQ(table->lastError().code(), DBERR_CANCELLED);
    EXPECT_EQ(table->recordCount(), 1);
    ASSERT_TRUE(table->edit());
    // An edit with no changes still posts and raises afterPost once.
    ASSERT_TRUE(table->post());
    EXPECT_EQ(posted, 1);
}

TEST_P(TableTest, EverySubscriberIsCalledAndAnyBeforeSubscriberCanVeto)
{
    addCustomer(QStringLiteral("1"), QStringLiteral("Eins"));
    addCustomer(QStringLiteral("2"), QStringLiteral("Zwei"));
    auto table = openTable();
    QStringList calls;
    const DbSubscription asks = table->events.beforeDelete.subscribe([&calls](DbDataSet &) {
        calls << QStringLiteral("asks");
        return true;
    });
    DbSubscription veto = table->events.beforeDelete.subscribe([&calls](DbDataSet &) {
        calls << QStringLiteral("veto");
        return false;
    });
    const DbSubscription after =
        table->events.afterDelete.subscribe([&calls](DbDataSet &) { calls << QStringLiteral("after"); });
    // A clone takes the hooks over; the subscriptions still own them there.
    DbTable clone(db.get());
    clone.setTableName(QStringLiteral("Adressen"));
    clone.events = table->events;
    ASSERT_TRUE(clone.open()) << clone.lastError().text().toStdString();

    ASSERT_TRUE(table->first());
    EXPECT_FALSE(table->remove());
    EXPECT_EQ(table->lastError().code(), DBERR_CANCELLED);
    // Both before-handlers run in subscription order even though the second one vetoes, and
    // afterDelete does not run.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("asks"), QStringLiteral("veto")}));
    EXPECT_EQ(table->recordCount(), 2);

    calls.clear();
    // Resetting the veto's subscription detaches it from the clone as well, so the clone's delete
    // goes through.
    veto.reset();
    ASSERT_TRUE(clone.first());
    ASSERT_TRUE(clone.remove()) << clone.lastError().text().toStdString();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("asks"), QStringLiteral("after")}));
    EXPECT_EQ(clone.recordCount(), 1);
}

// Every TableTest runs once for SQLite and once for PostgreSQL.
KALVO_INSTANTIATE_ENGINES(TableTest);

} // namespace
