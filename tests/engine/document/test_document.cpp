#include "BWArray.h"
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "CountedObject.h"
#include "LogCapture.h"
#include "host/engineState.h"
#include "properties/PropertyTable.h"
#include "ScopedTimeZone.h"
#include "TestDocuments.h"
#include "bwCalendar.h"
#include "EngineTest.h"
#include "panes/display.h"
#include "document/document.h"
#include "document/textChunks.h"
#include "properties/fontNames.h"
#include "knots/knot.h"
#include "host/lumaret.h"
#include "knots/pictureRecords.h"
#include "properties/property.h"
#include "styles/style.h"

#include <QDateTime>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const std::u16string kNewDocumentText = {0, 1, u'\n', 1, u'\n', 1, u'\n', 1,
                                         u'\n', 1, u'\n', 1, u'\n', 1, u'\n', u'\n'};

PropertyRecord RecordAt(const LumaretDoc *document, uint32_t index)
{
    PropertyRecord record;
    document->properties->getEntry(&record, index);
    return record;
}

std::vector<int32_t> PropertyTypes(const LumaretDoc *document)
{
    std::vector<int32_t> types;
    for (uint64_t i = 0; i < document->properties->count(); ++i) {
        types.push_back(document->properties->recordAt(i).propType);
        EXPECT_EQ(document->properties->recordAt(i).tableIndex, i) << "entry " << i;
    }
    return types;
}

StyleEntry NormalEntry(const LumaretDoc *document)
{
    StyleEntry entry;
    document->styles->getEntry(&entry, 0);
    return entry;
}

// Makes the "Normal" of the preferences document, which notes take, bold.
void GivePreferencesABoldNormal()
{
    PropertyRecord bold = RecordAt(g_prefDoc, NormalEntry(g_prefDoc).secondFormatting);
    bold.props.charProps.bold = 1;
    StyleEntry normal = NormalEntry(g_prefDoc);
    normal.secondFormatting = IndexForProperties(g_prefDoc, bold);
    g_prefDoc->styles->replaceEntryAtIndex(0, &normal);
}

} // namespace

class NewDocumentTest : public StartedEngineTest, public ::testing::WithParamInterface<int32_t>
{};

using DocumentTest = EngineTest;
using StartedDocumentTest = StartedEngineTest;

