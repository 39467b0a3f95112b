/*
 * Checks the calls that apply formatting to the selection and the getters that read it back, for
 * characters, paragraphs, pictures, lists, tabs, borders, bookmarks and the Normal font. A test
 * builds a small document, selects part of it, calls an applier and compares the stored records or
 * the returned key map with worked values. The selection has to be set before the call, because
 * the appliers take a pane and a key rather than a range. Many tests also count undo steps, since
 * a command should make one step, and none where it changes nothing.
 */
#include "BridgeTest.h"

#include "BWArrayCP.h"
#include "ListDocuments.h"
#include "LogCapture.h"
#include "TableDocuments.h"
#include "TestDocuments.h"
#include "knots/knot.h"
#include "knots/picture.h"
#include "links/bookmark.h"
#include "knots/pictureObjects.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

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

// Percentages and points share the scale of 12700 to the unit, so 50 percent is passed as 635000
// and 72 points as 914400, which is one inch.
constexpr int32_t kPercent = 12700;
constexpr int32_t kPoint = 12700;

// Names the document that a case of the undo test is built on, since a key needs something of its
// own kind selected to act on.
enum class Fixture { Text, Picture, List, Table };

// "a", a picture of a 144 x 72 image at half size, "b".
LumaretDocPtr PictureContents()
{
    LumaretDocPtr doc = DocumentFromMarkup(u"a[picture]b\n", kDocNote);
    auto *image = new LumaretImage(QImage(144, 72, QImage::Format_RGB32), {}, QStringLiteral("png"));
    const uint32_t pictureIndex = StorePicture(doc.get(), image, QStringLiteral("pic"));
    // The document refers to the picture by its index from here on, so the reference taken by new
    // is given up.
    image->release();
    const uint32_t at = KinkIndexAtCp(doc.get(), kBodyStart + 1);
    KinkEntry kink{};
    // The entry is copied out, changed and written back whole, which keeps the fields not set here
    // as the markup made them.
    doc->knots->getEntry(&kink, at);
    kink.value = pictureIndex;
    // The scale in per mille, so 500 shows the 144 x 72 image at 72 x 36.
    kink.half1 = 500;
    // The alignment, which the getter reports as "x_align".
    kink.extra = 3;
    PropertyRecord border;
    SetBaseProperties(kPropBorder, &border);
    // Gives the picture a border record from the start, so a test can watch it being dropped.
    border.props.borderInfo.borderKind = 1;
    kink.propertyIndex = IndexForProperties(doc.get(), border);
    doc->knots->replaceEntryAtIndex(at, &kink);
    return doc;
}

// The picture is the second unit of the body, after "a".
constexpr int32_t kPictureCp = kBodyStart + 1;

// Uses EXPECT because a helper that returns a value cannot use ASSERT; when the lookup fails the
// caller gets the zeroed entry.
KinkEntry KinkAt(LBDocument *document, int32_t cp)
{
    KinkEntry kink{};
    EXPECT_TRUE(KinkEntryAtCp(document->lumaretDoc(), cp, &kink));
    return kink;
}

