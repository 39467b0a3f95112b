#include "BridgeTest.h"

#include "BWArrayCP.h"
#include "ListDocuments.h"
#include "LogCapture.h"
#include "TableDocuments.h"
#include "TestDocuments.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QFont>
#include <QImage>

#include <cstring>
#include <functional>

class LBDocumentApplyUndoTest : public BridgeTest
{
};
class LBDocumentPictureTest : public BridgeTest
{
};
class LBDocumentListFormatTest : public BridgeTest
{
};
class LBDocumentTabTest : public BridgeTest
{
};
class LBDocumentFormatGetterTest : public BridgeTest
{
};

namespace {

constexpr int32_t kPercent = 12700;
constexpr int32_t kPoint = 12700;

enum class Fixture { Text, Picture, List, Table };

// "a", a picture of a 144 x 72 image at half size, "b".
LumaretDocPtr PictureContents()
{
    LumaretDocPtr doc = DocumentFromMarkup(u"a[picture]b\n", kDocNote);
    auto *image = new LumaretImage(QImage(144, 72, QImage::Format_RGB32), {}, QStringLiteral("png"));
    const uint32_t pictureIndex = StorePicture(doc.get(), image, QStringLiteral("pic"));
    image->release();
    const uint32_t at = KinkIndexAtCp(doc.get(), kBodyStart + 1);
    KinkEntry kink{};
    doc->knots->getEntry(&kink, at);
    kink.value = pictureIndex;
    kink.half1 = 500;
    kink.extra = 3;
    PropertyRecord border;
    SetBaseProperties(kPropBorder, &border);
    border.props.borderInfo.borderKind = 1;
    kink.propertyIndex = IndexForProperties(doc.get(), border);
    doc->knots->replaceEntryAtIndex(at, &kink);
    return doc;
}

constexpr int32_t kPictureCp = kBodyStart + 1;

KinkEntry KinkAt(LBDocument *document, int32_t cp)
{
    KinkEntry kink{};
    EXPECT_TRUE(KinkEntryAtCp(document->lumaretDoc(), cp, &kink));
    return kink;
}

ListProperties ListAt(LBDocument *document, int32_t cp)
{
    KinkEntry kink = KinkAt(document, cp);
    return StoredRecordAt(document->lumaretDoc(), kink.propertyIndex).props.listProps;
}

// Everything an undo must give back: the text, every position table, every
// kink's data and the property table.
QByteArray Bytes(const LumaretDoc *doc)
{
    QByteArray bytes;
    const auto append = [&](const void *data, size_t size) {
        bytes.append(static_cast<const char *>(data), qsizetype(size));
    };
    const std::u16string text = DocumentText(doc);
    append(text.data(), text.size() * sizeof(char16_t));
    for (const BWArrayCP *table : {doc->charRuns, doc->paraRuns, doc->knots}) {
        const std::vector<int32_t> cps = TableCps(table);
        append(cps.data(), cps.size() * sizeof(int32_t));
        for (uint64_t i = 0; i < table->count(); ++i)
            append(table->entryAtIndex(i), table->entryLength());
    }
    for (uint64_t i = 0; i < doc->properties->count(); ++i) {
        const PropertyRecord &record = doc->properties->recordAt(i);
        append(&record.propType, sizeof record.propType);
        append(record.props.bytes, PropertyLayoutSize(record.propType));
    }
    return bytes;
}

} // namespace