TEST_P(NewDocumentTest, HoldsTheInitialChapterKnotRunsAndRecords)
{
    const int32_t kind = GetParam();
    EnsureCalendar();
    LogCapture capture;
    const DayIndex dayBefore = DayIndexForDate(QDateTime::currentDateTime());
    LumaretDocPtr document = NewLumaretDoc(kind);
    const DayIndex dayAfter = DayIndexForDate(QDateTime::currentDateTime());
    ASSERT_TRUE(document);
    EXPECT_EQ(capture.assertions(), QStringList());
    const LumaretDoc *doc = document.get();

    EXPECT_EQ(doc->docType, kind);
    EXPECT_EQ(doc->documentLength, 16);
    EXPECT_EQ(doc->userLength, 15);
    EXPECT_EQ(DocumentText(doc), kNewDocumentText);
    EXPECT_EQ(doc->chunks->count(), 1u);
    EXPECT_EQ(doc->lastChunkLength, 4096u);
    EXPECT_EQ(doc->lastChunkFree, 4080u);
    EXPECT_EQ(TableCps(doc->pieces), (std::vector<int32_t>{0, 16}));

    EXPECT_EQ(TableCps(doc->knots), (std::vector<int32_t>{0, 1, 3, 5, 7, 9, 11, 13, 16}));
    for (uint64_t i = 0; i < doc->knots->count(); ++i) {
        KinkEntry kink;
        doc->knots->getEntry(&kink, i);
        const KinkRole role = i == 0 ? kKinkStart : i == 7 ? kKinkEnd : kKinkMiddle;
        EXPECT_EQ(kink.knotType, kKnotChapter);
        EXPECT_EQ(kink.kinkRole, role);
        EXPECT_EQ(kink.propertyIndex, i == 0 ? 0u : kNoIndex);
        EXPECT_EQ(kink.value | kink.extra | kink.half1 | kink.half2, 0u);
    }
    EXPECT_EQ(TableCps(doc->chapterKnots), (std::vector<int32_t>{0, 16}));
    EXPECT_EQ(KnotLimitCp(doc, 0), kBodyStart);  // the body is the insertion point 14

    EXPECT_EQ(TableCps(doc->charRuns), (std::vector<int32_t>{0, 16}));
    EXPECT_EQ(doc->charRuns->valueAt<uint32_t>(0), 2u);
    EXPECT_EQ(TableCps(doc->paraRuns), (std::vector<int32_t>{0, 16}));
    EXPECT_EQ(doc->paraRuns->valueAt<uint32_t>(0), 1u);
    EXPECT_EQ(TableCps(doc->proofScanStates), (std::vector<int32_t>{0, 16}));
    for (const BWArrayCP *empty : std::initializer_list<const BWArrayCP *>{
             doc->bookmarkKnots, doc->listKnots, doc->tableKnots})
        EXPECT_EQ(TableCps(empty), (std::vector<int32_t>{16}));
    // The tables of marks come with the first mark, the cache of list levels with the first count.
    EXPECT_EQ(doc->findLocations.get(), nullptr);
    EXPECT_EQ(doc->spellingLocations.get(), nullptr);
    EXPECT_EQ(doc->listLevelCache.get(), nullptr);

    EXPECT_EQ(PropertyTypes(doc),
              (std::vector<int32_t>{kPropChapter, kPropPara, kPropChar, kPropTable, kPropList}));
    EXPECT_EQ(doc->normalTablePropIndex, 3u);
    EXPECT_EQ(doc->normalListPropIndex, 4u);
    EXPECT_EQ(doc->charCacheIndex, kNoPropertyIndex);
    EXPECT_EQ(doc->paraCacheIndex, kNoPropertyIndex);

    ASSERT_EQ(doc->styles->count(), 1u);
    EXPECT_EQ(doc->styles->stringAtIndex(0), QStringLiteral("Normal"));
    const StyleEntry normal = NormalEntry(doc);
    EXPECT_EQ(normal.styleId, 0u);
    EXPECT_EQ(normal.propType, uint32_t(kPropPara));
    EXPECT_EQ(normal.basedOn, kNoStyle);
    // A note's "Normal" comes from the preferences document, whose next style is itself.
    EXPECT_EQ(normal.nextStyle, kind == kDocNote ? 0u : kNoStyle);
    EXPECT_EQ(normal.firstFormatting, 1u);
    EXPECT_EQ(normal.secondFormatting, 2u);
    EXPECT_EQ(TableValues(doc->styleOrder), (std::vector<uint32_t>{5000, 5001, 5002, 5004, 5005}));

    const DocProperties defaults = DefaultDocProperties();
    EXPECT_EQ(std::memcmp(&doc->docProps, &defaults, sizeof defaults), 0);
    EXPECT_EQ(doc->docProps.defaultTabWidth, 457200);
    EXPECT_EQ(doc->docProps.margins.left, 914400);
    EXPECT_EQ(doc->docProps.barTabKolor, (Kolor{0, 0, 0, 100}));
    EXPECT_EQ(doc->docProps.pictureIndex, kNoIndex);
    EXPECT_EQ(doc->docProps.backgroundKolor, kNoKolor);
    EXPECT_TRUE(doc->printDate == dayBefore || doc->printDate == dayAfter) << doc->printDate;
    EXPECT_LT(doc->printTime, 24u * 3600);
    EXPECT_EQ(doc->tableKnotCache.firstCp, kNoCp);
    EXPECT_EQ(doc->rowKnotCache.limitCp, kNoCp);

    // Every kind starts with one pane and no view; a note's shows its main text.
    ASSERT_EQ(doc->paneCount, 1u);
    EXPECT_EQ(doc->panes[0].hostView, nullptr);
    if (kind == kDocNote) {
        EXPECT_EQ(doc->panes[0].displayOptions.paneContents, 1);
    } else {
        const Pane &pane = doc->panes[0];
        EXPECT_EQ(pane.displayOptions.paneContents, 4);
        EXPECT_EQ(pane.selectState.frameIndex, kTextSelection);
        // A caret, not a block of table cells, until something is selected.
        EXPECT_EQ(pane.selectState.firstColumnIndex, kNoIndex);
        EXPECT_EQ(pane.selectState.limitColumnIndex, kNoIndex);
        EXPECT_EQ(pane.selectState.x, -1.0f);
        EXPECT_EQ(pane.selectState.caretPosition, -1.0f);
        const PropertyRecord normalCharacters = RecordAt(doc, 2);
        EXPECT_EQ(std::memcmp(&pane.selectState.charProps, &normalCharacters.props.charProps,
                              sizeof(CharProperties)),
                  0);
        EXPECT_NE(pane.displayLines.get(), nullptr);
        EXPECT_EQ(pane.zoomValue, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NewDocumentTest,
                         ::testing::Values(kDocClip, kDocMove, kDocPreferences, kDocNote));

// The records a new document starts with were stored without a look-up: each
// is found again at its own index, and none is stored twice.
TEST_P(NewDocumentTest, LookUpsFindTheFirstRecords)
{
    LumaretDocPtr document = NewLumaretDoc(GetParam());
    ASSERT_TRUE(document);
    LumaretDoc *doc = document.get();
    const uint64_t count = doc->properties->count();
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(IndexForProperties(doc, RecordAt(doc, i)), i) << "record " << i;
    EXPECT_EQ(doc->properties->count(), count);
}

TEST_F(DocumentTest, NewDocumentRecordsHaveTheirDefaults)
{
    host.defaultFontName = QStringLiteral("Nimbus Sans");
    host.defaultQuarto = 44;
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    const LumaretDoc *doc = document.get();

    const ChapterProperties chapter = RecordAt(doc, 0).props.chapterProps;
    EXPECT_EQ(chapter.columnCount, 1);
    EXPECT_EQ(chapter.columnSpacing, 457200);
    EXPECT_EQ(chapter.headerOffset, 457200);
    EXPECT_EQ(chapter.footerOffset, 457200);
    EXPECT_EQ(chapter.singleSpaceHeaders, 1);
    EXPECT_EQ(chapter.chapterStart, 0);

    const CharProperties characters = RecordAt(doc, 2).props.charProps;
    EXPECT_EQ(FontNamesSnapshot()->value(characters.fontIndex), QStringLiteral("Nimbus Sans"));
    EXPECT_EQ(characters.quarto, 44);
    EXPECT_EQ(characters.textKolor, kBlackKolor);
    EXPECT_EQ(characters.backgroundKolor, kNoKolor);
    EXPECT_EQ(RecordAt(doc, 1).props.paraProps.borderInfo.lineKolor, kBlackKolor);

    const TableProperties table = RecordAt(doc, 3).props.tableProps;
    EXPECT_EQ(table.titleRow, 1);
    EXPECT_EQ(table.cellLeft, 25400);
    EXPECT_EQ(table.cellRight, 25400);
    EXPECT_EQ(table.cellBefore, 0);
    EXPECT_EQ(table.stripeKolor, kNoKolor);
    EXPECT_EQ(table.border.borderKind, 14);
    EXPECT_EQ(table.border.lineWidth, 6350);
    EXPECT_EQ(table.border.lineKolor, (Kolor{204, 204, 204, 100}));
    EXPECT_EQ(table.border.innerKolor, kNoKolor);
    EXPECT_EQ(table.border.backgroundKolor, (Kolor{255, 255, 255, 100}));

    const ListProperties list = RecordAt(doc, 4).props.listProps;
    EXPECT_EQ(list.indent, 457200);
    EXPECT_EQ(list.markers[0].markerType, 1);
    EXPECT_EQ(list.markers[0].prefix, 0x2022);
    EXPECT_EQ(list.markers[1].markerType, 1);
    EXPECT_EQ(list.markers[1].prefix, u'-');
    EXPECT_EQ(list.markers[2].markerType, 0);
}

namespace {

// The creation stamp of a new document against the C library's local time of
// the same second (retried when the second turned meanwhile).
void ExpectStampOfNow(const char *zone)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        LumaretDocPtr document = NewLumaretDoc(kDocNote);
        if (std::time(nullptr) != before)
            continue;
        std::tm local{};
        localtime_r(&before, &local);
        EXPECT_EQ(document->printDate, (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday)
            << zone;
        EXPECT_EQ(document->printTime, uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)) << zone;
        return;
    }
    ADD_FAILURE() << "the clock kept turning";
}

} // namespace