// The position must be that of the list's own kink, not of the text inside the list.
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
    for (const BWArrayCP *table :
         std::initializer_list<const BWArrayCP *>{doc->charRuns, doc->paraRuns, doc->knots}) {
        // Positions are added apart from the entries, so a run that moved without changing its
        // data still shows as a difference.
        const std::vector<int32_t> cps = TableCps(table);
        append(cps.data(), cps.size() * sizeof(int32_t));
        for (uint64_t i = 0; i < table->count(); ++i)
            append(table->entryAtIndex(i), table->entryLength());
    }
    // The whole property table counts, so a record added by a command and left behind by its undo
    // would show.
    for (uint64_t i = 0; i < doc->properties->count(); ++i) {
        const PropertyRecord &record = doc->properties->recordAt(i);
        append(&record.propType, sizeof record.propType);
        // Only the bytes that the record's type uses are compared; the rest of the shared storage
        // may differ without meaning anything.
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
    const Apply character = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyCharacterFormat(d->activeEditor().pane(), k, v); };
    const Apply paragraph = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyParagraphFormat(d->activeEditor().pane(), k, v); };
    // The border applier needs a domain as well, so it is bound here to give the same signature as
    // the other appliers.
    const auto border = [](int32_t domain) {
        return Apply([domain](LBDocument *d, const QString &k, const QVariant &v) { d->applyBorderFormat(d->activeEditor().pane(), k, v, domain); });
    };
    const Apply picture = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyPictureFormat(d->activeEditor().pane(), k, v); };
    const Apply list = [](LBDocument *d, const QString &k, const QVariant &v) { d->applyListFormat(d->activeEditor().pane(), k, v); };
    struct Case
    {
        Fixture fixture;
        Apply apply;
        const char *key;
        QVariant value;
    };
    QFont serif("DejaVu Serif");
    serif.setPointSizeF(20);
    // The top byte is the opacity: the picture test below treats a colour with 0 there as
    // invisible.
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
    // Runs the eight border keys once in each of the three domains, which adds 24 cases, each on
    // the fixture that has that kind of border.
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
        // Keys repeat across the border domains, so the trace names the fixture too.
        SCOPED_TRACE(std::string(c.key) + " of fixture " + std::to_string(int(c.fixture)));
        int32_t tableOffset = 0;
        switch (c.fixture) {
        // Makes "one" bold and coloured and the rest plain, then selects "one two" across both
        // runs. Keys that take formatting away then have something to remove, and undo has to
        // restore two different runs.
        case Fixture::Text: {
            MakeDocument(u"one two\nthree\n");
            PropertyRecord bold;
            FetchCharProps(document->lumaretDoc(), kBodyStart, nullptr, &bold);
            bold.props.charProps.bold = 1;
            bold.props.charProps.textKolor = Kolor(red);
            bold.tableIndex = kNoPropertyIndex;
            SetCharRun(document->lumaretDoc(), kBodyStart, bold);
            // A second run is needed at offset 3, since the first would otherwise carry its bold
            // and colour on through the text.
            PropertyRecord plain = bold;
            plain.props.charProps.bold = 0;
            plain.props.charProps.textKolor = kNoKolor;
            SetCharRun(document->lumaretDoc(), kBodyStart + 3, plain);
            Select(kBodyStart, kBodyStart + 7);
            break;
        }
        case Fixture::Picture:
            AdoptDocument(PictureContents());
            // Covers exactly the picture's unit, which is what the picture appliers act on.
            Select(kPictureCp, kPictureCp + 1);
            break;
        case Fixture::List:
            AdoptDocument(MakeListDocument({0, 0}, InheritingList(false)).document);
            // Selects inside the first item, one unit past the list's own position.
            Select(kBodyStart + 1, kBodyStart + 2);
            break;
        case Fixture::Table:
            AdoptDocument(TableBody().text(u"x\n").table({{u"a", u"b"}, {u"c", u"d"}}, &tableOffset).document());
            // The first cell's text begins two units into the table, so this selects the "a".
            Select(kBodyStart + tableOffset + 2, kBodyStart + tableOffset + 3);
            break;
        }
        const QByteArray before = Bytes(document->lumaretDoc());
        c.apply(document.get(), c.key, c.value);
        const QByteArray after = Bytes(document->lumaretDoc());
        // Without this check a key that did nothing would pass, as undo and redo would trivially
        // match.
        EXPECT_TRUE(after != before) << "the key changed nothing";
        // An exact count catches both a command that splits into several steps and one that
        // records none.
        EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
        undoHost.manager.undo();
        EXPECT_TRUE(Bytes(document->lumaretDoc()) == before) << "undo";
        undoHost.manager.redo();
        EXPECT_TRUE(Bytes(document->lumaretDoc()) == after) << "redo";
        // Empties the history before the next case builds its document, so that its count starts
        // from zero again.
        undoHost.manager.clearUndo();
    }
}

