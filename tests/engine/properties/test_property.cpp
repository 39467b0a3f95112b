#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "LogCapture.h"
#include "properties/PropertyTable.h"
#include "TestDocuments.h"
#include "EngineTest.h"
#include "panes/display.h"
#include "document/document.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <cstring>
#include <random>

namespace {

PropertyRecord CharRecord(int16_t quarto = 48)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    record.props.charProps.quarto = quarto;
    return record;
}

PropertyRecord RecordAt(const LumaretDoc *document, uint32_t index)
{
    PropertyRecord record;
    document->properties->getEntry(&record, index);
    return record;
}

} // namespace

using PropertyTest = EngineTest;

TEST_F(PropertyTest, EqualRecordsShareOneIndex)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    struct Case
    {
        const char *what;
        PropertyRecord first;
        PropertyRecord second;
        bool shared;
    };
    auto paragraph = [](int32_t borderKind, Kolor line, Kolor fill) {
        PropertyRecord record;
        SetBaseProperties(kPropPara, &record);
        record.props.paraProps.borderInfo.borderKind = borderKind;
        record.props.paraProps.borderInfo.lineKolor = line;
        record.props.paraProps.borderInfo.backgroundKolor = fill;
        record.props.paraProps.leftIndent = 1000 + borderKind;
        return record;
    };
    PropertyRecord stamped = CharRecord(50);
    stamped.tableIndex = 77;
    stamped.usedMark = 5;
    PropertyRecord padded = CharRecord(50);
    std::memset(padded.props.bytes + sizeof(CharProperties), 0xAB,
                sizeof padded.props.bytes - sizeof(CharProperties));
    PropertyRecord chapter;
    SetBaseProperties(kPropChapter, &chapter);
    PropertyRecord list;
    SetBaseProperties(kPropList, &list);
    const Kolor red{255, 0, 0, 100};
    const Kolor blue{0, 0, 255, 100};
    const Case cases[] = {
        {"table index and used mark", CharRecord(50), stamped, true},
        {"the rest of the union", CharRecord(50), padded, true},
        {"an empty border's line colour", paragraph(0, red, kNoKolor),
         paragraph(0, kBlackKolor, kNoKolor), true},
        {"a border's line colour", paragraph(1, red, kNoKolor), paragraph(1, kBlackKolor, kNoKolor),
         false},
        {"an empty border's fill", paragraph(0, red, red), paragraph(0, red, blue), false},
        {"the type", chapter, list, false},
    };
    for (const Case &c : cases) {
        const uint32_t first = IndexForProperties(doc, c.first);
        const uint32_t second = IndexForProperties(doc, c.second);
        EXPECT_NE(first, kNoPropertyIndex) << c.what;
        EXPECT_EQ(first == second, c.shared) << c.what;
        EXPECT_EQ(RecordAt(doc, second).tableIndex, second) << c.what;
    }
}

TEST_F(PropertyTest, EmptyBordersAreStoredInOneForm)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    PropertyRecord table;
    SetBaseProperties(kPropTable, &table);
    table.props.tableProps.border = {0, 1, 99, 7, 3, {255, 0, 0, 100}, {0, 255, 0, 100},
                                     {0, 0, 255, 100}};
    const BorderInfo stored =
        RecordAt(document.get(), IndexForProperties(document.get(), table)).props.tableProps.border;
    EXPECT_EQ(stored.lineStyle | stored.lineWidth | stored.thickness | stored.offset, 0);
    EXPECT_EQ(stored.lineKolor, kLightGrayKolor);
    EXPECT_EQ(stored.innerKolor, kNoKolor);
    EXPECT_EQ(stored.backgroundKolor, (Kolor{0, 0, 255, 100}));
}

TEST_F(PropertyTest, BadFontSizesAreReportedAndStoredAsTheyAre)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    for (int16_t quarto : {0, 15, 8001}) {
        LogCapture capture;
        const uint32_t index = IndexForProperties(doc, CharRecord(quarto));
        ASSERT_NE(index, kNoPropertyIndex);
        EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad font size"))) << quarto;
        EXPECT_EQ(RecordAt(doc, index).props.charProps.quarto, quarto);
    }
    LogCapture capture;
    for (int16_t quarto : {16, 8000})
        IndexForProperties(doc, CharRecord(quarto));
    EXPECT_EQ(capture.assertions(), QStringList());
}

