#include "LogCapture.h"
#include "PythonPropertyList.h"
#include "TestFiles.h"
#include "bwPropertyList.h"

#include <QDateTime>
#include <QPoint>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QByteArray Bytes(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += char(i * 31 + 7);
    return bytes;
}

// One value of every kind, at the edges of its range, with text that needs escaping.
QVariantMap Sample()
{
    const double infinity = std::numeric_limits<double>::infinity();
    return {
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("zero"), 0LL},
        {QStringLiteral("lowest"), std::numeric_limits<qlonglong>::min()},
        {QStringLiteral("highest"), std::numeric_limits<qlonglong>::max()},
        {QStringLiteral("unsigned"), std::numeric_limits<qulonglong>::max()},
        {QStringLiteral("tenth"), 0.1},
        {QStringLiteral("float"), 0.1f},
        {QStringLiteral("whole"), 100.0},
        {QStringLiteral("huge"), 1e300},
        {QStringLiteral("tiny"), -5e-324},
        {QStringLiteral("infinite"), infinity},
        {QStringLiteral("negative infinite"), -infinity},
        {QStringLiteral("text"),
         QStringLiteral("  Notizbücher <&> \"q\" 'a' ]]> \ttab\nline\r\nreturn \U0001F600 ")},
        {QStringLiteral("empty text"), QStringLiteral("")},
        {QString(), QStringLiteral("empty key")},
        {QStringLiteral("key <&>\r\n"), QStringLiteral("odd key")},
        {QStringLiteral("data"), Bytes(256)},
        {QStringLiteral("long data"), Bytes(1000)},
        {QStringLiteral("no data"), QByteArray()},
        {QStringLiteral("date"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC)},
        {QStringLiteral("first date"), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("last date"), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
        {QStringLiteral("array"), QVariantList{1LL, QStringLiteral("two"), QVariantList{}, QVariantMap{}}},
        {QStringLiteral("strings"), QStringList{QStringLiteral("a"), QString()}},
        {QStringLiteral("empty array"), QVariantList()},
        {QStringLiteral("empty dict"), QVariantMap()},
        {QStringLiteral("nested"),
         QVariantMap{{QStringLiteral("inner"), QVariantMap{{QStringLiteral("x"), false}}}}},
    };
}

QVariant Nested(int depth)
{
    QVariant value = QVariantList();
    for (int level = 1; level < depth; ++level)
        value = QVariantList{value};
    return value;
}

QString NestedText(int depth)
{
    return QStringLiteral("<?xml version=\"1.0\"?><plist>") + QStringLiteral("<array>").repeated(depth) +
           QStringLiteral("</array>").repeated(depth) + QStringLiteral("</plist>");
}

std::optional<QVariant> Read(const QString &text, QString *error = nullptr)
{
    return PropertyListFromData(text.toUtf8(), error);
}

} // namespace

TEST(PropertyList, WritesTheStandardLayout)
{
    const QVariantMap dictionary{
        {QStringLiteral("b"), true},
        {QStringLiteral("d"), QByteArray("AB")},
        {QStringLiteral("e"), QVariantList()},
        {QStringLiteral("f"), 1.5f},
        {QStringLiteral("i"), -7},
        {QStringLiteral("s"), QStringLiteral("a<b\r")},
        {QStringLiteral("t"), QString()},
    };
    const char *expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\">\n"
                           "\t<dict>\n"
                           "\t\t<key>b</key>\n"
                           "\t\t<true/>\n"
                           "\t\t<key>d</key>\n"
                           "\t\t<data>QUI=</data>\n"
                           "\t\t<key>e</key>\n"
                           "\t\t<array></array>\n"
                           "\t\t<key>f</key>\n"
                           "\t\t<real>1.5</real>\n"
                           "\t\t<key>i</key>\n"
                           "\t\t<integer>-7</integer>\n"
                           "\t\t<key>s</key>\n"
                           "\t\t<string>a&lt;b&#13;</string>\n"
                           "\t\t<key>t</key>\n"
                           "\t\t<string/>\n"
                           "\t</dict>\n"
                           "</plist>\n";
    EXPECT_EQ(NewPropertyListData(dictionary), QByteArray(expected));
}