TEST_F(LBDocumentApplyUndoTest, FontOfTheWholeTextBecomesTheNormalFont)
{
    MakeDocument(u"one\ntwo\n");
    // Selecting up to userLength takes in the whole text, which is what makes the command change
    // the Normal style and not just the runs.
    Select(kBodyStart, document->userLength());
    QFont serif("DejaVu Serif");
    serif.setPointSizeF(20);
    const QByteArray before = Bytes(document->lumaretDoc());
    document->applyCharacterFormat(pane(), "font", serif);
    PropertyRecord record;
    // Offset 5 lies in the second paragraph, so the font must have reached past the first.
    FetchCharProps(document->lumaretDoc(), kBodyStart + 5, nullptr, &record);
    // Sizes are stored in quarters of a point, so 20 points is 80.
    EXPECT_EQ(record.props.charProps.quarto, 80);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    // Text typed later takes the new Normal font.
    const StyleEntry normal = StyleEntryAt(document->lumaretDoc(), 0);
    EXPECT_EQ(StoredRecordAt(document->lumaretDoc(), normal.secondFormatting).props.charProps.quarto, 80);
    undoHost.manager.undo();
    EXPECT_TRUE(Bytes(document->lumaretDoc()) == before);
}

TEST_F(LBDocumentPictureTest, KeysStoreTheirValuesOnTheKink)
{
    struct Case
    {
        const char *key;
        QVariant value;
        uint16_t zoom;
        uint16_t opacity;
        uint32_t align;
    };
    // Starting values are scale 500, opacity 0 and alignment 3, so a column that still shows them
    // means the key left that field alone. A width of 36 points on the 144-point image gives 250,
    // and a height of 72 on the 72-point image gives 1000, stored as 0. An opacity of 50 percent
    // is stored as 501 and full opacity as 0. Fitting puts 16383 in place of the scale, and
    // turning it off gives full size, not the earlier 500.
    for (const Case &c : {
             Case{"x_scale", 100 * kPercent, 0, 0, 3},      // 1000 per mille is stored as 0
             Case{"x_scale", 25 * kPercent, 250, 0, 3},
             Case{"x_width", 36 * kPoint, 250, 0, 3},       // a quarter of the 144-point image
             Case{"x_height", 72 * kPoint, 0, 0, 3},        // all of the 72-point image
             Case{"p_opacity", 50 * kPercent, 500, 501, 3},
             Case{"p_opacity", 100 * kPercent, 500, 0, 3},
             Case{"scale_fit", true, 16383, 0, 3},
             Case{"scale_fit", false, 0, 0, 3},
             Case{"x_align", 1, 500, 0, 1},
             Case{"x_scale", kNoMeasure, 500, 0, 3},        // no value: nothing
         }) {
        SCOPED_TRACE(c.key);
        // Built afresh for each case, so that no case sees the values of the one before.
        AdoptDocument(PictureContents());
        Select(kPictureCp, kPictureCp + 1);
        document->applyPictureFormat(pane(), c.key, c.value);
        const KinkEntry kink = KinkAt(document.get(), kPictureCp);
        EXPECT_EQ(kink.half1, c.zoom);
        EXPECT_EQ(kink.half2, c.opacity);
        EXPECT_EQ(kink.extra, c.align);
    }
}

TEST_F(LBDocumentPictureTest, OnlyAPictureSelectionChangesAndSlidingIsOneStep)
{
    AdoptDocument(PictureContents());
    // Selects the "a" next to the picture, so the call must neither touch the picture nor leave an
    // undo step.
    Select(kBodyStart, kBodyStart + 1);
    document->applyPictureFormat(pane(), "x_scale", 30 * kPercent);
    EXPECT_EQ(KinkAt(document.get(), kPictureCp).half1, 500);
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);

    Select(kPictureCp, kPictureCp + 1);
    document->applyPictureFormat(pane(), "x_scale", 30 * kPercent);
    // Taken after the first change, to show that the second still reports itself although it joins
    // the same undo step.
    const size_t reports = undoHost.changeReports.size();
    document->applyPictureFormat(pane(), "x_scale", 40 * kPercent);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.changeReports.size(), reports + 1);
    undoHost.manager.undo();
    // Undo goes back to the value before the slide began, 500, and not to the 300 set halfway.
    EXPECT_EQ(KinkAt(document.get(), kPictureCp).half1, 500);
}

