#include "LogCapture.h"
#include "OpenSslDes.h"
#include "bwBase64.h"
#include "bwDesCrypt.h"
#include "bwEncryption.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

DesKeySchedule KeyOf(const QString &password)
{
    DesKeySchedule key;
    SetEncryptionPassword(key, password);
    return key;
}

// The enciphered form as the layout defines it, enciphered by OpenSSL.
QByteArray ExpectedForm(const QByteArray &keyBytes, const QByteArray &plain)
{
    QByteArray padded = plain;
    const int padding = int((8 - plain.size() % 8) % 8);
    padded.append(padding, '\0');
    QByteArray key = keyBytes.left(8);
    key.append(8 - key.size(), '\0');
    return char(padding) + OpenSslDesEcb(key, padded, true);
}

QByteArray Decoded(const std::optional<QString> &base64)
{
    return base64 ? NewDataFromBase64String(*base64).value_or(QByteArray()) : QByteArray();
}

} // namespace

TEST(EncryptPassword, HashesWithTheExtendedForm)
{
    LogCapture capture;
    EXPECT_EQ(EncryptPassword(QStringLiteral("U*U*U*U*"), "_J9..CCCC"), QStringLiteral("XBrJUJV154M"));
    EXPECT_EQ(EncryptPassword(QStringLiteral("été"), "_J9..CCCC"),
              QString::fromLatin1(ExtendedDesCrypt(QStringLiteral("été").toUtf8(), "_J9..CCCC")));
    EXPECT_TRUE(capture.assertions().isEmpty());
}

TEST(EncryptPassword, InvalidSeeds)
{
    struct Case {
        const char *setting;
        bool answers;
    };
    const Case cases[] = {
        {"_J9", false},          // short: its count and salt would hash as 0
        {"_J9..CCC", false},
        {"_J9..CCCCC", true},    // long: the tenth character is ignored
        {"J9..CCCCC", false},    // not the extended form
        {"_J9..CC!C", false},    // outside the crypt alphabet: refused, as the C library does
        {"_J9 .CCCC", false},
        {"_J9..CCC\xC3", false},
        {"_J9..CCCC!", true},    // the tenth character is not read
        {"ab", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        const std::optional<QString> hash = EncryptPassword(QStringLiteral("hunter22"), c.setting);
        EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Invalid seed")}) << c.setting;
        EXPECT_EQ(hash.has_value(), c.answers) << c.setting;
        if (hash) {
            EXPECT_EQ(hash->size(), kCryptHashLength);
        }
        for (const QString &record : capture.records())
            EXPECT_FALSE(record.contains(QLatin1String("hunter22")));
    }
}

TEST(EncryptString, FormIsPadCountAndEcbBlocks)
{
    const QString keyPassword = QStringLiteral("section key");
    const DesKeySchedule key = KeyOf(keyPassword);
    struct Case {
        QString text;
        int padding;
        qsizetype bytes;
    };
    const Case cases[] = {
        {QStringLiteral("a"), 7, 9},
        {QStringLiteral("8 bytes!"), 0, 9},
        {QStringLiteral("9 bytes!!"), 7, 17},
        {QStringLiteral("sixteen bytes..."), 0, 17},
        {QStringLiteral("ünï cødé ✓ 🙂"), 3, 25},
        {QString(200, QLatin1Char('x')), 0, 201},
    };
    for (const Case &c : cases) {
        const std::optional<QString> enciphered = EncryptString(key, c.text);
        ASSERT_TRUE(enciphered) << c.text.toStdString();
        const QByteArray form = Decoded(enciphered);
        EXPECT_EQ(form.size(), c.bytes) << c.text.toStdString();
        EXPECT_EQ(form.at(0), c.padding) << c.text.toStdString();
        EXPECT_EQ(form, ExpectedForm(keyPassword.toUtf8(), c.text.toUtf8())) << c.text.toStdString();
        EXPECT_EQ(*enciphered, NewBase64StringFromData(form));
        EXPECT_EQ(UnencryptData(key, *enciphered), c.text.toUtf8());
        EXPECT_EQ(UnencryptString(key, *enciphered), c.text);
    }
    // Eight bytes: one block, 9 bytes, 12 Base64 characters.
    EXPECT_EQ(EncryptString(key, QStringLiteral("8 bytes!"))->size(), 12);
}

TEST(EncryptString, EmptyTextIsOnePadByte)
{
    LogCapture capture;
    const DesKeySchedule key = KeyOf(QStringLiteral("k"));
    EXPECT_EQ(EncryptString(key, QString()), QStringLiteral("AA=="));
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Unreasonable length")});
    capture.clear();
    EXPECT_EQ(UnencryptData(key, QStringLiteral("AA==")), QByteArray(""));
    EXPECT_EQ(UnencryptString(key, QStringLiteral("AA==")), QString(""));
    EXPECT_TRUE(capture.assertions().isEmpty());
}

TEST(EncryptString, TextWithoutUtf8FormIsRefusedUnlogged)
{
    LogCapture capture;
    const QString text = QStringLiteral("private ") + QChar(0xD800);
    EXPECT_EQ(EncryptString(KeyOf(QStringLiteral("k")), text), std::nullopt);
    ASSERT_EQ(capture.records(), QStringList{QStringLiteral("UTF-8 conversion for encryption failed")});
}

TEST(EncryptString, KeyIsTheFirstEightBytesWithoutParity)
{
    const QString text = QStringLiteral("the same text");
    const auto formUnder = [&](const char *password) {
        return EncryptString(KeyOf(QString::fromUtf8(password)), text);
    };
    // 'a' (0x61) and '`' (0x60) differ only in the parity bit.
    EXPECT_EQ(formUnder("abcdefgh"), formUnder("`bcdefgh"));
    EXPECT_EQ(formUnder("password1"), formUnder("password2"));
    EXPECT_NE(formUnder("abcdefgh"), formUnder("bbcdefgh"));
    // A short key password leaves the remaining key bits 0.
    EXPECT_EQ(Decoded(formUnder("abc")), ExpectedForm("abc", text.toUtf8()));
}

TEST(UnencryptData, MalformedFormsAnswerNone)
{
    const DesKeySchedule key = KeyOf(QStringLiteral("k"));
    struct Case {
        QByteArray form;
        const char *assertion;
    };
    const Case cases[] = {
        {QByteArray(16, '\0'), "Data not a multiple of buffer size"},
        {QByteArray(), "Data not a multiple of buffer size"},
        {QByteArray(1, '\x08'), "The extra byte count is too large"},
        {QByteArray(9, '\xFF'), "The extra byte count is too large"},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        const QString base64 = NewBase64StringFromData(c.form).value_or(QString());
        EXPECT_EQ(UnencryptData(key, base64), std::nullopt) << c.assertion;
        EXPECT_EQ(UnencryptString(key, base64), std::nullopt) << c.assertion;
        EXPECT_TRUE(capture.assertions().contains(QLatin1String(c.assertion))) << c.assertion;
    }
    LogCapture capture;
    EXPECT_EQ(UnencryptData(key, QStringLiteral("AAAA*AAA")), std::nullopt);
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Illegal base64 character")});
}

TEST(UnencryptString, WrongKeyGivesBytesButNoText)
{
    const QString text = QStringLiteral("a note of sixteen bytes or more");
    const QString enciphered = *EncryptString(KeyOf(QStringLiteral("right")), text);
    const DesKeySchedule wrong = KeyOf(QStringLiteral("wrong"));
    const std::optional<QByteArray> bytes = UnencryptData(wrong, enciphered);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), text.toUtf8().size());
    EXPECT_NE(*bytes, text.toUtf8());
    EXPECT_EQ(UnencryptString(wrong, enciphered), std::nullopt);
}