TEST_F(PropertyTest, RecordsOfNoLayoutAreRefused)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    const uint64_t count = document->properties->count();
    for (int32_t propType : {kPropUnused, 9, kPropNone, -1}) {
        PropertyRecord record;
        record.propType = propType;
        LogCapture capture;
        EXPECT_EQ(IndexForProperties(document.get(), record), kNoPropertyIndex);
        EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad propType"))) << propType;
    }
    EXPECT_EQ(document->properties->count(), count);
}

// The answer must be the index a search from the last record down would give,
// whatever else has written to the table.
TEST_F(PropertyTest, LookUpAnswersTheLastEqualRecord)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    auto searchFromTheEnd = [doc](PropertyRecord record) {
        SanitizeBorder(&record);
        for (uint64_t i = doc->properties->count(); i-- > 0;) {
            if (PropertyRecordsEqual(doc->properties->recordAt(i), record))
                return static_cast<uint32_t>(i);
        }
        return kNoPropertyIndex;
    };
    std::mt19937 random(7);
    auto someRecord = [&random]() {
        PropertyRecord record;
        switch (random() % 3) {
        case 0:
            record = CharRecord(static_cast<int16_t>(16 + random() % 40));
            break;
        case 1:
            SetBaseProperties(kPropPara, &record);
            record.props.paraProps.leftIndent = static_cast<int32_t>(random() % 40);
            break;
        default:
            SetBaseProperties(kPropList, &record);
            record.props.listProps.indent = static_cast<int32_t>(random() % 40);
            break;
        }
        return record;
    };
    for (int step = 0; step < 3000; ++step) {
        const PropertyRecord record = someRecord();
        switch (random() % 10) {
        case 0:  // appended without a look-up, as the normal list and readers do
            doc->properties->addEntry(&record);
            break;
        case 1:
            if (random() % 20 == 0) {  // a reader empties and refills the table
                std::vector<PropertyRecord> kept;
                for (uint64_t i = doc->properties->count(); i-- > 0;)
                    kept.push_back(doc->properties->recordAt(i));
                kept.push_back(someRecord());
                doc->properties->deleteAllEntries();
                for (const PropertyRecord &refill : kept)
                    doc->properties->addEntry(&refill);
                doc->charCacheIndex = kNoPropertyIndex;
                doc->paraCacheIndex = kNoPropertyIndex;
            }
            break;
        default: {
            // The last character and paragraph records answer before any search.
            uint32_t expected = searchFromTheEnd(record);
            if (record.propType == kPropChar && doc->charCacheIndex != kNoPropertyIndex
                && !std::memcmp(&doc->charPropertyCache, &record.props.charProps,
                                sizeof(CharProperties)))
                expected = doc->charCacheIndex;
            if (record.propType == kPropPara && doc->paraCacheIndex != kNoPropertyIndex
                && !std::memcmp(&doc->paraPropertyCache, &record.props.paraProps,
                                sizeof(ParaProperties)))
                expected = doc->paraCacheIndex;
            const uint32_t index = IndexForProperties(doc, record);
            if (expected != kNoPropertyIndex) {
                ASSERT_EQ(index, expected) << "step " << step;
            }
            ASSERT_TRUE(PropertyRecordsEqual(doc->properties->recordAt(index), [&] {
                PropertyRecord sanitized = record;
                SanitizeBorder(&sanitized);
                return sanitized;
            }()));
            break;
        }
        }
        ASSERT_EQ(doc->properties->indexOfEqualRecord(record), searchFromTheEnd(record))
            << "step " << step;
    }
}

