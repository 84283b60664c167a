#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

// The two engines behind the database layer.
enum class DbEngine {
    Sqlite,   // embedded: one file per database in a data folder
    Postgres, // server reached over TCP
};

QString EngineName(DbEngine engine);

// Field types of table definitions. Every type behaves the same on both engines;
// how each is stored is the business of the value codec.
enum class DbFieldType {
    String,   // text of at most `size` characters
    SmallInt, // 16-bit integer
    Integer,  // 32-bit integer
    LargeInt, // 64-bit integer
    AutoInc,  // integer drawn from the table's auto-increment counter
    Boolean,
    Date,
    Time,     // to the millisecond
    DateTime, // to the millisecond, wall-clock time without zone
    Money,    // exact decimal with 4 places (BCD/currency)
    Float,    // double precision
    Memo,     // text without size limit
    Blob,     // bytes
};

QString FieldTypeName(DbFieldType type);
std::optional<DbFieldType> FieldTypeFromName(const QString &name);
bool IsNumericFieldType(DbFieldType type);
bool IsTextFieldType(DbFieldType type);

// An exact amount with four decimal places, kept as a count of ten-thousandths.
class Money {
public:
    Money() = default;
    static Money fromUnits(qint64 tenThousandths)
    {
        Money m;
        m.units_ = tenThousandths;
        return m;
    }
    // Rounds half away from zero to four places.
    static Money fromDouble(double value);
    // Accepts "-12", "12.5", "12,5", "1234.5678"; more than four places or
    // anything else is refused.
    static std::optional<Money> fromString(const QString &text);

    qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / 10000.0; }
    // Always with four places and a point: "12.5000", "-0.0100".
    QString toString() const;

    friend bool operator==(Money a, Money b) { return a.units_ == b.units_; }
    friend auto operator<=>(Money a, Money b) { return a.units_ <=> b.units_; }

private:
    qint64 units_ = 0;
};

Q_DECLARE_TYPEINFO(Money, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Money)