TEST_F(LBDocumentPictureTest, ABorderOfNoKindWithoutBackgroundLeavesNoRecord)
{
    AdoptDocument(PictureContents());
    Select(kPictureCp, kPictureCp + 1);
    // The visible background is set first, so that taking the border kind away still leaves
    // something worth a record.
    document->applyBorderFormat(pane(), "b_back_color", 0x6400FF00u, kDomainPicture);
    document->applyBorderFormat(pane(), "type", 0, kDomainPicture);
    const KinkEntry kept = KinkAt(document.get(), kPictureCp);
    ASSERT_NE(kept.propertyIndex, kNoPropertyIndex) << "a visible background keeps the record";
    EXPECT_EQ(StoredRecordAt(document->lumaretDoc(), kept.propertyIndex).props.borderInfo.backgroundKolor,
              Kolor(0x6400FF00u));
    // The opacity byte is 0, so neither a kind nor a visible background is left and the picture's
    // record index is cleared.
    document->applyBorderFormat(pane(), "b_back_color", 0x0000FF00u, kDomainPicture);  // invisible
    EXPECT_EQ(KinkAt(document.get(), kPictureCp).propertyIndex, kNoPropertyIndex);

    LogCapture capture;
    // Domain 7 does not exist and "p_align" is a paragraph key; each call logs one assertion, in
    // this order.
    document->applyBorderFormat(pane(), "type", 1, 7);
    document->applyBorderFormat(pane(), "p_align", 1, kDomainPicture);
    EXPECT_EQ(capture.assertions(), QStringList({"Unknown domain", "Unknown key"}));
}

TEST_F(LBDocumentPictureTest, GettersReportScaleSizeAndOpacity)
{
    AdoptDocument(PictureContents());
    Select(kPictureCp, kPictureCp + 1);
    QVariantMap keys = *document->pictureProperties(pane());
    // The stored 500 per mille comes back as 50 percent, and the size is that of the scaled
    // picture: half of 144 x 72 points.
    EXPECT_EQ(keys.value("x_scale").toInt(), 50 * kPercent);
    EXPECT_EQ(keys.value("x_width").toInt(), 72 * kPoint);
    EXPECT_EQ(keys.value("x_height").toInt(), 36 * kPoint);
    EXPECT_EQ(keys.value("x_align").toInt(), 3);
    EXPECT_FALSE(keys.value("scale_fit").toBool());
    // Full opacity is reported by leaving the key out.
    EXPECT_FALSE(keys.contains("p_opacity"));
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(document->pictureScaling(pane(), -1, &width, &height), 50 * kPercent);
    // The scale comes back as the result, while the width here is kNoMeasure.
    EXPECT_EQ(width, kNoMeasure);

    document->applyPictureFormat(pane(), "p_opacity", 50 * kPercent);
    document->applyPictureFormat(pane(), "scale_fit", true);
    keys = *document->pictureProperties(pane());
    EXPECT_EQ(keys.value("p_opacity").toInt(), 50 * kPercent);
    EXPECT_TRUE(keys.value("scale_fit").toBool());
    // A fitted picture has no fixed scale, so neither a scale nor a size is reported.
    EXPECT_FALSE(keys.contains("x_scale"));
    EXPECT_FALSE(keys.contains("x_width"));

    Select(kBodyStart, kBodyStart + 1);
    // Without a picture selected this getter returns an empty optional, whereas pictureScaling
    // logs an assertion.
    EXPECT_FALSE(document->pictureProperties(pane()));
    LogCapture capture;
    document->pictureScaling(pane(), -1, &width, &height);
    EXPECT_TRUE(capture.hasAssertion("No picture selected"));
}

