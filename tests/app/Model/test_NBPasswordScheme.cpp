/*
 * Compares password hashing and enciphering with outside implementations: the C library's crypt,
 * reached through Python, and OpenSSL's DES. A hash is made first, then serves both as text to be
 * enciphered and as the key for names. Stored forms must decipher alike through OpenSSL and
 * through the code under test, and damaged ones must give no value.
 */
#include "ExternalTool.h"
#include "LogCapture.h"
#include "Model/NBPasswordScheme.h"
#include "OpenSslDes.h"
#include "bwBase64.h"

#include <gtest/gtest.h>

namespace NBPasswordSchemeTests {

namespace {

// Python's crypt.crypt, which calls the C library's crypt().
QString PythonCrypt(const QString &password, const QString &setting)
{
    const std::optional<QByteArray> output =
        RunTool(QStringLiteral(QUILO_PYTHON3),
                {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                 QStringLiteral("import crypt, sys; print(crypt.crypt(sys.argv[1], sys.argv[2]))"), password,
                 setting});
    return output ? QString::fromUtf8(*output).trimmed() : QString();
}

// Deciphers a stored form (one byte of padding count, then DES blocks, all in
// Base64) with OpenSSL under the first eight bytes of the key text.
QByteArray OpenSslDecipher(const QString &stored, const QByteArray &keyText)
{
    const QByteArray data = NewDataFromBase64String(stored).value_or(QByteArray());
    // The count byte is read and cut off below, so at least one byte must be there.
    if (data.isEmpty())
        return QByteArray();
    QByteArray key = keyText.left(8);
    // A key text shorter than eight bytes is filled up with zero bytes, as DES takes exactly
    // eight.
    key.append(8 - key.size(), '\0');
    QByteArray plain = OpenSslDesEcb(key, QByteArrayView(data).sliced(1), false);
    plain.chop(uint8_t(data[0]));
    return plain;
}

} // namespace

TEST(PasswordScheme, HashesAsTheCLibraryDoes)
{
    for (const QString &password : {QStringLiteral("secret"), QStringLiteral("a much longer pass phrase"),
                                    QStringLiteral("\u00E9t\u00E9 2024"), QStringLiteral("x")}) {
        const QString python = PythonCrypt(password, QString::fromLatin1(kPasswordCryptSetting));
        ASSERT_TRUE(python.startsWith(QLatin1String(kPasswordCryptSetting))) << python.toStdString();
        // HashPassword leaves out the first nine characters of crypt's output.
        EXPECT_EQ(HashPassword(password), python.mid(9)) << password.toStdString();
    }
}

TEST(PasswordScheme, StoredHashesAndNamesDecipherWithOpenSsl)
{
    LogCapture log;
    const QString hash = HashPassword(QStringLiteral("secret")).value();
    const QString stored = EncipherStoredHash(hash).value();
    EXPECT_EQ(OpenSslDecipher(stored, "tv#ew%53"), hash.toUtf8());
    EXPECT_EQ(DecipherStoredHash(stored), hash);

    for (const QString &name : {QStringLiteral("Work"), QStringLiteral("Twelve chars"),
                                QStringLiteral("R\u00E9sum\u00E9s \u2014 2024")}) {
        const QString enciphered = EncipherWithHash(name, hash).value();
        EXPECT_EQ(OpenSslDecipher(enciphered, hash.toUtf8()), name.toUtf8());
        EXPECT_EQ(DecipherWithHash(enciphered, hash), name);
    }
    // Neither enciphering nor deciphering may write the hash to the log.
    for (const QString &record : log.records())
        EXPECT_FALSE(record.contains(hash));
}

TEST(PasswordScheme, DamagedStoredFormsAreRefused)
{
    LogCapture log;
    // Four Base64 characters give three bytes, too few for a count and an eight-byte block; twelve
    // give nine, exactly a count and one block, so the length alone does not get that one refused.
    for (const QString &stored : {QStringLiteral("not base64 at all!"), QStringLiteral("AAAA"), QString(),
                                  QStringLiteral("CAAAAAAAAAAA")}) {
        EXPECT_EQ(DecipherStoredHash(stored), std::nullopt) << stored.toStdString();
    }
}

} // namespace NBPasswordSchemeTests