TEST(PropertyList, ReadsBackEveryKindOfValue)
{
    const std::optional<QByteArray> data = NewPropertyListData(Sample());
    ASSERT_TRUE(data);
    QString error;
    const std::optional<QVariant> read = PropertyListFromData(*data, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(CanonicalValue(*read), CanonicalValue(Sample()));
    // Integers come back as 64-bit numbers, unsigned only beyond the signed range.
    const QVariantMap map = read->toMap();
    EXPECT_EQ(map.value(QStringLiteral("highest")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value(QStringLiteral("unsigned")).typeId(), QMetaType::ULongLong);
    EXPECT_EQ(map.value(QStringLiteral("float")).toFloat(), 0.1f);

    const QVariantList notANumber{std::numeric_limits<double>::quiet_NaN()};
    const std::optional<QVariant> nan = PropertyListFromData(*NewPropertyListData(notANumber), nullptr);
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(nan->toList().value(0).toDouble()));
}

TEST(PropertyList, PlistlibReadsWhatIsWritten)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("sample.plist"));
    ASSERT_TRUE(WriteTestFile(path, *NewPropertyListData(Sample())));
    EXPECT_EQ(PythonReadsPropertyList(path), CanonicalValue(Sample()));
}

TEST(PropertyList, ReadsWhatPlistlibWrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("python.plist"));
    ASSERT_TRUE(PythonWritesPropertyList(
        QStringLiteral("{'int': -5, 'big': 18446744073709551615, 'real': 2.5, 'inf': float('-inf'),"
                       " 'yes': True, 'no': False, 'text': ' spaced & <marked> ', 'empty': '',"
                       " 'data': bytes(range(256)), 'nodata': b'',"
                       " 'when': datetime.datetime(2020, 1, 2, 3, 4, 5),"
                       " 'list': [1, [], {}], 'dict': {'': 'empty key'}}"),
        path));
    const std::optional<QByteArray> written = ReadTestFile(path);
    ASSERT_TRUE(written);
    QString error;
    const std::optional<QVariant> read = PropertyListFromData(*written, &error);
    ASSERT_TRUE(read) << error.toStdString();
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte += char(i);
    const QVariantMap expected{
        {QStringLiteral("int"), -5},
        {QStringLiteral("big"), std::numeric_limits<qulonglong>::max()},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("inf"), -std::numeric_limits<double>::infinity()},
        {QStringLiteral("yes"), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("text"), QStringLiteral(" spaced & <marked> ")},
        {QStringLiteral("empty"), QStringLiteral("")},
        {QStringLiteral("data"), everyByte},
        {QStringLiteral("nodata"), QByteArray()},
        {QStringLiteral("when"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {QStringLiteral("list"), QVariantList{1, QVariantList(), QVariantMap()}},
        {QStringLiteral("dict"), QVariantMap{{QString(), QStringLiteral("empty key")}}},
    };
    EXPECT_EQ(CanonicalValue(*read), CanonicalValue(expected));
}

TEST(PropertyList, KeepsWhatXmlCanHold)
{
    struct Case {
        QString written;
        QString read;
    };
    const Case cases[] = {
        {QStringLiteral("a\x01z\x1F"), QStringLiteral("a z ")},
        {QStringLiteral("a") + QChar(0xFFFF), QStringLiteral("a") + QChar(0xFFFD)},
        {QStringLiteral("\r\r\n"), QStringLiteral("\r\r\n")},
    };
    for (const Case &c : cases) {
        const QVariantMap written{{c.written, c.written}};
        const std::optional<QVariant> read = PropertyListFromData(*NewPropertyListData(written), nullptr);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toMap(), (QVariantMap{{c.read, c.read}}));
    }
}

TEST(PropertyList, RefusesToWriteWhatIsNoPropertyListValue)
{
    const QVariant cases[] = {
        QVariant(),
        QVariant(QPoint(1, 2)),
        QVariant(QUrl(QStringLiteral("file:///x"))),
        QVariant(QDateTime()),
        // Dates outside the four-digit years from 1, in UTC.
        QVariant(QDateTime(QDate(0, 12, 31), QTime(12, 0), Qt::UTC)),
        QVariant(QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC)),
        QVariant(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)),
        QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 30), Qt::OffsetFromUTC, -3600)),
        QVariantMap{{QStringLiteral("when"), QDateTime(QDate(12000, 1, 1), QTime(0, 0), Qt::UTC)}},
        QVariantList{1, QVariant()},
        QVariantMap{{QStringLiteral("a"), QVariantList{QPoint()}}},
        Nested(kPropertyListMaxDepth + 1),
        QVariantList{Nested(kPropertyListMaxDepth)},
    };
    for (const QVariant &value : cases) {
        SCOPED_TRACE(value.typeName() ? value.typeName() : "invalid");
        EXPECT_FALSE(IsPropertyListValue(value));
        LogCapture capture;
        EXPECT_FALSE(NewPropertyListData(value));
        EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Not a property list value")});
    }
    const std::optional<QByteArray> deepest = NewPropertyListData(Nested(kPropertyListMaxDepth));
    ASSERT_TRUE(deepest);
    EXPECT_TRUE(PropertyListFromData(*deepest, nullptr));
}