TEST_F(PropertyTest, BaseRecordsOfEachType)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    EXPECT_EQ(record.tableIndex, kNoPropertyIndex);
    EXPECT_EQ(record.props.charProps.textKolor, kBlackKolor);
    EXPECT_EQ(record.props.charProps.backgroundKolor, kNoKolor);
    EXPECT_EQ(record.props.charProps.quarto, 0);

    SetBaseProperties(kPropBorder, &record);
    EXPECT_EQ(record.propType, kPropBorder);
    EXPECT_EQ(record.props.borderInfo.lineKolor, kBlackKolor);
    EXPECT_EQ(record.props.borderInfo.innerKolor, kNoKolor);

    SetBaseProperties(kPropDoc, &record);
    const DocProperties &doc = record.props.docProps;
    EXPECT_EQ(doc.defaultTabWidth, 0);
    EXPECT_EQ(doc.startPageNumber, 0);
    EXPECT_EQ(doc.widowsAndOrphans, 0);
    EXPECT_EQ(doc.margins.bottom, 914400);
    EXPECT_EQ(doc.pictureIndex, kNoIndex);
    EXPECT_EQ(doc.opacity, 100u);
    EXPECT_EQ(doc.backgroundScale, 1000u);
    EXPECT_EQ(doc.textOverrideKolor, kNoKolor);

    for (int32_t zeroType : {kPropChapter, kPropFrame, kPropList, kPropNone}) {
        SetBaseProperties(zeroType, &record);
        EXPECT_EQ(record.propType, zeroType);
        EXPECT_TRUE(std::all_of(record.props.bytes, record.props.bytes + sizeof record.props.bytes,
                                [](uint8_t byte) { return byte == 0; }))
            << zeroType;
    }
    for (int32_t badType : {kPropUnused, 42}) {
        LogCapture capture;
        SetBaseProperties(badType, &record);
        EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad propType")));
        EXPECT_EQ(record.propType, kPropNone);
    }
}

TEST_F(PropertyTest, DefaultRecordsComeFromTheDocument)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t propType;
        uint32_t index;
    };
    for (const Case c : {Case{kPropChar, 2}, Case{kPropPara, 1}, Case{kPropTable, 3},
                         Case{kPropList, 4}}) {
        PropertyRecord record;
        SetDefaultProperties(doc, c.propType, &record);
        EXPECT_TRUE(PropertyRecordsEqual(record, RecordAt(doc, c.index))) << c.propType;
    }
    PropertyRecord record;
    SetDefaultProperties(doc, kPropChapter, &record);
    EXPECT_EQ(record.props.chapterProps.columnCount, 0);  // not the document's chapter
    SetDefaultProperties(doc, kPropDoc, &record);
    EXPECT_EQ(record.props.docProps.startPageNumber, 1);
    EXPECT_EQ(record.props.docProps.topMarginPushes, 1);

    LogCapture capture;
    SetDefaultProperties(doc, kPropFrame, &record);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad propType")));
    // A "Normal" whose records are swapped is reported and answered with base values.
    StyleEntry normal;
    doc->styles->getEntry(&normal, 0);
    std::swap(normal.firstFormatting, normal.secondFormatting);
    doc->styles->replaceEntryAtIndex(0, &normal);
    capture.clear();
    SetDefaultProperties(doc, kPropChar, &record);
    SetDefaultProperties(doc, kPropPara, &record);
    EXPECT_EQ(capture.assertions(), (QStringList{QStringLiteral("Normal's 2nd formatting not char props"),
                                                 QStringLiteral("Normal's 1st formatting not para props")}));
    EXPECT_EQ(record.propType, kPropPara);
}

TEST_F(PropertyTest, NormalListIsAppendedWithoutALookUp)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    const uint32_t first = document->normalListPropIndex;
    ASSERT_TRUE(SetNormalListProps(document.get()));
    EXPECT_EQ(document->normalListPropIndex, first + 1);
    EXPECT_TRUE(PropertyRecordsEqual(RecordAt(document.get(), first),
                                     RecordAt(document.get(), first + 1)));
    EXPECT_EQ(RecordAt(document.get(), first + 1).tableIndex, first + 1);
}