TEST_F(LBDocumentListFormatTest, MarkersMoveAsTheLevelsSay)
{
    AdoptDocument(MakeListDocument({0, 1}, InheritingList(false)).document);
    const int32_t listCp = kBodyStart;
    Select(kBodyStart + 1, kBodyStart + 1);
    // Level 0 has no marker yet, so adding one creates it instead of shifting others.
    document->addListMarker(pane(), 0);
    ListProperties list = ListAt(document.get(), listCp);
    EXPECT_EQ(list.markers[0].markerType, 1);
    EXPECT_EQ(list.markers[0].prefix, 0x2022) << "an undefined level becomes a bullet";

    // Gives level 0 a recognisable marker, so that the next call can be seen to copy it: after the
    // push, levels 0 and 1 both hold type 3, format 2 and the brackets.
    document->changeListMarker(pane(), 0, 3, "(", ")", 2);
    document->addListMarker(pane(), 0);  // a defined level pushes the markers up
    list = ListAt(document.get(), listCp);
    for (int level : {0, 1}) {
        EXPECT_EQ(list.markers[level].markerType, 3) << level;
        EXPECT_EQ(list.markers[level].numberFormat, 2) << level;
        EXPECT_EQ(list.markers[level].prefix, u'(') << level;
        EXPECT_EQ(list.markers[level].suffix, u')') << level;
    }

    // Type 1 is a bullet: the empty prefix becomes 0x2022, while the suffix "x" and number format
    // 5 are dropped.
    document->changeListMarker(pane(), 1, 1, "", "x", 5);
    list = ListAt(document.get(), listCp);
    EXPECT_EQ(list.markers[1].prefix, 0x2022) << "a bullet without a character is the bullet";
    EXPECT_EQ(list.markers[1].suffix, 0);
    EXPECT_EQ(list.markers[1].numberFormat, 0);

    // Removing level 0 moves the bullet of level 1 down into its place and leaves level 1
    // undefined.
    document->deleteListMarker(pane(), 0);
    list = ListAt(document.get(), listCp);
    EXPECT_EQ(list.markers[0].markerType, 1);
    EXPECT_EQ(list.markers[1].markerType, 0);
    EXPECT_EQ(list.markers[8].markerType, 0);
    // Changes of one level's marker in a row are one step.
    EXPECT_EQ(undoHost.manager.inUseCount(), 3u);

    const QVariantMap keys = *document->listProperties(pane());
    const QVariantList markers = keys.value("markers").toList();
    // Only level 0 is still defined, so the list has one entry, and its map leaves out the empty
    // suffix and the zero number format.
    ASSERT_EQ(markers.size(), 1) << "markers up to the last defined level";
    EXPECT_EQ(markers[0].toMap(), (QVariantMap{{"l_type", 1}, {"l_prefix", QString(QChar(0x2022))}}));
    EXPECT_EQ(keys.value("showall").toBool(), false);
}

TEST_F(LBDocumentListFormatTest, OutsideAListNothingChanges)
{
    AdoptDocument(MakeListDocument({0}, InheritingList(false)).document);
    // With a single item in the list, the text behind it starts at offset 5.
    const int32_t after = kBodyStart + 5;  // "after"
    Select(after, after + 1);
    LogCapture capture;
    document->applyListFormat(pane(), "showall", true);
    document->addListMarker(pane(), 0);
    EXPECT_FALSE(document->listProperties(pane()));
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
    // Unlike an unknown key or domain, a selection outside a list is a normal case and is passed
    // over without an assertion.
    EXPECT_TRUE(capture.assertions().isEmpty());
}

