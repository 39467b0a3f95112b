#include "BWArrayCP.h"
#include "EngineTest.h"
#include "ListDocuments.h"
#include "LogCapture.h"
#include "LumxDocuments.h"
#include "TestDocuments.h"
#include "document/document.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "lists/list.h"
#include "lists/listMarker.h"
#include "edit/replaceRangeCore.h"
#include "styles/style.h"
#include "styles/styleApply.h"

#include <string>
#include <vector>

namespace {

using Markers = std::vector<QString>;

ListMarker Number(int32_t format, char16_t prefix = 0, char16_t suffix = u'.')
{
    return {3, format, prefix, suffix};
}

ListMarker Bullet(char16_t mark)
{
    return {1, 0, mark, 0};
}

std::string Shown(const Markers &markers)
{
    std::string text;
    for (const QString &marker : markers)
        text += "[" + marker.toStdString() + "]";
    return text;
}

}  // namespace

using ListMarkerTest = EngineTest;

TEST(ListNumbers, EveryNumberFormat)
{
    struct Case
    {
        int32_t number;
        int32_t format;
        QString expected;
    };
    const QString binaryFive = QString(29, u'0') + QStringLiteral("101");
    for (const Case &c : {Case{1234, 0, "1,234"}, Case{4, 1, "IV"}, Case{1994, 1, "MCMXCIV"},
                          Case{4, 2, "iv"}, Case{28, 3, "AB"}, Case{703, 4, "aaa"},
                          Case{21, 5, "21st"}, Case{3, 6, "Third"}, Case{21, 7, "Twenty-one"},
                          Case{8, 8, QStringLiteral("\u2020\u2020")}, Case{255, 9, "FF"},
                          Case{8, 10, "00000000010"}, Case{5, 11, binaryFive}, Case{1, 12, ""},
                          Case{7, 40, ""}, Case{1, -1, ""}, Case{-3, 0, ""}, Case{0, 1, "0"}}) {
        const QString text = FormattedNumberString(c.number, c.format);
        EXPECT_EQ(text, c.expected) << c.number << " in format " << c.format;
        EXPECT_FALSE(text.isNull());
    }
}

TEST_F(ListMarkerTest, ListMarkersCountAcrossLevels)
{
    ListProperties romanThenLetters = InheritingList(false);
    romanThenLetters.markers[0] = Number(1, u'(', u')');
    romanThenLetters.markers[1] = Number(4, 0, 0);
    ListProperties letterUnderRoman = romanThenLetters;
    letterUnderRoman.showAllLevels = 1;
    ListProperties bullets = InheritingList(false);
    bullets.markers[0] = Bullet(0x2022);
    bullets.markers[1] = Bullet(u'-');
    ListProperties bulletsShown = bullets;
    bulletsShown.showAllLevels = 1;
    ListProperties checkboxes = InheritingList(true);
    checkboxes.markers[1] = {2, 0, 0, 0};
    ListProperties numberUnderBullet = InheritingList(true);
    numberUnderBullet.markers[0] = Bullet(u'*');
    numberUnderBullet.markers[1] = Number(0);

    struct Case
    {
        const char *name;
        std::vector<int32_t> levels;
        ListProperties list;
        Markers expected;
    };
    const Case cases[] = {
        {"inheriting markers number every paragraph", {0, 0, 0}, InheritingList(false), {"1.", "2.", "3."}},
        {"levels count apart", {0, 1, 1, 0, 1}, InheritingList(false), {"1.", "1.", "2.", "2.", "1."}},
        {"all levels shown", {0, 0, 1, 2, 1, 0}, InheritingList(true),
         {"1.", "2.", "2.1.", "2.1.1.", "2.2.", "3."}},
        {"a deeper first paragraph counts its missing parent as 1", {1, 1}, InheritingList(true), {"1.1.", "1.2."}},
        {"paragraphs without a list style are passed over", {0, -1, 0}, InheritingList(false),
         {"1.", "<normal>", "2."}},
        {"prefix, suffix and formats", {0, 1, 1, 0}, romanThenLetters, {"(I)", "a", "b", "(II)"}},
        {"an ancestor without a suffix is closed by a dot", {0, 1, 1, 0, 1}, letterUnderRoman,
         {"(I)", "(I)a", "(I)b", "(II)", "(II)a"}},
        {"bullets of the level", {0, 1, 0}, bullets, {QStringLiteral("\u2022"), "-", QStringLiteral("\u2022")}},
        {"bullets of all levels", {0, 1}, bulletsShown, {QStringLiteral("\u2022"), QStringLiteral("\u2022-")}},
        {"a check box has no marker and shows one level", {0, 1, 0}, checkboxes, {"1.", "<none>", "2."}},
        {"a bullet ancestor stands before numbers", {0, 1, 1}, numberUnderBullet, {"*", "*1.", "*2."}},
    };
    for (const Case &c : cases) {
        const ListDocument list = MakeListDocument(c.levels, c.list);
        EXPECT_EQ(Shown(list.markers(c.list)), Shown(c.expected)) << c.name;
        EXPECT_TRUE(DocumentIsConsistent(list.document.get())) << c.name;
        ListCountPass pass;
        EXPECT_EQ(Shown(list.markers(c.list)), Shown(c.expected)) << c.name << ", counted in one pass";
    }
}

