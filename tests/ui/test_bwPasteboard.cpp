#include "BWDragPasteboard.h"
#include "BWKernel.h"
#include "PasteboardTypes.h"
#include "QStringPrinter.h"
#include "bwPasteboard.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace platform;

namespace {

const QString kEngineText = QStringLiteral("lumaret.v2xml");
const QString kInternalLink = QStringLiteral("hfquilo.clipboard.link3");

// The types in the order a paste reads them.
QStringList PasteTypes()
{
    QStringList types{QLatin1String(kPasteboardTypeFileNames), kInternalLink, QLatin1String(kPasteboardTypeUrl)};
    types += PasteboardImageTypes();
    types += {kEngineText, QLatin1String(kPasteboardTypeRtfd), QLatin1String(kPasteboardTypeRtf),
              QLatin1String(kPasteboardTypeString), QLatin1String(kPasteboardTypeHtml)};
    return types;
}

using Flavours = std::vector<std::pair<QString, QByteArray>>;

std::unique_ptr<QMimeData> MimeWith(const Flavours &flavours)
{
    auto data = std::make_unique<QMimeData>();
    for (const auto &[type, bytes] : flavours)
        data->setData(type, bytes);
    return data;
}

class ExtraTypes : public ::testing::Test
{
protected:
    void SetUp() override { SetPasteboardExtraTypes(kEngineText, kInternalLink); }
    void TearDown() override { SetPasteboardExtraTypes({}, {}); }
};

class FileRefusingDelegate : public BWAppDelegate, public BWClipSupporter
{
public:
    std::optional<int32_t> currentDistanceUnit() const override { return std::nullopt; }
    bool canReadAnyFile(const QStringList &fileNames) const override
    {
        asked = fileNames;
        return false;
    }
    mutable QStringList asked;
};

} // namespace

using PasteboardDataTypeTest = ExtraTypes;