// A new document's first records are stored without a search only when that
// search could find nothing; either way, each is then found at its own index.
TEST_F(PropertyTest, FirstRecordsAreStoredOnceAndMadeCanonical)
{
    PropertyRecord bordered;
    SetBaseProperties(kPropPara, &bordered);
    bordered.props.paraProps.borderInfo.lineWidth = 99;  // no border: made canonical
    PropertyRecord chapter;
    SetBaseProperties(kPropChapter, &chapter);
    struct Case
    {
        const char *what;
        bool tableHoldsARecord;
        std::vector<PropertyRecord> records;
        std::vector<uint32_t> indexes;
        uint64_t stored;
    };
    const Case cases[] = {
        {"distinct types", false, {chapter, bordered, CharRecord()}, {0, 1, 2}, 3},
        {"a type twice, equal", false, {bordered, CharRecord(), bordered}, {0, 1, 0}, 2},
        {"a type twice, unequal", false, {CharRecord(48), CharRecord(50)}, {0, 1}, 2},
        {"an equal record already stored", true, {chapter, CharRecord()}, {1, 0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LumaretDocPtr document = NewLumaretDoc(kDocClip);
        LumaretDoc *doc = document.get();
        doc->properties->deleteAllEntries();
        doc->charCacheIndex = kNoPropertyIndex;
        doc->paraCacheIndex = kNoPropertyIndex;
        if (c.tableHoldsARecord)
            ASSERT_EQ(IndexForProperties(doc, CharRecord()), 0u);
        std::vector<PropertyRecord> records = c.records;
        std::vector<uint32_t> indexes(records.size(), kNoPropertyIndex);
        LogCapture capture;
        ASSERT_TRUE(StoreFirstRecords(doc, records.data(), uint32_t(records.size()), indexes.data()));
        EXPECT_EQ(capture.records(), QStringList());
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(doc->properties->count(), c.stored);
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(RecordAt(doc, indexes[i]).tableIndex, indexes[i]);
            EXPECT_EQ(IndexForProperties(doc, c.records[i]), indexes[i]) << "record " << i;
        }
        EXPECT_EQ(doc->properties->count(), c.stored);
    }
}

TEST_F(PropertyTest, FirstRecordsOfNoLayoutAreRefused)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    document->properties->deleteAllEntries();
    PropertyRecord records[2] = {CharRecord(), PropertyRecord{}};
    records[1].propType = kPropNone;
    uint32_t indexes[2];
    LogCapture capture;
    EXPECT_FALSE(StoreFirstRecords(document.get(), records, 2, indexes));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad propType")));
}

TEST(PropertyRecords, DeleteTabClosesTheGap)
{
    ParaProperties paragraph{};
    paragraph.tabCount = 3;
    paragraph.tabs[0] = 100;
    paragraph.tabs[1] = 200;
    paragraph.tabs[2] = 300;
    DeleteTab(&paragraph, 1);
    EXPECT_EQ(paragraph.tabCount, 2);
    EXPECT_EQ(paragraph.tabs[0], 100u);
    EXPECT_EQ(paragraph.tabs[1], 300u);
    EXPECT_EQ(paragraph.tabs[2], 0u);

    LogCapture capture;
    DeleteTab(&paragraph, 2);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Bad tabIndex")));
    EXPECT_EQ(paragraph.tabCount, 2);
}

TEST(PropertyRecords, StepOffsetFontSizeFollowsTheStandardSizes)
{
    struct Case
    {
        int32_t size;
        int32_t step;
        int32_t result;
    };
    for (const Case c : {Case{36, -1, 24}, Case{30, -1, 24}, Case{25, -1, 24}, Case{24, -1, 22},
                         Case{13, -1, 12}, Case{12, -1, 10}, Case{10, -1, 9}, Case{5, -1, 4},
                         Case{4, -1, 4}, Case{100, -1, 96}, Case{9, 1, 10}, Case{10, 1, 12},
                         Case{13, 1, 14}, Case{23, 1, 24}, Case{24, 1, 36}, Case{37, 1, 38},
                         Case{48, 1, 60}, Case{2000, 1, 2000}, Case{1999, 1, 2000},
                         Case{3, 1, 4}})
        EXPECT_EQ(StepOffsetFontSize(c.size, c.step), c.result) << c.size << " " << c.step;
}

