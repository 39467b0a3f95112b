#include "bwDesCrypt.h"

#include <crypt.h>

#include <gtest/gtest.h>

#include <random>

namespace {

// The hash part of the C library's crypt() (libxcrypt); empty when it refuses.
QByteArray LibraryHash(const QByteArray &password, const QByteArray &setting)
{
    crypt_data data{};
    const char *result = crypt_r(password.constData(), setting.constData(), &data);
    if (!result || result[0] == '*')
        return QByteArray();
    return QByteArray(result).mid(kCryptSettingLength);
}

QByteArray RandomSetting(std::mt19937 &random)
{
    // Counts stay below 512 to keep the test quick; the higher count
    // characters have cases of their own.
    QByteArray setting("_");
    setting += kCryptAlphabet[random() % 64];
    setting += kCryptAlphabet[random() % 8];
    setting += "..";
    for (int i = 0; i < 4; ++i)
        setting += kCryptAlphabet[random() % 64];
    return setting;
}

QByteArray RandomPassword(std::mt19937 &random)
{
    // Lengths around the 8-byte steps of the key folding; any byte but zero.
    QByteArray password(qsizetype(random() % 30), Qt::Uninitialized);
    for (char &c : password)
        c = char(1 + random() % 255);
    return password;
}

} // namespace

TEST(ExtendedDesCrypt, PublishedVectors)
{
    struct Case {
        const char *password;
        const char *setting;
        const char *hash;
    };
    const Case cases[] = {
        {"U*U*U*U*", "_J9..CCCC", "XBrJUJV154M"},
        {"U*U***U", "_J9..CCCC", "XUhOBTXzaiE"},
        {"U*U***U*", "_J9..CCCC", "4gQ.mB/PffM"},
        {"*U*U*U*U", "_J9..XXXX", "vlzQGqpPPdk"},
        {"*U*U*U*U*", "_J9..XXXX", "sqM/YSSP..Y"},
        {"*U*U*U*U*U*U*U*U", "_J9..XXXX", "VL7qJCnku0I"},
        {"*U*U*U*U*U*U*U*U*", "_J9..XXXX", "Aj8cFbP5scI"},
        {"ab1234567", "_J9..SDiz", "h.vll5VED9g"},
        {"cr1234567", "_J9..SDiz", "RjWQ/zePPHc"},
        {"zxyDPWgydbQjgq", "_J9..SDiz", "xmRI1GjnQuE"},
        {"726 even", "_K9..Salt", "NrQgIYUAeoY"},
        {"", "_J9..SDSD", "5YGyRCr4W4c"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtendedDesCrypt(c.password, c.setting), QByteArray(c.hash)) << c.password;
        EXPECT_EQ(LibraryHash(c.password, c.setting), QByteArray(c.hash)) << c.password;
    }
}

TEST(ExtendedDesCrypt, AgreesWithTheCLibraryOnRandomPasswordsAndSettings)
{
    std::mt19937 random(1128);
    for (int i = 0; i < 1000; ++i) {
        const QByteArray password = RandomPassword(random);
        const QByteArray setting = RandomSetting(random);
        ASSERT_EQ(ExtendedDesCrypt(password, setting), LibraryHash(password, setting))
            << setting.constData() << " " << password.toHex().constData();
    }
}

TEST(ExtendedDesCrypt, EveryCountAndSaltCharacterCounts)
{
    // One case per setting character above the ones the random cases vary.
    const char *settings[] = {"_..0.abcd", "_.../abcd", "_J9..zz/z", "_J9..zzz/"};
    for (const char *setting : settings)
        EXPECT_EQ(ExtendedDesCrypt("secret", setting), LibraryHash("secret", setting)) << setting;
}

TEST(ExtendedDesCrypt, SettingQuirks)
{
    const QByteArray reference = ExtendedDesCrypt("secret", "_J9..CCCC");
    // The password ends at its first zero byte; characters after the ninth are ignored.
    EXPECT_EQ(ExtendedDesCrypt(QByteArray("secret\0more", 11), "_J9..CCCC"), reference);
    EXPECT_EQ(ExtendedDesCrypt("secret", "_J9..CCCCtail"), reference);
    // Missing characters count as 0, and a count of 0 runs once, as the C library does.
    EXPECT_EQ(ExtendedDesCrypt("secret", "_J9"), ExtendedDesCrypt("secret", "_J9......"));
    EXPECT_EQ(ExtendedDesCrypt("secret", "_....CCCC"), LibraryHash("secret", "_....CCCC"));
    EXPECT_EQ(ExtendedDesCrypt("secret", "_....CCCC"), ExtendedDesCrypt("secret", "_/...CCCC"));
}

// A setting the C library refuses for a foreign character is one the alphabet
// check refuses too.
TEST(ExtendedDesCrypt, SettingAlphabetAgreesWithTheCLibrary)
{
    const char *settings[] = {"_J9..CCCC", "_J9..CC!C", "_J9 .CCCC", "_-9..CCCC", "_J9..CCC\xC3",
                              "_J9..CCC~", "_J9..zz/z"};
    for (const char *setting : settings)
        EXPECT_EQ(IsCryptSettingAlphabet(setting), !LibraryHash("secret", setting).isEmpty()) << setting;
}