namespace {

// The markers of a list showing all levels, counted for each paragraph by
// walking back to the list's start: a paragraph at the level looked for adds
// one, a shallower one becomes the ancestor looked for next.
Markers CountedWalkingBack(const std::vector<int32_t> &levels)
{
    Markers markers;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < 0) {
            markers.push_back(QStringLiteral("<normal>"));
            continue;
        }
        std::vector<int32_t> counters(static_cast<std::size_t>(levels[i]) + 1, 1);
        int32_t target = levels[i];
        for (std::size_t j = i; j-- > 0;) {
            if (levels[j] == target)
                ++counters[static_cast<std::size_t>(target)];
            else if (levels[j] >= 0 && levels[j] < target)
                target = levels[j];
        }
        QString marker;
        for (const int32_t counter : counters)
            marker += QString::number(counter) + QLatin1Char('.');
        markers.push_back(marker);
    }
    return markers;
}

}  // namespace

TEST_F(ListMarkerTest, MarkersInAnyOrderAreTheCountWalkingBack)
{
    std::vector<int32_t> levels;
    uint32_t seed = 7;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245 + 12345;
        levels.push_back(static_cast<int32_t>((seed >> 16) % 5) - 1);
    }
    const Markers expected = CountedWalkingBack(levels);
    const ListProperties list = InheritingList(true);
    const ListDocument document = MakeListDocument(levels, list);
    LumaretDoc *doc = document.document.get();
    EXPECT_EQ(Shown(document.markers(list)), Shown(expected)) << "in order";
    // Asked again after a flag, then backward and by leaps.
    SetListRecountFlag(doc, document.listFirstCp, true);
    EXPECT_EQ(Shown(document.markers(list)), Shown(expected)) << "in order after a recount flag";
    // Paragraphs without a list style have no marker to ask.
    for (std::size_t i = levels.size(); i-- > 0;) {
        if (levels[i] >= 0) {
            ASSERT_EQ(document.marker(i, list), expected[i]) << "backward at " << i;
        }
    }
    for (const std::size_t i : {3, 2, 500, 17, 599, 0}) {
        if (levels[i] >= 0) {
            EXPECT_EQ(document.marker(i, list), expected[i]) << "by leaps at " << i;
        }
    }
    ListCountPass pass;
    EXPECT_EQ(Shown(document.markers(list)), Shown(expected)) << "in one pass";
}

TEST_F(ListMarkerTest, AListWithAPictureMarkerHasNoMarkers)
{
    ListProperties list = InheritingList(false);
    list.markers[3] = {4, 0, 0, 0};
    const ListDocument document = MakeListDocument({0}, list);
    LogCapture capture;
    EXPECT_TRUE(document.marker(0, list).isNull());
    EXPECT_TRUE(capture.hasAssertion("Pictures not yet implemented"));
}