// Documents made within one second share a conversion to local time; one made
// after the time zone is set again takes the new zone's time.
TEST_F(StartedDocumentTest, ANewDocumentIsStampedWithTheLocalTimeOfItsZone)
{
    ScopedTimeZone clock;
    for (const char *zone : {"UTC0", "XYZ-5", "UTC0", "ABC+9:30"}) {
        clock.set(zone);
        ExpectStampOfNow(zone);
        ExpectStampOfNow(zone);
    }
}

TEST_F(StartedDocumentTest, NoteDocumentsTakeTheirDefaultsFromThePreferencesDocument)
{
    // Give the preferences document a bold "Normal" and another normal list.
    GivePreferencesABoldNormal();
    auto *list = static_cast<PropertyRecord *>(
        g_prefDoc->properties->entryAtIndex(g_prefDoc->normalListPropIndex));
    list->props.listProps.indent = 12345;

    LumaretDocPtr note = NewLumaretDoc(kDocNote);
    LumaretDocPtr clip = NewLumaretDoc(kDocClip);
    EXPECT_EQ(RecordAt(note.get(), 2).props.charProps.bold, 1);
    EXPECT_EQ(RecordAt(note.get(), note->normalListPropIndex).props.listProps.indent, 12345);
    EXPECT_EQ(RecordAt(clip.get(), 2).props.charProps.bold, 0);
    EXPECT_EQ(RecordAt(clip.get(), clip->normalListPropIndex).props.listProps.indent, 457200);
}

