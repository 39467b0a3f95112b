/*
 * Checks that bookmarks, the document's GUID map and the variables naming bookmarks stay in step
 * as text is inserted and deleted. Bookmark and Variable put knots into a small document, and Map
 * reads the GUID map back for comparison. Two kinds of index are in play: a bookmark's index
 * follows its place in the text, a map index follows the map's own order, and the map's value
 * leads from the second to the first. A value of -1 marks a GUID without a bookmark.
 */
#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "EngineTest.h"
#include "TestDocuments.h"
#include "links/bookmark.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "document/textFetch.h"
#include "knots/variable.h"

using namespace std::string_literals;

namespace {

const QString kGuidA = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString kGuidB = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002");
const QString kGuidC = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003");

// The map as GUID -> stored value, in map order.
std::vector<std::pair<QString, int32_t>> Map(const LumaretDoc *document)
{
    std::vector<std::pair<QString, int32_t>> map;
    const BWArrayString *guids = document->bookmarkGuidMap;
    for (uint64_t i = 0; i < guids->count(); ++i)
        map.emplace_back(guids->stringAtIndex(i), guids->valueAt<int32_t>(i));
    return map;
}

// The range is empty, so nothing is replaced. The result is the new bookmark's index in text
// order.
uint32_t Bookmark(LumaretDoc *document, int32_t cp, const QString &guid, const QString &name)
{
    DocRange range{document, cp, cp};
    return ReplaceWithBookmark(&range, CurrentPane(range.lumaretDoc), guid, name);
}

// A variable of a type that names the bookmark at a GUID-map index.
KnotInfo Variable(LumaretDoc *document, int32_t cp, uint32_t type, uint32_t guidIndex)
{
    // The entry holds the GUID's map index, not the bookmark's index, so a renumbering of
    // bookmarks leaves the variable pointing at the same GUID.
    KinkEntry data{};
    data.value = type;
    data.extra = guidIndex;
    DocRange range{document, cp, cp};
    EXPECT_TRUE(InsertKnotCore(&range, CurrentPane(range.lumaretDoc), kKnotVariable, 1, 0, nullptr, 1, &data, false));
    KnotInfo knot{};
    EXPECT_TRUE(FetchKnot(document, range.firstCp, &knot, kKnotVariable));
    return knot;
}

// Body "one two three\n" with bookmarks A before "one", B before "two", C before "three".
LumaretDocPtr ThreeBookmarks()
{
    LumaretDocPtr document = DocumentWithBody(u"one two three\n", {});
    LumaretDoc *doc = document.get();
    // Inserted from the back, so that the offsets 4 and 0 still fit the text. Each new bookmark
    // precedes those already there and so gets index 0.
    EXPECT_EQ(Bookmark(doc, kBodyStart + 8, kGuidC, QStringLiteral("Third")), 0u);
    EXPECT_EQ(Bookmark(doc, kBodyStart + 4, kGuidB, QStringLiteral("Second")), 0u);
    EXPECT_EQ(Bookmark(doc, kBodyStart, kGuidA, QStringLiteral("First")), 0u);
    return document;
}

}  // namespace

using BookmarkTest = EngineTest;

