#include "LogCapture.h"
#include "bwBase64.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <random>

namespace {

// coreutils' encoding of data in lines of 76 characters, final line feed included.
QByteArray CoreutilsBase64(const QByteArray &data)
{
    QProcess process;
    process.start(QStringLiteral("base64"), {QStringLiteral("-w"), QStringLiteral("76")});
    process.write(data);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QByteArray RandomBytes(std::mt19937 &random, qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random());
    return bytes;
}

struct Decoding {
    QString text;
    std::optional<QByteArray> data;
    QStringList assertions;
};

void ExpectDecoding(const Decoding &c)
{
    LogCapture capture;
    EXPECT_EQ(NewDataFromBase64String(c.text), c.data) << c.text.toStdString();
    EXPECT_EQ(capture.assertions(), c.assertions) << c.text.toStdString();
    // The check that readers of outside input make first accepts exactly what
    // decodes without complaint.
    EXPECT_EQ(IsBase64Text(c.text), c.assertions.isEmpty()) << c.text.toStdString();

    // The byte-level forms read the text's UTF-8 bytes the same way.
    LogCapture bytesCapture;
    const QByteArray bytes = c.text.toUtf8();
    EXPECT_EQ(NewDataFromBase64Bytes(bytes), c.data) << c.text.toStdString();
    EXPECT_EQ(bytesCapture.assertions(), c.assertions) << c.text.toStdString();
    EXPECT_EQ(IsBase64Bytes(bytes), c.assertions.isEmpty()) << c.text.toStdString();
}

} // namespace

TEST(Base64, RfcVectors)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"f", QStringLiteral("Zg==")},     {"fo", QStringLiteral("Zm8=")},
        {"foo", QStringLiteral("Zm9v")},   {"foob", QStringLiteral("Zm9vYg==")},
        {"fooba", QStringLiteral("Zm9vYmE=")}, {"foobar", QStringLiteral("Zm9vYmFy")},
    };
    for (const auto &[data, text] : cases) {
        EXPECT_EQ(NewBase64StringFromData(data), text);
        EXPECT_EQ(NewDataFromBase64String(text), data);
    }
    EXPECT_EQ(NewBase64StringFromData(QByteArray()), std::nullopt);
    EXPECT_EQ(NewBase64StringFromBytes("x", 0), std::nullopt);
}

TEST(Base64, MatchesCoreutilsAndReadsItBackWithCarriageReturns)
{
    std::mt19937 random(127);
    std::vector<qsizetype> lengths;
    for (qsizetype length = 1; length <= 180; ++length)
        lengths.push_back(length);
    for (qsizetype length : {57 * 20, 57 * 20 + 1, 4096, 65537})
        lengths.push_back(length);

    for (qsizetype length : lengths) {
        const QByteArray data = RandomBytes(random, length);
        const QByteArray reference = CoreutilsBase64(data);
        ASSERT_TRUE(reference.endsWith('\n')) << "coreutils base64 did not run";
        const std::optional<QString> text = NewBase64StringFromData(data);
        ASSERT_TRUE(text) << length;
        ASSERT_EQ(text->toLatin1(), reference.chopped(1)) << length;
        ASSERT_EQ(NewBase64BytesFromData(data), reference.chopped(1)) << length;

        LogCapture capture;
        QByteArray withCarriageReturns = reference;
        withCarriageReturns.replace("\n", "\r\n");
        ASSERT_EQ(NewDataFromBase64String(QString::fromLatin1(withCarriageReturns)), data) << length;
        ASSERT_EQ(NewDataFromBase64Bytes(reference), data) << length;
        ASSERT_TRUE(capture.records().isEmpty()) << length;
    }
}

TEST(Base64, LineBreaksAnywhereAreSkipped)
{
    const QString text = QStringLiteral("YWJj");
    for (qsizetype at = 1; at < text.size(); ++at) {
        for (const char *lineBreak : {"\n", "\r", "\r\n"}) {
            QString broken = text;
            broken.insert(at, QLatin1String(lineBreak));
            ExpectDecoding({broken, QByteArray("abc"), {}});
        }
    }
}

// Texts no encoder writes are refused whole, never read in part.
TEST(Base64, Decoding)
{
    const QString outOfRange = QStringLiteral("base64 character out of range");
    const QString illegal = QStringLiteral("Illegal base64 character");
    const QString midStream = QStringLiteral("Unexpected pad character found mid-stream");
    const QString insideGroup = QStringLiteral("Base64 text ends inside a group");
    const Decoding cases[] = {
        {QString(), QByteArray(), {}},
        {QStringLiteral("\r\n"), QByteArray(), {}},
        // Padding may be left out, and line breaks may stand inside it.
        {QStringLiteral("YWI="), QByteArray("ab"), {}},
        {QStringLiteral("YWI"), QByteArray("ab"), {}},
        {QStringLiteral("YQ=="), QByteArray("a"), {}},
        {QStringLiteral("YQ"), QByteArray("a"), {}},
        {QStringLiteral("YQ==\r\n"), QByteArray("a"), {}},
        {QStringLiteral("YQ=\r\n="), QByteArray("a"), {}},
        // A character left over, or padding cut short.
        {QStringLiteral("Y"), std::nullopt, {insideGroup}},
        {QStringLiteral("YWJjZ"), std::nullopt, {insideGroup}},
        {QStringLiteral("YQ="), std::nullopt, {insideGroup}},
        {QStringLiteral("YQ=\n"), std::nullopt, {insideGroup}},
        // Data after the padding.
        {QStringLiteral("YWI=YWJj"), std::nullopt, {midStream}},
        {QStringLiteral("YQ==YQ=="), std::nullopt, {midStream}},
        {QStringLiteral("YQ==\nYQ=="), std::nullopt, {midStream}},
        {QStringLiteral("YQ=Y="), std::nullopt, {midStream}},
        {QStringLiteral("YQ==="), std::nullopt, {midStream}},
        // Padding where a group begins or after its first character.
        {QStringLiteral("YWJj="), std::nullopt, {midStream}},
        {QStringLiteral("="), std::nullopt, {midStream}},
        {QStringLiteral("===="), std::nullopt, {midStream}},
        {QStringLiteral("Y==="), std::nullopt, {midStream}},
        {QStringLiteral("YW Jj"), std::nullopt, {outOfRange}},
        {QStringLiteral("YWJj\t"), std::nullopt, {outOfRange}},
        {QStringLiteral("YQ== "), std::nullopt, {outOfRange}},
        {QStringLiteral("YW'j"), std::nullopt, {outOfRange}},
        {QStringLiteral("YWé="), std::nullopt, {outOfRange}},
        {QStringLiteral("YWJj") + QChar(0x2028), std::nullopt, {outOfRange}},
        {QStringLiteral("YW-j"), std::nullopt, {illegal}},
        {QStringLiteral("YW_j"), std::nullopt, {illegal}},
        {QStringLiteral("YW*j"), std::nullopt, {illegal}},
        {QStringLiteral("YW(j"), std::nullopt, {illegal}},
        {QStringLiteral("YW") + QChar(0x7F) + QStringLiteral("j"), std::nullopt, {illegal}},
        {QStringLiteral("YQ=-"), std::nullopt, {illegal}},
    };
    for (const Decoding &c : cases)
        ExpectDecoding(c);
}
