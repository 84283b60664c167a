// The scrambled form of passwords and security values in the configuration:
// a keystream from SHA-256 over a fixed salt, the entry's key and a block
// counter, XORed over the UTF-8 bytes and written as upper-case hexadecimal.
// It keeps the values from being read at a glance; the file's access rights
// are what protects them.
#include "core/Zeb_Config.h"

#include "core/Zeb_IniFiles.h"

#include <QCryptographicHash>
#include <QHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QByteArray kSalt = QByteArrayLiteral("Kalvorix/Zeb scrambling v1");
const QString kDefaultKey = QStringLiteral("ZbK7q");

// Built once, on first call. It maps an upper-case key name to that entry's own scrambling key.
// SecretKeyFor upper-cases the name before the lookup, so "BlowFish" and "blowfish" both find the
// BLOWFISH entry.
const QHash<QString, QString> &entryKeys()
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("ADMINPW"), QStringLiteral("Ad7Pw")}, {QStringLiteral("MASTERPW"), QStringLiteral("Ms9Pw")},
        {QStringLiteral("UFA"), QStringLiteral("Uf4Fa")},     {QStringLiteral("PSU"), QStringLiteral("Ps2Su")},
        {QStringLiteral("DBU"), QStringLiteral("Db5Us")},     {QStringLiteral("DBP"), QStringLiteral("Db6Pw")},
        {QStringLiteral("TPW"), QStringLiteral("Tb3Pw")},     {QStringLiteral("BLOWFISH"), QStringLiteral("Bf8Tr")},
    };
    return keys;
}

// This is an XOR with a keystream, so running it twice with the same key gives back the original
// bytes; Scramble and Unscramble share it. The output has the same length as the input, and each
// 32-byte SHA-256 digest covers 32 input bytes.
QByteArray applyKeystream(const QByteArray &bytes, const QString &key)
{
    // An empty key falls back to the default key, so Scramble(x) and Scramble(x, QString()) give
    // the same text.
    const QByteArray keyBytes = (key.isEmpty() ? kDefaultKey : key).toUtf8();
    QByteArray result = bytes;
    QByteArray block;
    for (qsizetype i = 0; i < result.size(); ++i) {
        // Example: byte 40 lies in block 1 (40 / 32) at offset 8. A new digest over salt, key and
        // the decimal block number is made only at offsets of 0, that is at bytes 0, 32, 64 and so
        // on.
        const qsizetype offset = i % 32;
        if (offset == 0) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            hash.addData(kSalt);
            hash.addData(keyBytes);
            hash.addData(QByteArray::number(static_cast<qint64>(i / 32)));
            block = hash.result();
        }
        result[i] = static_cast<char>(result.at(i) ^ block.at(offset));
    }
    return result;
}

bool isHexText(const QString &text)
{
    // Odd lengths are refused because each byte takes exactly two digits. Digits in either letter
    // case are accepted, so hand-edited lower-case values still unscramble.
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letter =
            (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
        if (!digit && !letter)
            return false;
    }
    return true;
}

} // namespace

QString Scramble(const QString &text, const QString &key)
{
    // The input is turned into UTF-8 first, so a non-ASCII character takes several bytes and so
    // four or more hex digits. For example, "ab" gives 2 bytes and 4 digits.
    return QString::fromLatin1(applyKeystream(text.toUtf8(), key).toHex().toUpper());
}

QString Unscramble(const QString &hex, const QString &key)
{
    // Any non-hex value gives empty text, just as an absent setting does. Callers such as
    // ReadSecret cannot tell the two apart.
    if (!isHexText(hex))
        return QString();
    return QString::fromUtf8(applyKeystream(QByteArray::fromHex(hex.toLatin1()), key));
}

QString SecretKeyFor(const QString &keyName)
{
    // Any name not in the table, including an empty one, gets the default key.
    return entryKeys().value(keyName.toUpper(), kDefaultKey);
}

bool IsSecretKey(const QString &keyName)
{
    static const QStringList secrets = {
        QStringLiteral("SessionPassword"),
        QStringLiteral("ADMINPW"),
        QStringLiteral("MASTERPW"),
        QStringLiteral("NetworkKey"),
        QStringLiteral("TablePassword"),
        QStringLiteral("TPW"),
        QStringLiteral("DBP"),
        QStringLiteral("BlowFish"),
        QStringLiteral("SqlReaderPassword"),
        QStringLiteral("SQLScriptPW"),
    };
    // The name is trimmed and compared without regard to case, so " dbp " counts as a secret key.
    return secrets.contains(keyName.trimmed(), Qt::CaseInsensitive);
}

QString ReadSecret(const QString &section, const QString &key)
{
    tZeb_IniFile *main = MainIniFile();
    if (!main)
        return QString();
    // A missing key reads as empty text, and Unscramble turns that into empty text as well.
    return Unscramble(main->ReadString(section, key, QString()), SecretKeyFor(key));
}

void WriteSecret(const QString &section, const QString &key, const QString &plain)
{
    // When there is no main file, nothing is written and no error is given.
    if (tZeb_IniFile *main = MainIniFile())
        main->WriteString(section, key, Scramble(plain, SecretKeyFor(key)));
}

namespace {

const QString kHashPrefix = QStringLiteral("PBKDF2$");
constexpr int kHashIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray deriveHash(const QString &plain, const QByteArray &salt, int iterations)
{
    // The case folding done before derivation is what makes "Secret" and "SECRET" verify against
    // the same hash.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toCaseFolded().toUtf8(), salt,
                                              iterations, kHashBytes);
}

} // namespace

QString HashPassword(const QString &plain)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The 16 salt bytes are filled as four 32-bit words from the system generator. Each call
    // therefore gives a new salt, and the same password gives a different hash text each time.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    // Example layout: "PBKDF2$100000$" followed by 32 hex digits of salt, "$", and then 64 hex
    // digits of hash.
    return kHashPrefix + QString::number(kHashIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toHex()) +
           QLatin1Char('$') + QString::fromLatin1(deriveHash(plain, salt, kHashIterations).toHex());
}

bool IsPasswordHash(const QString &text)
{
    return text.startsWith(kHashPrefix);
}

bool VerifyPasswordHash(const QString &entered, const QString &hash)
{
    const QStringList parts = hash.split(QLatin1Char('$'));
    // The text must split into exactly four fields: the prefix without its "$", the iteration
    // count, the salt and the hash. Any other shape fails.
    if (parts.size() != 4 || parts.at(0) != kHashPrefix.chopped(1))
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // A bounded count: a damaged setting must not keep the program busy.
    if (!ok || iterations < 1 || iterations > 10 * kHashIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts.at(3).toLatin1());
    // The stored hash must decode to exactly kHashBytes, because the loop below indexes both
    // arrays up to that length. deriveHash always returns that many bytes.
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = deriveHash(entered, salt, iterations);
    // Constant time over the fixed length.
    int difference = 0;
    for (int i = 0; i < kHashBytes; ++i)
        difference |= actual.at(i) ^ expected.at(i);
    return difference == 0;
}

void WritePasswordHash(tZeb_MemIniFile *file, const QString &section, const QString &key, const QString &plain)
{
    if (!file)
        return;
    // An empty password removes the key instead of storing a hash of empty text.
    if (plain.isEmpty())
        file->DeleteKey(section, key);
    else
        file->WriteString(section, key, Scramble(HashPassword(plain), SecretKeyFor(key)));
}