TEST_F(PasteboardDataTypeTest, ClassifiesEachKindOfContent)
{
    const QByteArray png("\x89PNG");
    const struct {
        const char *what;
        Flavours flavours;
        PasteboardCategory category;
        QString type;
    } cases[] = {
        {"image and plain text", {{"image/png", png}, {"text/plain", "caption"}}, kPasteboardText, "text/plain"},
        {"image only", {{"image/png", png}}, kPasteboardImage, "image/png"},
        {"image and RTF", {{"image/tiff", "II*"}, {"text/rtf", "{\\rtf1}"}}, kPasteboardText, "text/rtf"},
        {"image, HTML and UTF-8 text", {{"image/png", png}, {"text/html", "<b>x</b>"}, {"text/plain;charset=utf-8", "x"}},
         kPasteboardText, "text/html"},
        {"image and HTML only", {{"image/png", png}, {"text/html", "<img src=x>"}}, kPasteboardImage, "image/png"},
        {"link with an image preview", {{"text/x-moz-url", "https://a.example/\nA"}, {"image/png", png}}, kPasteboardImage,
         "image/png"},
        {"link only", {{"text/x-moz-url", "https://a.example/"}}, kPasteboardLink, "text/x-moz-url"},
        {"web URI list", {{"text/uri-list", "https://a.example/x\r\n"}}, kPasteboardLink, "text/x-moz-url"},
        {"local files", {{"text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b.rtf\r\n"}}, kPasteboardFiles,
         "text/uri-list"},
        {"internal link", {{"hfquilo.clipboard.link3", "hfquilo://x"}, {"text/plain", "x"}}, kPasteboardLink,
         "hfquilo.clipboard.link3"},
        {"engine text beside plain text", {{"lumaret.v2xml", "<lumaret/>"}, {"text/plain", "x"}}, kPasteboardText,
         "lumaret.v2xml"},
        {"HTML and plain text", {{"text/html", "<i>x</i>"}, {"text/plain", "x"}}, kPasteboardText, "text/html"},
        {"RTF and plain text", {{"text/rtf", "{\\rtf1 x}"}, {"text/plain", "x"}}, kPasteboardText, "text/rtf"},
        {"plain text", {{"text/plain", "x"}}, kPasteboardText, "text/plain"},
        {"mail message", {{"text/x-moz-message", "imap://m/1"}, {"text/x-moz-url", "imap://m/1"}, {"text/plain", "s"}},
         kPasteboardLink, "text/x-moz-url"},
        {"unknown types", {{"application/x-unknown", "?"}, {"chemical/x-pdb", "?"}}, kPasteboardNothing, ""},
        {"nothing", {}, kPasteboardNothing, ""},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<QMimeData> data = MimeWith(c.flavours);
        QString type = QStringLiteral("stale");
        EXPECT_EQ(PasteboardDataType(data.get(), PasteTypes(), &type), c.category) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
}

TEST_F(PasteboardDataTypeTest, TakesTheFirstAcceptableTypeOnly)
{
    const std::unique_ptr<QMimeData> data = MimeWith({{"image/png", "\x89PNG"}, {"text/html", "<b>x</b>"}});
    QString type;
    EXPECT_EQ(PasteboardDataType(data.get(), {QStringLiteral("text/html"), QStringLiteral("image/png")}, &type),
              kPasteboardText);
    EXPECT_EQ(type, QStringLiteral("text/html"));
    EXPECT_EQ(PasteboardDataType(data.get(), {QStringLiteral("text/rtf")}, &type), kPasteboardNothing);
    EXPECT_TRUE(type.isEmpty());
    // Without the application's types set, its text is no text type.
    SetPasteboardExtraTypes({}, {});
    const std::unique_ptr<QMimeData> engine = MimeWith({{"lumaret.v2xml", "<lumaret/>"}});
    EXPECT_EQ(PasteboardDataType(engine.get(), {kEngineText}, &type), kPasteboardNothing);
}

TEST_F(PasteboardDataTypeTest, FilesTheApplicationCannotReadAreDecidedAsText)
{
    FileRefusingDelegate delegate;
    BWAppDelegate *previous = BWKernel::appDelegate();
    BWKernel::setAppDelegate(&delegate);
    const std::unique_ptr<QMimeData> withText =
        MimeWith({{"text/uri-list", "file:///tmp/a.bin\r\n"}, {"text/plain", "/tmp/a.bin"}});
    const std::unique_ptr<QMimeData> bare = MimeWith({{"text/uri-list", "file:///tmp/a.bin\r\n"}});
    QString type;
    EXPECT_EQ(PasteboardDataType(withText.get(), PasteTypes(), &type), kPasteboardText);
    EXPECT_EQ(type, QStringLiteral("text/plain"));
    EXPECT_EQ(delegate.asked, QStringList{QStringLiteral("/tmp/a.bin")});
    EXPECT_EQ(PasteboardDataType(bare.get(), PasteTypes(), &type), kPasteboardNothing);
    BWKernel::setAppDelegate(previous);
}

TEST(PasteboardImageTypes, StartWithTheCommonFormatsAndListEachOnce)
{
    const QStringList &types = PasteboardImageTypes();
    const QStringList first{"image/jpeg", "image/jp2", "image/tiff", "image/gif", "image/png", "image/bmp"};
    ASSERT_GE(types.size(), first.size());
    EXPECT_EQ(types.mid(0, first.size()), first);
    QStringList unique = types;
    unique.removeDuplicates();
    EXPECT_EQ(unique, types);
    EXPECT_EQ(&PasteboardImageTypes(), &types);
}

TEST(PasteboardContainsMailLink, NeedsTheMessageAndALink)
{
    EXPECT_TRUE(PasteboardContainsMailLink(
        MimeWith({{"text/x-moz-message", "imap://m/1"}, {"text/uri-list", "imap://m/1\r\n"}}).get()));
    EXPECT_FALSE(PasteboardContainsMailLink(MimeWith({{"text/x-moz-message", "imap://m/1"}}).get()));
    EXPECT_FALSE(PasteboardContainsMailLink(MimeWith({{"text/x-moz-url", "https://a.example/"}}).get()));
}

TEST(CopyLinkToPasteboard, WritesTheLinkInEachFlavour)
{
    const struct {
        QString link, name, extra;
        QList<QUrl> urls;
        QString title;
    } cases[] = {
        {"https://a.example/x?y=1", "Example", kInternalLink, {QUrl("https://a.example/x?y=1")}, "Example"},
        {"https://a.example/", "", "", {QUrl("https://a.example/")}, ""},
        {"file:///tmp/a%20b.txt", "File", "", {QUrl::fromLocalFile("/tmp/a b.txt")}, "File"},
        {"file:/tmp/c.txt", "", "", {QUrl::fromLocalFile("/tmp/c.txt")}, ""},
    };
    for (const auto &c : cases) {
        QMimeData data;
        data.setData(QStringLiteral("application/x-old"), "replaced");
        CopyLinkToPasteboard(&data, c.link, c.name, c.extra);
        EXPECT_FALSE(data.hasFormat(QStringLiteral("application/x-old"))) << c.link.toStdString();
        EXPECT_EQ(data.text(), c.link) << "unchanged string";
        EXPECT_EQ(data.urls(), c.urls) << c.link.toStdString();
        EXPECT_EQ(PasteboardString(data, QLatin1String(kPasteboardTypeUrl)), c.link);
        EXPECT_EQ(data.hasFormat(QLatin1String(kPasteboardTypeUrlName)), !c.name.isEmpty()) << c.link.toStdString();
        EXPECT_EQ(PasteboardString(data, QLatin1String(kPasteboardTypeUrlName)), c.title) << c.link.toStdString();
        EXPECT_EQ(data.hasFormat(kInternalLink), !c.extra.isEmpty()) << c.link.toStdString();
        if (!c.extra.isEmpty()) {
            EXPECT_EQ(data.data(kInternalLink), c.link.toUtf8());
        }
    }
}

TEST(PasteboardString, ReadsLinksAsBrowsersWriteThem)
{
    QMimeData data;
    const QString link = QStringLiteral("https://a.example/ü\nTitel ü");
    QByteArray utf16(reinterpret_cast<const char *>(link.utf16()), link.size() * 2);
    data.setData(QLatin1String(kPasteboardTypeUrl), utf16);
    EXPECT_EQ(PasteboardString(data, QLatin1String(kPasteboardTypeUrl)), QStringLiteral("https://a.example/ü"));
    EXPECT_EQ(PasteboardString(data, QLatin1String(kPasteboardTypeUrlName)), QStringLiteral("Titel ü"));
    EXPECT_TRUE(PasteboardString(data, QLatin1String(kPasteboardTypeHtml)).isNull());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a"), QUrl("https://a.example/")});
    EXPECT_FALSE(PasteboardOffersType(files, QLatin1String(kPasteboardTypeFileNames))) << "not only files";
    EXPECT_EQ(PasteboardString(files, QLatin1String(kPasteboardTypeUrl)), QStringLiteral("https://a.example/"));
}

TEST(BWDragPasteboard, KeepsEveryValueInOrderAndAnswersTheLatest)
{
    const std::unique_ptr<BWDragPasteboard> drag = BWDragPasteboard::dragPasteboard();
    EXPECT_NE(drag->name(), BWDragPasteboard::dragPasteboard()->name());
    EXPECT_EQ(drag->changeCount(), 0);
    EXPECT_TRUE(drag->setStringForType(QStringLiteral("first"), QStringLiteral("text/plain")));
    EXPECT_TRUE(drag->setDataForType(QByteArray("\x01\x02", 2), QStringLiteral("application/x-guids")));
    EXPECT_TRUE(drag->setPropertyListForType(QVariantList{1, QStringLiteral("two")}, QStringLiteral("bw.items")));
    EXPECT_TRUE(drag->setStringForType(QStringLiteral("second"), QStringLiteral("text/plain")));
    EXPECT_EQ(drag->changeCount(), 4);
    EXPECT_EQ(drag->writableTypes(),
              (QStringList{"text/plain", "application/x-guids", "bw.items", "text/plain"}));
    EXPECT_EQ(drag->formats(), (QStringList{"text/plain", "application/x-guids", "bw.items"}));
    EXPECT_EQ(drag->stringForType(QStringLiteral("text/plain")), QStringLiteral("second"));
    EXPECT_EQ(drag->dataForType(QStringLiteral("text/plain")), std::nullopt) << "a string is no data";
    EXPECT_EQ(drag->dataForType(QStringLiteral("application/x-guids")), QByteArray("\x01\x02", 2));
    EXPECT_EQ(drag->stringForType(QStringLiteral("application/x-guids")), std::nullopt);
    EXPECT_EQ(drag->propertyListForType(QStringLiteral("bw.items")), QVariant(QVariantList{1, QStringLiteral("two")}));
    EXPECT_FALSE(drag->propertyListForType(QStringLiteral("text/html")).isValid());
    // What a drop target sees.
    EXPECT_TRUE(drag->hasFormat(QStringLiteral("bw.items")));
    EXPECT_FALSE(drag->hasFormat(QStringLiteral("text/html")));
    EXPECT_EQ(drag->text(), QStringLiteral("second"));
    EXPECT_EQ(drag->data(QStringLiteral("text/plain")), QByteArray("second"));
}

TEST_F(PasteboardDataTypeTest, ClassifiesADragPasteboard)
{
    const std::unique_ptr<BWDragPasteboard> drag = BWDragPasteboard::dragPasteboard();
    drag->setDataForType(QByteArray("\x89PNG"), QStringLiteral("image/png"));
    QString type;
    EXPECT_EQ(PasteboardDataType(drag.get(), PasteTypes(), &type), kPasteboardImage);
    drag->setStringForType(QStringLiteral("caption"), QStringLiteral("text/plain"));
    EXPECT_EQ(PasteboardDataType(drag.get(), PasteTypes(), &type), kPasteboardText);
    EXPECT_EQ(type, QStringLiteral("text/plain"));
}