TEST_F(ListMarkerTest, MarkersFollowEditsOfTheList)
{
    const ListProperties numbered = InheritingList(true);
    ListDocument list = MakeListDocument({0, 0, 1}, numbered);
    LumaretDoc *doc = list.document.get();
    ASSERT_EQ(Shown(list.markers(numbered)), Shown({"1.", "2.", "2.1."}));

    // A new paragraph at the start of the second takes its style.
    DocRange at{doc, list.paragraphCp(1), list.paragraphCp(1)};
    ASSERT_TRUE(ReplaceRangeCore(&at, CurrentPane(at.lumaretDoc), nullptr, u"ne\n", 3, false));
    list.levels = {0, 0, 0, 1};
    EXPECT_EQ(Shown(list.markers(numbered)), Shown({"1.", "2.", "3.", "3.1."}));

    // Deleting the first paragraph renumbers the rest.
    DocRange first{doc, list.paragraphCp(0) + 1, list.paragraphCp(1)};
    ASSERT_TRUE(ReplaceRangeCore(&first, CurrentPane(first.lumaretDoc), nullptr, nullptr, 0, false));
    list.levels = {0, 0, 1};
    EXPECT_EQ(Shown(list.markers(numbered)), Shown({"1.", "2.", "2.1."}));
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

// A document's cache of list levels is made with its first count. An edit in
// a list, a copy, and saving and reading before it need none and make none,
// and the first count after them numbers the whole list.
TEST_F(ListMarkerTest, TheLevelCacheIsMadeWithTheFirstCount)
{
    const ListProperties numbered = InheritingList(true);
    ListDocument list = MakeListDocument({0, 0, 1}, numbered);
    LumaretDoc *doc = list.document.get();
    EXPECT_EQ(doc->listLevelCache.get(), nullptr);

    DocRange at{doc, list.paragraphCp(1), list.paragraphCp(1)};
    ASSERT_TRUE(ReplaceRangeCore(&at, CurrentPane(doc), nullptr, u"ne\n", 3, false));
    list.levels = {0, 0, 0, 1};
    ListDocument copy{CloneDocument(doc), list.listFirstCp, list.levels};
    ASSERT_TRUE(copy.document);
    EnsureLumxKeys();
    QString error;
    const std::optional<QString> saved = ExtractV2Xml(doc, nullptr, &error);
    ASSERT_TRUE(saved) << error.toStdString();
    ListDocument read{NewLumaretDoc(kDocClip), list.listFirstCp, list.levels};
    ASSERT_TRUE(ImportLumx(read.document.get(), *saved, LumxOrigin::kStored, &error)) << error.toStdString();
    for (const ListDocument *each : {&list, &copy, &read})
        EXPECT_EQ(each->document->listLevelCache.get(), nullptr);

    for (const ListDocument *each : {&list, &copy, &read}) {
        EXPECT_EQ(Shown(each->markers(numbered)), Shown({"1.", "2.", "3.", "3.1."}));
        ASSERT_NE(each->document->listLevelCache.get(), nullptr);
        EXPECT_EQ(each->document->listLevelCache->maxCp(), each->document->documentLength);
        EXPECT_TRUE(DocumentIsConsistent(each->document.get()));
    }
    EXPECT_NE(copy.document->listLevelCache.get(), doc->listLevelCache.get());
}

TEST_F(ListMarkerTest, InvalidatingTheCacheRecountsARestyledParagraph)
{
    const ListProperties numbered = InheritingList(true);
    ListDocument list = MakeListDocument({0, 0, 0}, numbered);
    LumaretDoc *doc = list.document.get();
    ASSERT_EQ(Shown(list.markers(numbered)), Shown({"1.", "2.", "3."}));
    EXPECT_FALSE(ListRecountFlag(doc, list.listFirstCp));

    // Restyling alone leaves the counted levels in place; invalidating the
    // paragraph's entry makes the next request count again.
    const int32_t second = list.paragraphCp(1);
    SetParagraphLevel(doc, second, second + 3, 1);
    list.levels = {0, 1, 0};
    InvalListCache({doc, second, second + 1});
    EXPECT_TRUE(ListRecountFlag(doc, list.listFirstCp));
    uint32_t entry = 0;
    doc->listLevelCache->getEntry(&entry, doc->listLevelCache->indexOfCpAfter(second));
    EXPECT_EQ(entry, 0xFFFFFFFFu);
    EXPECT_EQ(Shown(list.markers(numbered)), Shown({"1.", "1.1.", "2."}));
    EXPECT_FALSE(ListRecountFlag(doc, list.listFirstCp));
}

TEST_F(ListMarkerTest, InvalidatingOutsideListsFlagsNoList)
{
    const ListProperties numbered = InheritingList(false);
    ListDocument list = MakeListDocument({0, 0}, numbered);
    LumaretDoc *doc = list.document.get();
    ASSERT_EQ(Shown(list.markers(numbered)), Shown({"1.", "2."}));
    InvalListCache({doc, list.paragraphCp(1) + 3, doc->userLength});
    EXPECT_FALSE(ListRecountFlag(doc, list.listFirstCp));
}

TEST_F(ListMarkerTest, ApplyingAListStyleRecountsTheList)
{
    const ListProperties numbered = InheritingList(true);
    ListDocument list = MakeListDocument({0, 0, 0}, numbered);
    LumaretDoc *doc = list.document.get();
    ASSERT_EQ(Shown(list.markers(numbered)), Shown({"1.", "2.", "3."}));

    // A range that starts inside the second paragraph restyles it whole.
    const int32_t inside = list.paragraphCp(1) + 1;
    ASSERT_TRUE(ApplyParaStyle({doc, inside, inside + 1}, CurrentPane(doc), StyleIndexForStyleId(doc, kFirstListStyleId + 1, true)));
    list.levels = {0, 1, 0};
    EXPECT_EQ(Shown(list.markers(numbered)), Shown({"1.", "1.1.", "2."}));
}