// Every key of every applier changes the text as one undo step that undo and
// redo take back and bring back exactly.
TEST_F(LBDocumentApplyUndoTest, EveryKeyUndoesAndRedoesExactly)
{
    using Apply = std::function<void(LBDocument *, const QString &, const QVariant &)>;
    const Apply character = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyCharacterFormat(k, v); };
    const Apply paragraph = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyParagraphFormat(k, v); };
    const auto border = [](int32_t domain) {
        return Apply([domain](LBDocument *d, const QString &k, const QVariant &v) { d->applyBorderFormat(k, v, domain); });
    };
    const Apply picture = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyPictureFormat(k, v); };
    const Apply list = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyListFormat(k, v); };
    struct Case
    {
        Fixture fixture;
        Apply apply;
        const char *key;
        QVariant value;
    };
    QFont serif("DejaVu Serif");
    serif.setPointSizeF(20);
    const uint red = 0x640000FFu;
    std::vector<Case> cases = {
        {Fixture::Text, character, "rel_size", 2}, {Fixture::Text, character, "plain", true},
        {Fixture::Text, character, "bold", true},  {Fixture::Text, character, "italic", true},
        {Fixture::Text, character, "outline", true}, {Fixture::Text, character, "strike", true},
        {Fixture::Text, character, "shadow", true}, {Fixture::Text, character, "nolink", true},
        {Fixture::Text, character, "no_leading", true}, {Fixture::Text, character, "under", 1},
        {Fixture::Text, character, "caps", 1},     {Fixture::Text, character, "font", serif},
        {Fixture::Text, character, "size", 20},    {Fixture::Text, character, "expand", kPoint},
        {Fixture::Text, character, "subscript", 3 * kPoint}, {Fixture::Text, character, "color", red},
        {Fixture::Text, character, "c_back_color", red}, {Fixture::Text, character, "step", 1},
        {Fixture::Text, character, "clear", true},
        {Fixture::Text, paragraph, "p_align", 1},  {Fixture::Text, paragraph, "drop_cap", 2},
        {Fixture::Text, paragraph, "line1", 3},    {Fixture::Text, paragraph, "top", true},
        {Fixture::Text, paragraph, "bottom", true}, {Fixture::Text, paragraph, "keep", true},
        {Fixture::Text, paragraph, "next", true},  {Fixture::Text, paragraph, "big1", true},
        {Fixture::Text, paragraph, "header_tabs", true}, {Fixture::Text, paragraph, "no_spell", true},
        {Fixture::Text, paragraph, "prefix", "ab"}, {Fixture::Text, paragraph, "suffix", "cd"},
        {Fixture::Text, paragraph, "indent1", 36 * kPoint}, {Fixture::Text, paragraph, "indent_l", 36 * kPoint},
        {Fixture::Text, paragraph, "indent_r", 36 * kPoint}, {Fixture::Text, paragraph, "before", 6 * kPoint},
        {Fixture::Text, paragraph, "after", 6 * kPoint}, {Fixture::Text, paragraph, "line_height", 20 * kPoint},
        {Fixture::Text, paragraph, "multiple", 2 * kPoint}, {Fixture::Text, paragraph, "p_back_color", red},
        {Fixture::Picture, picture, "x_width", 36 * kPoint}, {Fixture::Picture, picture, "x_height", 18 * kPoint},
        {Fixture::Picture, picture, "p_opacity", 50 * kPercent}, {Fixture::Picture, picture, "scale_fit", true},
        {Fixture::Picture, picture, "x_scale", 100 * kPercent}, {Fixture::Picture, picture, "x_align", 1},
        {Fixture::List, list, "showall", true},    {Fixture::List, list, "flush", true},
        {Fixture::List, list, "indent", 18 * kPoint},
    };
    for (int32_t domain : {kDomainParagraph, kDomainPicture, kDomainTable}) {
        const Fixture fixture = domain == kDomainParagraph ? Fixture::Text
                                : domain == kDomainPicture ? Fixture::Picture
                                                           : Fixture::Table;
        for (const auto &[key, value] : std::vector<std::pair<const char *, QVariant>>{
                 {"type", 2}, {"line", 2}, {"b_width", 2 * kPoint}, {"offset", 3 * kPoint},
                 {"thick", 4 * kPoint}, {"b_color", red}, {"b_back_color", red}, {"inner", red}}) {
            cases.push_back({fixture, border(domain), key, value});
        }
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of fixture " + std::to_string(int(c.fixture)));
        int32_t tableOffset = 0;
        switch (c.fixture) {
        case Fixture::Text: {
            MakeDocument(u"one two\nthree\n");
            PropertyRecord bold;
            FetchCharProps(document->lumaretDoc(), kBodyStart, nullptr, &bold);
            bold.props.charProps.bold = 1;
            bold.props.charProps.textKolor = Kolor(red);
            bold.tableIndex = kNoPropertyIndex;
            SetCharRun(document->lumaretDoc(), kBodyStart, bold);
            PropertyRecord plain = bold;
            plain.props.charProps.bold = 0;
            plain.props.charProps.textKolor = kNoKolor;
            SetCharRun(document->lumaretDoc(), kBodyStart + 3, plain);
            Select(kBodyStart, kBodyStart + 7);
            break;
        }
        case Fixture::Picture:
            AdoptDocument(PictureContents());
            Select(kPictureCp, kPictureCp + 1);
            break;
        case Fixture::List:
            AdoptDocument(MakeListDocument({0, 0}, InheritingList(false)).document);
            Select(kBodyStart + 1, kBodyStart + 2);
            break;
        case Fixture::Table:
            AdoptDocument(TableBody().text(u"x\n").table({{u"a", u"b"}, {u"c", u"d"}}, &tableOffset).document());
            Select(kBodyStart + tableOffset + 2, kBodyStart + tableOffset + 3);
            break;
        }
        const QByteArray before = Bytes(document->lumaretDoc());
        c.apply(document.get(), c.key, c.value);
        const QByteArray after = Bytes(document->lumaretDoc());
        EXPECT_TRUE(after != before) << "the key changed nothing";
        EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
        undoHost.manager.undo();
        EXPECT_TRUE(Bytes(document->lumaretDoc()) == before) << "undo";
        undoHost.manager.redo();
        EXPECT_TRUE(Bytes(document->lumaretDoc()) == after) << "redo";
        undoHost.manager.clearUndo();
    }
}

TEST_F(LBDocumentApplyUndoTest, FontOfTheWholeTextBecomesTheNormalFont)
{
    MakeDocument(u"one\ntwo\n");
    Select(kBodyStart, document->userLength());
    QFont serif("DejaVu Serif");
    serif.setPointSizeF(20);
    const QByteArray before = Bytes(document->lumaretDoc());
    document->applyCharacterFormat("font", serif);
    PropertyRecord record;
    FetchCharProps(document->lumaretDoc(), kBodyStart + 5, nullptr, &record);
    EXPECT_EQ(record.props.charProps.quarto, 80);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    // Text typed later takes the new Normal font.
    const StyleEntry normal = StyleEntryAt(document->lumaretDoc(), 0);
    EXPECT_EQ(StoredRecordAt(document->lumaretDoc(), normal.secondFormatting).props.charProps.quarto, 80);
    undoHost.manager.undo();
    EXPECT_TRUE(Bytes(document->lumaretDoc()) == before);
}