TEST_F(StartedDocumentTest, ANoteStartsWithThePaneSetUpFindsInItsText)
{
    // Typing in a new note takes its bold "Normal", not the engine's defaults.
    GivePreferencesABoldNormal();
    LumaretDocPtr note = NewLumaretDoc(kDocNote);
    ASSERT_TRUE(note);
    const Pane made = note->panes[0];
    // Clearing the only pane sets it up again from the text.
    FreeAllPanes(note.get());
    const Pane &found = note->panes[0];

    EXPECT_EQ(made.selectState.firstCp, kBodyStart);
    EXPECT_EQ(made.selectState.charProps.bold, 1);
    EXPECT_EQ(made.selectState.firstCp, found.selectState.firstCp);
    EXPECT_EQ(made.selectState.limitCp, found.selectState.limitCp);
    EXPECT_EQ(std::memcmp(&made.selectState.charProps, &found.selectState.charProps,
                          sizeof(CharProperties)),
              0);
    EXPECT_EQ(made.displayOptions.paneContents, found.displayOptions.paneContents);
    EXPECT_EQ(made.paraCacheStart, found.paraCacheStart);
    EXPECT_EQ(made.lineLeftEdge, found.lineLeftEdge);
    EXPECT_EQ(made.displayLines.get(), found.displayLines.get());
}

TEST_F(DocumentTest, NoteDocumentWithoutTheEngineStartedUsesTheBuiltInList)
{
    LogCapture capture;
    LumaretDocPtr note = NewLumaretDoc(kDocNote);
    ASSERT_TRUE(note);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("FinitLumaret not called")));
    EXPECT_EQ(RecordAt(note.get(), note->normalListPropIndex).props.listProps.markers[0].prefix,
              0x2022);
}