TEST(PropertyList, RefusesDamagedText)
{
    const QString head = QStringLiteral("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">");
    const QString tail = QStringLiteral("</plist>");
    const QString bodies[] = {
        QStringLiteral(""),                                              // no value
        QStringLiteral("<dict/><dict/>"),                                // two values
        QStringLiteral("<dict><key>a</key></dict>"),                     // a key without value
        QStringLiteral("<dict><string>a</string></dict>"),               // a value without key
        QStringLiteral("<dict><key>a</key><key>b</key></dict>"),
        QStringLiteral("<dict><key>a</string><string>b</string></dict>"),
        QStringLiteral("<dict><key><b/></key><true/></dict>"),
        QStringLiteral("<array></dict>"),
        QStringLiteral("<array><true/></array></array>"),
        QStringLiteral("<array>text<true/></array>"),
        QStringLiteral("<array><true/>text</array>"),
        QStringLiteral("<array>text</array>"),
        QStringLiteral("<dict>text</dict>"),
        QStringLiteral("<number>1</number>"),
        QStringLiteral("<string><b/></string>"),
        QStringLiteral("<integer></integer>"),
        QStringLiteral("<integer>1.5</integer>"),
        QStringLiteral("<integer>0x10</integer>"),
        QStringLiteral("<integer>18446744073709551616</integer>"),
        QStringLiteral("<integer>-9223372036854775809</integer>"),
        QStringLiteral("<real>one</real>"),
        QStringLiteral("<real>1.5.</real>"),
        QStringLiteral("<real></real>"),
        QStringLiteral("<true>yes</true>"),
        QStringLiteral("<data>QU*=</data>"),
        QStringLiteral("<data>QU==QU==</data>"),
        QStringLiteral("<date>yesterday</date>"),
        QStringLiteral("<date/>"),
    };
    for (const QString &body : bodies) {
        QString error;
        EXPECT_FALSE(Read(head + body + tail, &error)) << body.toStdString();
        EXPECT_FALSE(error.isEmpty()) << body.toStdString();
    }
    const QString documents[] = {
        QString(),
        QStringLiteral("<plist><dict/></plist>"),           // no XML declaration
        QStringLiteral("<?xml version=\"1.0\"?><dict/>"),    // no plist element
        QStringLiteral("<?xml version=\"1.0\"?><plist/>"),
        QStringLiteral("<?xml version=\"1.0\"?><plist>x<dict/></plist>"),
        head + QStringLiteral("<dict/>") + tail + QStringLiteral("<dict/>"),
        head + QStringLiteral("<dict/>") + tail + QStringLiteral("text"),
        head + QStringLiteral("<dict/>"),
        NestedText(kPropertyListMaxDepth + 1),
        NestedText(100000),
    };
    for (const QString &document : documents) {
        QString error;
        EXPECT_FALSE(Read(document, &error)) << document.left(80).toStdString();
        EXPECT_FALSE(error.isEmpty()) << document.left(80).toStdString();
    }
    EXPECT_TRUE(Read(NestedText(kPropertyListMaxDepth)));
    QString error;
    EXPECT_FALSE(PropertyListFromData(head.toUtf8() + "<string>\xC3</string>" + tail.toUtf8(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PropertyList, RefusesEveryCutOfAWrittenFile)
{
    const QByteArray data = *NewPropertyListData(Sample());
    const qsizetype end = data.lastIndexOf("</plist>") + 8;
    for (qsizetype length = 0; length < end; ++length)
        EXPECT_FALSE(PropertyListFromData(data.left(length), nullptr)) << length;
    EXPECT_TRUE(PropertyListFromData(data.left(end), nullptr));
}