TEST_F(LBDocumentTabTest, TabsAddMoveAndGo)
{
    MakeDocument(u"one\ntwo\n");
    // Reaches from "one" into "two", so the tab has to go into both paragraphs.
    Select(kBodyStart, kBodyStart + 6);
    // Position, alignment and leader, in the order the map below shows them; 914400 is 72 points,
    // or one inch.
    editor().addTab(914400, 2, 1);
    QVariantList tabs = document->paragraphProperties(pane(), true, false)->value("tabs").toList();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].toMap(), (QVariantMap{{"pos", 914400}, {"t_align", 2}, {"leader", 1}, {"ninch", false}}));

    // One drag of one tab is one step, whatever it passes.
    uint32_t index = 0;
    // The map describes the tab as it is before the move, and the index is passed by pointer so
    // that the call can update it.
    editor().moveTab(&index, 2 * 914400, tabs[0].toMap());
    EXPECT_EQ(index, 0u);
    QVariantMap moved = tabs[0].toMap();
    // The next move must name the tab where the last one left it, at two inches.
    moved["pos"] = 2 * 914400;
    editor().moveTab(&index, 3 * 914400, moved);
    tabs = document->paragraphProperties(pane(), true, false)->value("tabs").toList();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_EQ(tabs[0].toMap().value("pos").toInt(), 3 * 914400);
    EXPECT_EQ(tabs[0].toMap().value("t_align").toInt(), 2);
    // One step for adding the tab and one for both moves together.
    EXPECT_EQ(undoHost.manager.inUseCount(), 2u);

    editor().addTab(914400, 0, 0);
    // An index of -1 deletes all the tabs; the single undo below brings back both, the one at one
    // inch and the one at three.
    editor().deleteTab(-1);
    EXPECT_EQ(document->paragraphProperties(pane(), true, false)->value("realtab").toInt(), 0);
    undoHost.manager.undo();
    EXPECT_EQ(document->paragraphProperties(pane(), true, false)->value("realtab").toInt(), 2);
}

TEST_F(LBDocumentTabTest, FirstParagraphIndentsSpreadInOneStep)
{
    MakeDocument(u"one\ntwo\nthree\n");
    Select(kBodyStart, kBodyStart + 3);
    document->applyParagraphFormat(pane(), "indent_l", 36 * kPoint);
    document->applyParagraphFormat(pane(), "indent1", 18 * kPoint);
    // The indents set up above made steps of their own, which must not count towards the one
    // expected below.
    undoHost.manager.clearUndo();
    // The range ends at offset 10, inside "three", which starts at 8, so all three paragraphs take
    // part and the first gives the indents.
    Select(kBodyStart, kBodyStart + 10);
    editor().propagateL1ParaIndents();
    const QVariantMap keys = *document->paragraphProperties(pane(), true, false);
    EXPECT_EQ(keys.value("indent_l").toInt(), 36 * kPoint);
    EXPECT_EQ(keys.value("indent1").toInt(), 18 * kPoint);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    editor().propagateL1ParaIndents();
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u) << "alike indents change nothing";
}

TEST_F(LBDocumentTabTest, HeaderTabsJoinTheListWhenAsked)
{
    MakeDocument(u"one\n");
    Select(kBodyStart, kBodyStart + 3);
    editor().addTab(914400, 0, 0);
    document->applyParagraphFormat(pane(), "header_tabs", true);
    // A document that ignores its margins on screen lays out in the view's width.
    document->lumaretDoc()->docProps.ignoreMargins = 1;
    // Six inches of width put the centre stop at three inches and the right stop at six, behind
    // the paragraph's own tab at one inch.
    services.textWidth = 6 * 914400;
    const int plain = document->paragraphProperties(pane(), true, false)->value("realtab").toInt();
    const QVariantMap withHeader = *document->paragraphProperties(pane(), true, true);
    const QVariantList tabs = withHeader.value("tabs").toList();
    // The paragraph's own count is 1 with or without the header stops, so "realtab" can be smaller
    // than the length of the "tabs" list.
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(withHeader.value("realtab").toInt(), 1) << "header tabs are not the paragraph's own";
    ASSERT_EQ(tabs.size(), 3);
    EXPECT_EQ(tabs[1].toMap().value("t_align").toInt(), 1) << "a centre stop";
    EXPECT_EQ(tabs[2].toMap().value("t_align").toInt(), 2) << "a right stop";
    EXPECT_EQ(tabs[1].toMap().value("pos").toInt(), 3 * 914400);
    EXPECT_EQ(tabs[2].toMap().value("pos").toInt(), 6 * 914400);
}