TEST_F(DocumentTest, CloneSharesTheTextAndCopiesEveryTable)
{
    LumaretDocPtr source = DocumentWithBody(u"one\ntwo three\n", {});
    LumaretDoc *doc = source.get();
    // Spread the text over three chunks, out of order, as edits leave it.
    const std::u16string text = DocumentText(doc);
    const std::vector<int32_t> starts = {0, 5, 20};
    std::vector<char16_t *> chunks;
    for (size_t i = starts.size(); i-- > 0;) {
        const int32_t limit = i + 1 < starts.size() ? starts[i + 1] : doc->documentLength;
        char16_t *chunk = AddChunk(doc, uint32_t(limit - starts[i] + 7));
        std::fill(chunk, chunk + 7, u'x');  // removed text stays in its chunk
        std::memcpy(chunk + 7, text.data() + starts[i], size_t(limit - starts[i]) * 2);
        char16_t *piece = chunk + 7;
        if (i == 0)
            doc->pieces->replaceEntryAtIndex(0, &piece);
        else
            doc->pieces->insertEntry(&piece, 1, starts[i]);
    }
    ASSERT_EQ(DocumentText(doc), text);
    doc->saveReceipt = new QString(QStringLiteral("receipt"));
    const uint32_t mark = 3;
    MakeMarkTables(doc);
    doc->findLocations->insertEntry(&mark, 0, 2);
    doc->spellingLocations->insertEntry(&mark, 0, 5);
    SetCharRun(doc, 19, [] {
        PropertyRecord bold;
        SetBaseProperties(kPropChar, &bold);
        bold.props.charProps.bold = 1;
        bold.props.charProps.quarto = 48;
        return bold;
    }());

    LumaretDocPtr clone = CloneDocument(doc);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->chunks->count(), doc->chunks->count());
    EXPECT_EQ(TableCps(clone->pieces), TableCps(doc->pieces));
    EXPECT_EQ(clone->lastChunkFree, 0u);  // the tail of a shared chunk is the source's
    EXPECT_EQ(DocumentText(clone.get()), text);
    EXPECT_EQ(TableCps(clone->charRuns), TableCps(doc->charRuns));
    EXPECT_EQ(TableCps(clone->knots), TableCps(doc->knots));
    EXPECT_EQ(clone->properties->count(), doc->properties->count());
    EXPECT_EQ(clone->styles->stringAtIndex(0), QStringLiteral("Normal"));
    EXPECT_EQ(clone->findLocations.get(), nullptr);  // no find marks
    EXPECT_EQ(TableCps(clone->spellingLocations), (std::vector<int32_t>{5, doc->documentLength}));
    EXPECT_NE(clone->spellingLocations.get(), doc->spellingLocations.get());
    ASSERT_EQ(clone->paneCount, 1u);  // its own, without a view
    EXPECT_NE(clone->panes[0].displayLines.get(), doc->panes[0].displayLines.get());
    ASSERT_NE(clone->saveReceipt, nullptr);
    EXPECT_NE(clone->saveReceipt, doc->saveReceipt);
    EXPECT_EQ(*clone->saveReceipt, QStringLiteral("receipt"));
    EXPECT_NE(clone->properties, doc->properties);

    // Each stands alone: LeakSanitizer and AddressSanitizer watch what follows.
    source.reset();
    EXPECT_EQ(DocumentText(clone.get()), text);
    LumaretDocPtr second = CloneDocument(clone.get());
    clone.reset();
    EXPECT_EQ(DocumentText(second.get()), text);
}

TEST_F(DocumentTest, CloneSharesPicturesButNotTheirCachedData)
{
    LumaretDocPtr source = NewLumaretDoc(kDocClip);
    PictureEntry picture{};
    picture.image = new CountedObject;
    picture.path = new CountedObject;
    picture.name = new CountedObject;
    picture.cachedData[0] = new CountedObject;
    picture.cachedData[1] = new CountedObject;
    picture.source = 2;
    source->pictureInfos->addEntry(&picture);
    EXPECT_EQ(CountedObject::live, 5);

    LumaretDocPtr clone = CloneDocument(source.get());
    PictureEntry copied;
    clone->pictureInfos->getEntry(&copied, 0);
    EXPECT_EQ(copied.image, picture.image);
    EXPECT_EQ(copied.name, picture.name);
    EXPECT_EQ(copied.cachedData[0], nullptr);
    EXPECT_EQ(copied.cachedData[1], nullptr);
    EXPECT_EQ(copied.source, 2u);

    source.reset();
    EXPECT_EQ(CountedObject::live, 3);  // the clone keeps the picture, not the cache
    clone.reset();
    EXPECT_EQ(CountedObject::live, 0);
}

TEST_F(DocumentTest, CloneLeavesTheImportTablesBehind)
{
    LumaretDocPtr source = NewLumaretDoc(kDocMove);
    source->importLocations1 = BWArrayCP::create(4, 10, 16, 0).release();
    LumaretDocPtr clone = CloneDocument(source.get());
    EXPECT_EQ(clone->importLocations1, nullptr);
    EXPECT_NE(source->importLocations1, nullptr);
}

TEST_F(DocumentTest, DestroyingNothingDoesNothing)
{
    DestroyDocument(nullptr);
}

TEST_F(DocumentTest, ScanRangeStartsAfterATextSelection)
{
    LumaretDocPtr document = DocumentWithBody(u"0123456789012345678901234567890\n", {});
    LumaretDoc *doc = document.get();
    SelectState &selection = CurrentPane(doc)->selectState;
    selection.firstCp = 20;
    selection.limitCp = 30;
    struct Case
    {
        bool wholeDocument;
        uint32_t frameIndex;
        int32_t firstCp;
    };
    for (const Case c : {Case{false, kTextSelection, 30}, Case{true, kTextSelection, 0},
                         Case{false, 0, 0}}) {
        selection.frameIndex = c.frameIndex;
        DocRange range;
        GetScanRange(doc, CurrentPane(doc), c.wholeDocument, &range);
        EXPECT_EQ(range.lumaretDoc, doc);
        EXPECT_EQ(range.firstCp, c.firstCp) << c.wholeDocument << " " << c.frameIndex;
        EXPECT_EQ(range.limitCp, doc->userLength);
    }
}