class PropertyFetchTest : public EngineTest
{
protected:
    // "a" link{"url" | "text"} "b" bookmark{"nm" | "sh"} "c\n"; the link's
    // kinks, its address, its text and the bookmark's start kink each have a run.
    void SetUp() override
    {
        EngineTest::SetUp();
        document = DocumentFromMarkup(u"a[link]url|text[/link]b[bookmark]nm|sh[/bookmark]c\n");
        doc = document.get();
        for (const auto &[offset, quarto] : std::vector<std::pair<int32_t, int16_t>>{
                 {1, kink}, {2, address}, {5, kink}, {6, text}, {10, kink}, {11, 48},
                 {12, bookmark}, {13, 48}})
            SetCharRun(doc, kBodyStart + offset, CharRecord(quarto));
    }

    int16_t FetchedQuarto(int32_t offset, DocRange *range = nullptr)
    {
        PropertyRecord record;
        FetchCharProps(doc, kBodyStart + offset, range, &record);
        return record.props.charProps.quarto;
    }

    static constexpr int16_t kink = 20, address = 24, text = 28, bookmark = 32;
    LumaretDocPtr document;
    LumaretDoc *doc = nullptr;
};

TEST_F(PropertyFetchTest, KinksTakeTheFormattingOfTheirText)
{
    struct Case
    {
        int32_t offset;
        int16_t quarto;
    };
    for (const Case c : {Case{0, 48}, Case{1, address}, Case{3, address}, Case{5, text},
                         Case{10, text}, Case{12, bookmark}, Case{15, 48}})
        EXPECT_EQ(FetchedQuarto(c.offset), c.quarto) << c.offset;
    // Asked for its run, a kink answers its own.
    DocRange range;
    EXPECT_EQ(FetchedQuarto(1, &range), kink);
    EXPECT_EQ(range.firstCp, kBodyStart + 1);
    EXPECT_EQ(range.limitCp, kBodyStart + 2);
}

TEST_F(PropertyFetchTest, RunsOfTheWrongTypeAreRepaired)
{
    const uint32_t paragraphIndex = 1;
    doc->charRuns->replaceEntryAtIndex(doc->charRuns->indexOfCp(kBodyStart + 3), &paragraphIndex);
    LogCapture capture;
    EXPECT_EQ(FetchedQuarto(3), 48);  // "Normal"
    EXPECT_EQ(capture.assertions(),
              QStringList(QStringLiteral("charRuns points to not-char properties")));
    EXPECT_EQ(doc->charRuns->valueAt<uint32_t>(doc->charRuns->indexOfCp(kBodyStart + 3)), 2u);

    const uint32_t tableIndex = doc->normalTablePropIndex;
    doc->paraRuns->replaceEntryAtIndex(0, &tableIndex);
    capture.clear();
    PropertyRecord record;
    FetchParaProps(doc, CurrentPane(doc), kBodyStart, nullptr, &record);
    EXPECT_EQ(record.propType, kPropPara);
    EXPECT_EQ(capture.assertions(),
              QStringList(QStringLiteral("paraRuns points to not-ParaProperties")));
    EXPECT_EQ(doc->paraRuns->valueAt<uint32_t>(doc->paraRuns->indexOfCp(kBodyStart)), 1u);
}

TEST_F(PropertyFetchTest, BadFontSizesReadAsTwelvePoints)
{
    SetCharRun(doc, kBodyStart, CharRecord(9000));
    LogCapture capture;
    EXPECT_EQ(FetchedQuarto(0), 48);
    EXPECT_TRUE(capture.hasAssertion(QStringLiteral("Bad font size")));
}

TEST_F(PropertyFetchTest, SelectionPropertiesComeFromItsStart)
{
    SelectState &selection = CurrentPane(doc)->selectState;
    selection.firstCp = kBodyStart + 6;
    selection.limitCp = kBodyStart + 8;
    CharProperties properties;
    FetchCharPropsFromSelection(doc, CurrentPane(doc), &properties);
    EXPECT_EQ(properties.quarto, text);
    selection.limitCp = selection.firstCp;
    selection.charProps.quarto = 99;
    FetchCharPropsFromSelection(doc, CurrentPane(doc), &properties);
    EXPECT_EQ(properties.quarto, 99);
}