// A selection from one table into the next borders both, in one step.
TEST_F(LBDocumentFormatGetterTest, TableBorderReachesEveryTableOfTheSelection)
{
    int32_t first = 0;
    int32_t second = 0;
    AdoptDocument(TableBody().table({{u"a", u"b"}}, &first).text(u"x\n").table({{u"c", u"d"}}, &second).document());
    // The builder reports offsets within the body, while the document calls take positions that
    // include kBodyStart.
    first += kBodyStart;
    second += kBodyStart;
    // Runs from the first cell of the first table, across the paragraph "x", into the first cell
    // of the second.
    Select(first + 2, second + 3);
    // Compared with a count taken here, so the result does not depend on steps already on the
    // stack.
    const uint32_t stepsBefore = undoHost.manager.inUseCount();
    document->applyBorderFormat(pane(), "thick", 4 * kPoint, kDomainTable);
    for (const int32_t table : {first, second}) {
        TableProperties properties{};
        // The lookup needs a position inside the table, and two units in is its first cell.
        FetchTable(document->lumaretDoc(), table + 2, nullptr, nullptr, &properties);
        EXPECT_EQ(properties.border.thickness, 4 * kPoint) << "the table at " << table;
    }
    EXPECT_EQ(undoHost.manager.inUseCount(), stepsBefore + 1);
    undoHost.manager.undo();
    TableProperties restored{};
    FetchTable(document->lumaretDoc(), second + 2, nullptr, nullptr, &restored);
    // Checks only that the new thickness is gone, so the test does not depend on the default
    // border.
    EXPECT_NE(restored.border.thickness, 4 * kPoint);
}

TEST_F(LBDocumentFormatGetterTest, BorderAndRecordsOfTheSelection)
{
    int32_t tableOffset = 0;
    AdoptDocument(TableBody().text(u"x\n").table({{u"a", u"b"}}, &tableOffset).document());
    // The first unit of the first cell's text.
    const int32_t cell = kBodyStart + tableOffset + 2;
    Select(cell, cell + 1);
    document->applyBorderFormat(pane(), "thick", 4 * kPoint, kDomainTable);
    const std::optional<QVariantMap> border = document->borderProperties(pane(), kDomainTable);
    ASSERT_TRUE(border);
    EXPECT_EQ(border->value("thick").toInt(), 4 * kPoint);
    for (const char *key : {"type", "line", "b_width", "offset", "b_color", "inner", "b_back_color"})
        EXPECT_TRUE(border->contains(key)) << key;
    // The border belongs to the table, and the paragraph in the cell has none of its own to
    // report.
    EXPECT_FALSE(document->borderProperties(pane(), kDomainParagraph));

    PropertyRecord primary;
    PropertyRecord secondary;
    // What the two records hold depends on the domain: for a table the first is the table's and
    // the second stays empty, for a paragraph they are the paragraph's and the characters'
    // properties.
    document->getProperties(pane(), &primary, &secondary, kDomainTable);
    EXPECT_EQ(primary.propType, kPropTable);
    EXPECT_EQ(primary.props.tableProps.border.thickness, 4 * kPoint);
    EXPECT_EQ(secondary.propType, kPropNone);
    document->getProperties(pane(), &primary, &secondary, kDomainParagraph);
    EXPECT_EQ(primary.propType, kPropPara);
    EXPECT_EQ(secondary.propType, kPropChar);

    Select(kBodyStart, kBodyStart + 1);
    EXPECT_FALSE(document->borderProperties(pane(), kDomainTable));
    // The second record may be null when only the first is wanted.
    document->getProperties(pane(), &primary, nullptr, kDomainList);
    EXPECT_EQ(primary.propType, kPropNone) << "no list here";
    LogCapture capture;
    document->getProperties(pane(), &primary, &secondary, 3);
    EXPECT_TRUE(capture.hasAssertion("Unknown domain"));
    // The record held a result from earlier calls, so this shows that an unknown domain leaves it
    // reset and not stale.
    EXPECT_EQ(primary.propType, kPropNone);
}