TEST(BitsToBytes, MostSignificantBitFirstAndZeroBeyondTheBytes)
{
    const uint8_t bytes[] = {0x80, 0x01, 0xA5, 0xFF, 0, 0, 0, 0, 0x77};
    DesBitBlock block;
    block.fill(9);
    BitsToBytes(bytes, 3, block);
    const QByteArray expected = QByteArray("10000000" "00000001" "10100101") + QByteArray(40, '0');
    QByteArray bits;
    for (uint8_t bit : block)
        bits += char('0' + bit);
    EXPECT_EQ(bits, expected);
    BitsToBytes(bytes, 9, block);
    EXPECT_EQ(block[63], 0) << "only the first 8 bytes count";
}

TEST(EncryptString, ThreadsUnderDifferentKeysAtOnce)
{
    struct Job {
        QString keyPassword;
        QString text;
        bool allCorrect = true;
    };
    Job jobs[] = {{QStringLiteral("notebook"), QStringLiteral("first notebook's page text")},
                  {QStringLiteral("section2"), QStringLiteral("second section's page text")}};
    std::latch start(2);
    const auto work = [&](Job &job) {
        start.arrive_and_wait();
        for (int i = 0; i < 300; ++i) {
            DesKeySchedule key;
            SetEncryptionPassword(key, job.keyPassword);
            const std::optional<QString> enciphered = EncryptString(key, job.text);
            const std::optional<QByteArray> form = enciphered ? NewDataFromBase64String(*enciphered) : std::nullopt;
            job.allCorrect = job.allCorrect && form == ExpectedForm(job.keyPassword.toUtf8(), job.text.toUtf8()) &&
                             UnencryptString(key, *enciphered) == job.text;
        }
    };
    std::thread first(work, std::ref(jobs[0]));
    std::thread second(work, std::ref(jobs[1]));
    first.join();
    second.join();
    EXPECT_TRUE(jobs[0].allCorrect);
    EXPECT_TRUE(jobs[1].allCorrect);
}