TEST_F(PropertyTest, ParagraphsEndAtMarksAndVisibleEndKinks)
{
    // "x" then a list of "a" and "b" then "y", and a table kink before "z".
    LumaretDocPtr document = DocumentWithBody(u"x\nLa\nb\nEy\nTz\n",
                                              {{2, kKnotList, kKinkStart},
                                               {7, kKnotList, kKinkEnd},
                                               {10, kKnotTable, kKinkStart}});
    LumaretDoc *doc = document.get();
    Pane *pane = CurrentPane(doc);
    pane->displayOptions.paneContents = 1;
    struct Case
    {
        int32_t cp;
        int32_t first;
        int32_t limit;
    };
    const int32_t body = kBodyStart;
    for (const Case c : {Case{body, body, body + 2}, Case{body + 3, body + 2, body + 5},
                         Case{body + 5, body + 5, body + 7}, Case{body + 8, body + 7, body + 10},
                         Case{body + 11, body + 11, body + 13}, Case{2, 2, 3}, Case{0, 0, body + 2}}) {
        DocRange range;
        FetchParaProps(doc, pane, c.cp, &range, nullptr);
        EXPECT_EQ(range.firstCp, c.first) << c.cp;
        EXPECT_EQ(range.limitCp, c.limit) << c.cp;
    }
}

TEST_F(PropertyTest, ThePaneCachesTheLastParagraph)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\ncd\n", {});
    LumaretDoc *doc = document.get();
    Pane *pane = CurrentPane(doc);
    FetchParaProps(doc, pane, kBodyStart + 4, nullptr, nullptr);
    EXPECT_EQ(pane->paraCacheStart, kBodyStart + 3);
    EXPECT_EQ(pane->paraCacheLimit, kBodyStart + 6);

    // A cp in the cached range is answered from the cache.
    pane->paraCacheStart = kBodyStart;
    DocRange range;
    FetchParaProps(doc, pane, kBodyStart + 1, &range, nullptr);
    EXPECT_EQ(range.firstCp, kBodyStart);
    EXPECT_EQ(range.limitCp, kBodyStart + 6);

    // Documents without range caches neither read nor fill it.
    doc->noRangeCaches = 1;
    FetchParaProps(doc, pane, kBodyStart + 1, &range, nullptr);
    EXPECT_EQ(range.limitCp, kBodyStart + 3);
    EXPECT_EQ(pane->paraCacheStart, kBodyStart);

    // The main text's panes do not cache a paragraph that opens a chapter.
    doc->noRangeCaches = 0;
    pane->displayOptions.paneContents = 1;
    FetchParaProps(doc, pane, 0, &range, nullptr);
    EXPECT_EQ(range.firstCp, 0);
    EXPECT_EQ(pane->paraCacheStart, kNoCp);
    EXPECT_EQ(pane->paraCacheLimit, kNoCp);
}

TEST_F(PropertyTest, AStrayKinkCharacterBecomesABullet)
{
    LumaretDocPtr document = DocumentWithBody(u"a\1b\n", {});
    LogCapture capture;
    DocRange range;
    FetchParaProps(document.get(), CurrentPane(document.get()), kBodyStart + 2, &range, nullptr);
    EXPECT_EQ(capture.assertions(),
              QStringList(QStringLiteral("Knot character found but not in a knot")));
    EXPECT_EQ(range.firstCp, kBodyStart);
    EXPECT_EQ(DocumentText(document.get())[kBodyStart + 1], u'\u2022');
}

TEST_F(PropertyTest, ChapterPropertiesComeFromTheChapterKink)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {});
    LumaretDoc *doc = document.get();
    DocRange range;
    PropertyRecord record;
    FetchChapterProps(doc, kBodyStart + 2, &range, &record);
    EXPECT_EQ(range.firstCp, 0);
    EXPECT_EQ(range.limitCp, doc->documentLength);
    EXPECT_EQ(record.props.chapterProps.columnCount, 1);

    auto *chapterKink = static_cast<KinkEntry *>(doc->knots->entryAtIndex(0));
    chapterKink->propertyIndex = 1;
    LogCapture capture;
    FetchChapterProps(doc, kBodyStart, nullptr, &record);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Chapter knot => not-chapter props")));
    EXPECT_EQ(record.propType, kPropChapter);
    EXPECT_EQ(record.props.chapterProps.columnCount, 0);
}