TEST_F(DocumentTest, ClearingForAReaderEmptiesTheRebuiltTables)
{
    LumaretDocPtr document = DocumentFromMarkup(u"[list]b\ncd[/list]");
    LumaretDoc *doc = document.get();
    const uint32_t mark = 1;
    MakeMarkTables(doc);
    doc->findLocations->insertEntry(&mark, 0, 15);
    doc->spellingLocations->insertEntry(&mark, 0, 15);
    doc->listLevelCache->insertEntry(&mark, 0, 15);
    doc->documentLength += 4;  // the reader has grown the text

    ClearArraysForReadCore(doc);
    for (const BWArrayCP *table : std::initializer_list<const BWArrayCP *>{
             doc->bookmarkKnots, doc->findLocations, doc->listKnots, doc->listLevelCache,
             doc->spellingLocations, doc->tableKnots})
        EXPECT_EQ(TableCps(table), (std::vector<int32_t>{doc->documentLength}));
    EXPECT_EQ(TableCps(doc->proofScanStates), (std::vector<int32_t>{0, doc->documentLength}));

    // Tables of marks not made yet stay so.
    LumaretDocPtr unmarked = DocumentFromMarkup(u"ab");
    ClearArraysForReadCore(unmarked.get());
    EXPECT_EQ(unmarked->findLocations.get(), nullptr);
    EXPECT_EQ(unmarked->spellingLocations.get(), nullptr);
    EXPECT_EQ(unmarked->listLevelCache.get(), nullptr);
}

TEST_F(DocumentTest, FirstVisibleCpIsTheBodyUnlessThePaneShowsEverything)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    Pane *pane = CurrentPane(document.get());
    struct Case
    {
        int32_t paneContents;
        uint8_t showEverything;
        int32_t cp;
    };
    for (const Case c : {Case{4, 0, kBodyStart}, Case{1, 0, kBodyStart}, Case{1, 1, 0},
                         Case{3, 0, 0}, Case{6, 0, 0}}) {
        pane->displayOptions.paneContents = c.paneContents;
        pane->displayOptions.showEverything = c.showEverything;
        EXPECT_EQ(FirstVisibleCp(document.get(), CurrentPane(document.get())), c.cp) << c.paneContents;
    }
}

TEST_F(DocumentTest, AMoveDocumentHoldsACopyOfTheRangeInItsBody)
{
    LumaretDocPtr source = DocumentFromMarkup(u"ab\n[list]cd\n[/list]ef\n");
    struct Case
    {
        const char *what;
        bool withSource;
        int32_t first, limit;
    };
    const Case cases[] = {
        {"plain text", true, 0, 2},
        {"a whole list", true, 3, 8},
        {"no source", false, 0, 0},
    };
    for (const Case &c : cases) {
        const DocRange range{source.get(), kBodyStart + c.first, kBodyStart + c.limit};
        DocRange moved;
        const LumaretDocPtr move = NewMoveDoc(c.withSource ? &range : nullptr, &moved);
        ASSERT_TRUE(move) << c.what;
        EXPECT_EQ(moved.lumaretDoc, move.get()) << c.what;
        EXPECT_EQ(move->docType, kDocMove) << c.what;
        EXPECT_TRUE(move->noCopyStyles) << c.what;
        EXPECT_EQ(moved.firstCp, kBodyStart) << c.what;
        EXPECT_EQ(moved.limitCp, move->userLength - 1) << c.what;
        EXPECT_EQ(DocumentText(move.get()).substr(size_t(moved.firstCp), size_t(moved.limitCp - moved.firstCp)),
                  DocumentText(source.get()).substr(size_t(range.firstCp), size_t(range.limitCp - range.firstCp)))
            << c.what;
        EXPECT_EQ(move->listKnots->count(), c.first == 3 ? 1u : 0u) << c.what;
        EXPECT_TRUE(DocumentIsConsistent(move.get())) << c.what;
    }
}