TEST_F(LBDocumentFormatGetterTest, BookmarksSortByTheirNames)
{
    MakeDocument(u"one two three\n");
    LumaretDoc *doc = document->lumaretDoc();
    // Inserted from the end of the text towards its start, so an insertion cannot shift the places
    // still to be marked.
    for (const auto &[cp, guid, name] : std::vector<std::tuple<int32_t, const char *, const char *>>{
             {kBodyStart + 13, "G3", "gamma"}, {kBodyStart + 8, "G2", "Alpha"}, {kBodyStart + 4, "G1", "beta"}}) {
        DocRange at{doc, cp, cp};
        ReplaceWithBookmark(&at, CurrentPane(at.lumaretDoc), guid, name);
    }
    const QVariantList marks = document->bookmarks();
    ASSERT_EQ(marks.size(), 3);
    QStringList names;
    for (const QVariant &mark : marks)
        names << mark.toMap().value("name").toString();
    // The key "name" holds the identifier and "ref" the given name. Sorting by the latter gives
    // Alpha, beta, gamma, which is G2, G1, G3.
    EXPECT_EQ(names, QStringList({"G2", "G1", "G3"}));
    EXPECT_EQ(marks[0].toMap().value("ref").toString(), "Alpha");
    // In the text beta comes first at offset 4 and Alpha second at 8, so Alpha has index 1
    // although it leads the sorted list.
    EXPECT_EQ(marks[0].toMap().value("index").toInt(), 1) << "the index is the place in the text";
    EXPECT_EQ(marks[1].toMap().value("cp").toInt(), kBodyStart + 4);
}

TEST_F(LBDocumentFormatGetterTest, NormalFontFollowsOnlyWhereTheOldOneWasUnlessForced)
{
    MakeDocument(u"one two\n");
    LumaretDoc *doc = document->lumaretDoc();
    Select(kBodyStart, kBodyStart + 3);
    // Gives "one" a size of its own, 30 points or 120 quarters, while it keeps the Normal font's
    // family.
    document->applyCharacterFormat(pane(), "size", 30);
    QFont serif("DejaVu Serif");
    serif.setPointSizeF(20);
    // Reads the stored properties afresh at each call, since the checks need them before and after
    // the font changes.
    const auto at = [&](int32_t cp) {
        PropertyRecord record;
        FetchCharProps(doc, cp, nullptr, &record);
        return record.props.charProps;
    };
    const uint16_t oldFont = at(kBodyStart).fontIndex;
    document->setNormalFont(serif, false);
    EXPECT_EQ(at(kBodyStart).quarto, 120) << "a size of its own stays";
    EXPECT_EQ(at(kBodyStart + 4).quarto, 80);
    // Family and size are decided separately: "one" keeps its 30 points but still had the old
    // family, so it takes the new one just as "two" does.
    EXPECT_NE(at(kBodyStart).fontIndex, oldFont);
    EXPECT_EQ(at(kBodyStart).fontIndex, at(kBodyStart + 4).fontIndex);
    QFont sans("DejaVu Sans");
    sans.setPointSizeF(10);
    // Forced, the new font also replaces the size that "one" had of its own, so both words end at
    // 10 points, or 40 quarters.
    document->setNormalFont(sans, true);
    EXPECT_EQ(at(kBodyStart).quarto, 40);
    EXPECT_EQ(at(kBodyStart + 4).quarto, 40);
}