TEST_F(BookmarkTest, BookmarksInsertedEarlierRenumberTheLaterOnes)
{
    LumaretDocPtr document = ThreeBookmarks();
    LumaretDoc *doc = document.get();
    // The map is still in order of insertion, while its values are places in the text: C went in
    // as 0, then B and A each raised it by one.
    EXPECT_EQ(Map(doc), (std::vector<std::pair<QString, int32_t>>{{kGuidC, 2}, {kGuidB, 1}, {kGuidA, 0}}));
    EXPECT_EQ(doc->bookmarkKnots->count(), 3u);
    const struct
    {
        uint32_t index;
        QString guid;
        QString name;
    } expected[] = {{0, kGuidA, QStringLiteral("First")},
                    {1, kGuidB, QStringLiteral("Second")},
                    {2, kGuidC, QStringLiteral("Third")},
                    {3, QStringLiteral(""), QStringLiteral("")}};
    for (const auto &e : expected) {
        EXPECT_EQ(BookmarkGuid(doc, e.index), e.guid) << e.index;
        EXPECT_EQ(BookmarkDisplayString(doc, e.index), e.name) << e.index;
    }
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(BookmarkTest, DeletingTheFirstOfThreeBookmarksRenumbersTheMap)
{
    LumaretDocPtr document = ThreeBookmarks();
    LumaretDoc *doc = document.get();
    // This puts the map in bookmark order. The variables below rely on it: map index 0 is now A
    // and 2 is C, where before it was the reverse.
    IdentifyBookmarks(doc);
    ASSERT_EQ(Map(doc), (std::vector<std::pair<QString, int32_t>>{{kGuidA, 0}, {kGuidB, 1}, {kGuidC, 2}}));
    const KnotInfo toFirst = Variable(doc, doc->userLength - 1, kVarBookRef, 0);
    Variable(doc, doc->userLength - 1, kVarLink, 2);

    // The first bookmark and the word after it.
    KnotInfo first;
    ASSERT_TRUE(FetchKnot(doc, kBodyStart, &first, kKnotBookmark));
    // The 4 units past the knot are "one ".
    DocRange gone{doc, first.firstCp, first.limitCp + 4};
    ASSERT_TRUE(DeleteTextInRange(&gone, CurrentPane(gone.lumaretDoc)));

    // A's entry stays with -1 instead of leaving the map, so the map indexes that variables hold
    // keep their meaning.
    EXPECT_EQ(Map(doc), (std::vector<std::pair<QString, int32_t>>{{kGuidA, -1}, {kGuidB, 0}, {kGuidC, 1}}));
    EXPECT_EQ(doc->bookmarkKnots->count(), 2u);
    EXPECT_EQ(BookmarkGuid(doc, 0), kGuidB);
    // Map index 0 has an entry but no bookmark; 3 is past the last of the three entries. Both give
    // kNoIndex.
    EXPECT_EQ(BookmarkIndexForGuidIndex(doc, 0), kNoIndex);
    EXPECT_EQ(BookmarkIndexForGuidIndex(doc, 3), kNoIndex);
    KnotInfo variable;
    // The variable stood behind the deleted text, so its cp has dropped by that length.
    ASSERT_TRUE(FetchKnot(doc, toFirst.firstCp - int32_t(first.limitCp + 4 - first.firstCp), &variable,
                          kKnotVariable));
    EXPECT_EQ(VariableStringForKnot(variable, nullptr), QStringLiteral("???"));
    ASSERT_TRUE(FetchKnot(doc, variable.limitCp, &variable, kKnotVariable));
    // Its map index is still 2, whose value is now 1, the second bookmark left.
    EXPECT_EQ(VariableStringForKnot(variable, nullptr), QStringLiteral("Third"));
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(BookmarkTest, DeleteBookmarksForgetsAnIndexRangeAndLowersTheRest)
{
    LumaretDocPtr document = DocumentWithBody(u"abcd\n", {});
    LumaretDoc *doc = document.get();
    // Only the tables are filled, with no knots in the text, so this test does not ask for a
    // consistent document.
    for (int32_t i = 0; i < 4; ++i)
        doc->bookmarkKnots->insertEntry(nullptr, uint64_t(i), kBodyStart + i);
    const int32_t values[] = {0, 1, 2, 3, -1, -3};
    for (int32_t value : values)
        doc->bookmarkGuidMap->addEntry(&value, QString::number(value));
    // The range is half open: 1 and 2 go and become -1, and 3 drops by two to 1.
    DeleteBookmarks(doc, 1, 3);
    std::vector<int32_t> after;
    for (const auto &entry : Map(doc))
        after.push_back(entry.second);
    // Entries that wait for a fresh GUID (-2 - index) are left alone.
    EXPECT_EQ(after, (std::vector<int32_t>{0, -1, -1, 1, -1, -3}));
    // The last cp is the end of the table, not a bookmark.
    EXPECT_EQ(TableCps(doc->bookmarkKnots), (std::vector<int32_t>{kBodyStart, kBodyStart + 3, doc->documentLength}));
}

TEST_F(BookmarkTest, BookmarksOfOneGuidShareAMapEntry)
{
    LumaretDocPtr document = DocumentWithBody(u"one two\n", {});
    LumaretDoc *doc = document.get();
    EXPECT_EQ(Bookmark(doc, kBodyStart, kGuidA, QStringLiteral("A")), 0u);
    const int32_t later = doc->userLength - 1;
    EXPECT_EQ(Bookmark(doc, later, kGuidA, QStringLiteral("again")), 1u);
    // The later bookmark takes over the entry, whose value goes from 0 to 1.
    EXPECT_EQ(Map(doc), (std::vector<std::pair<QString, int32_t>>{{kGuidA, 1}}));
    EXPECT_EQ(BookmarkGuidIndexForGuid(doc, kGuidA, kNoIndex), 0u);
    // Asking for a GUID the map lacks appends it, so this lookup changes the map.
    EXPECT_EQ(BookmarkGuidIndexForGuid(doc, kGuidB, kNoIndex), 1u);
    EXPECT_EQ(Map(doc).back(), std::make_pair(kGuidB, -1));
    // Case counts in the match: the lower-case form is a new GUID and gets the next index.
    EXPECT_EQ(BookmarkGuidIndexForGuid(doc, kGuidA.toLower(), 5), 2u);
}

TEST_F(BookmarkTest, ABookmarkReplacesItsRangeWithGuidAndCleanedName)
{
    LumaretDocPtr document = DocumentWithBody(u"abcdef\n", {});
    LumaretDoc *doc = document.get();
    DocRange range{doc, kBodyStart + 1, kBodyStart + 3};
    ASSERT_EQ(ReplaceWithBookmark(&range, CurrentPane(range.lumaretDoc), kGuidB, QStringLiteral("  Two \t words\n")), 0u);
    // The knot takes the place of "bc": three null kinks around the GUID and the name, whose ends
    // are trimmed and inner white space reduced to single spaces.
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)),
              u"a\0"s + kGuidB.toStdU16String() + u"\0Two words\0def\n\n"s);
    EXPECT_EQ(TableCps(doc->bookmarkKnots), (std::vector<int32_t>{kBodyStart + 1, doc->documentLength}));
    EXPECT_EQ(BookmarkDisplayString(doc, 0), QStringLiteral("Two words"));

    DocRange unnamed{doc, kBodyStart, kBodyStart};
    ASSERT_EQ(ReplaceWithBookmark(&unnamed, CurrentPane(unnamed.lumaretDoc), kGuidC, QString()), 0u);
    EXPECT_EQ(BookmarkDisplayString(doc, 0), QStringLiteral(""));
    EXPECT_EQ(BookmarkGuid(doc, 1), kGuidB);
    EXPECT_TRUE(DocumentIsConsistent(doc));

    // A GUID from outside cannot make kinks.
    DocRange broken{doc, kBodyStart, kBodyStart};
    ASSERT_EQ(ReplaceWithBookmark(&broken, CurrentPane(broken.lumaretDoc), QString::fromStdU16String(u"G\0H\1"s), QString()), 0u);
    // Each control unit becomes a space, and the one at the end stays, unlike in a name.
    EXPECT_EQ(BookmarkGuid(doc, 0), QStringLiteral("G H "));
    EXPECT_TRUE(DocumentIsConsistent(doc));
}
