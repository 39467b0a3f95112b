#include "AlertRecorder.h"
#include "BWAlertService.h"
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "ListDocuments.h"
#include "SystemBeep.h"
#include "TestDocuments.h"
#include "panes/display.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "lists/listEdit.h"
#include "lists/listMarker.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QStringList>

#include <string>
#include <vector>

namespace {

// The text with kinks shown as "[" (start or single) and "]" (end), from the body on.
std::u16string Shown(const LumaretDoc *document)
{
    std::u16string text = DocumentText(document).substr(kBodyStart);
    for (char16_t &unit : text) {
        if (unit == kKinkInLine)
            unit = u'[';
        else if (unit == kKinkParaEnd)
            unit = u']';
    }
    return text;
}

class ListEditTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BWAlertService::setSharedService(&alerts);
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        BWAlertService::setSharedService(nullptr);
        EngineTest::TearDown();
    }

    void Select(int32_t first, int32_t limit)
    {
        SelectState &selection = CurrentPane(doc())->selectState;
        selection.firstCp = kBodyStart + first;
        selection.limitCp = kBodyStart + limit;
    }
    LumaretDoc *doc() const { return document.get(); }

    // The level of each paragraph from the body's offset on: 0-8, -1 without a list style.
    std::vector<int> Levels(std::vector<int32_t> offsets) const
    {
        std::vector<int> levels;
        for (const int32_t offset : offsets) {
            PropertyRecord paragraph;
            FetchParaProps(doc(), CurrentPane(doc()), kBodyStart + offset, nullptr, &paragraph);
            const uint32_t id = StyleEntryAt(doc(), paragraph.props.paraProps.styleIndex).styleId;
            levels.push_back(id >= kFirstListStyleId && id <= kLastListStyleId ? int(id - kFirstListStyleId) : -1);
        }
        return levels;
    }

    LumaretDocPtr document;
    AlertRecorder alerts;
    int beeps = 0;
};

}  // namespace

TEST_F(ListEditTest, SelectedParagraphsBecomeAList)
{
    struct Case
    {
        int32_t first, limit;
        std::u16string expected;
    };
    for (const Case &c : {Case{1, 5, u"[one\ntwo\n]three\n\n"}, Case{4, 6, u"one\n[two\n]three\n\n"},
                          Case{9, 10, u"one\ntwo\n[three\n]\n\n"}}) {
        document = DocumentWithBody(u"one\ntwo\nthree\n", {});
        Select(c.first, c.limit);
        ASSERT_TRUE(InsertList(doc(), CurrentPane(doc()), nullptr, true, true, true));
        EXPECT_EQ(Shown(doc()), c.expected);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
        const int32_t listFirst = kBodyStart + int32_t(c.expected.find(u'['));
        EXPECT_EQ(TableCps(doc()->listKnots).front(), listFirst);
        KnotInfo list;
        PropertyRecord record;
        ASSERT_TRUE(FetchList(doc(), listFirst + 1, &list, &record));
        EXPECT_EQ(record.props.listProps.markers[0].prefix, 0x2022);  // the normal list
        // Selecting the list's contents selects the whole list.
        const SelectState &selection = CurrentPane(doc())->selectState;
        EXPECT_EQ(selection.firstCp, list.firstCp);
        EXPECT_EQ(selection.limitCp, list.limitCp);
        EXPECT_EQ(Levels({list.firstCp + 1 - kBodyStart}), std::vector<int>{0});
        EXPECT_EQ(ListEntryMarker(doc(), CurrentPane(doc()), doc()->listLevelCache, list.firstCp, list.firstCp, 0,
                                  record.props.listProps),
                  QStringLiteral("\u2022"));
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(ListEditTest, AnInsertionPointGetsAnEmptyList)
{
    document = DocumentWithBody(u"one\ntwo\n", {});
    Select(4, 4);
    ASSERT_TRUE(InsertList(doc(), CurrentPane(doc()), nullptr, true, true, true));
    EXPECT_EQ(Shown(doc()), u"one\n[\n]two\n\n");
    EXPECT_TRUE(DocumentIsConsistent(doc()));
    EXPECT_EQ(CurrentPane(doc())->selectState.firstCp, kBodyStart + 5);
    EXPECT_EQ(Levels({5, 7}), (std::vector<int>{0, -1}));
}

TEST_F(ListEditTest, RefusedPlacesLeaveTheTextAlone)
{
    struct Case
    {
        std::u16string body;
        std::vector<TestKink> kinks;
        int32_t first, limit;
        bool alert;
        const char *shown;  // message|more
    };
    const char *divider = "I can't insert a list there.|The selection contains a divider. I can't convert it to a list.";
    const char *inside = "I can't insert a list there.|The selection lies within a link, list, TOC entry, or "
                         "something similar. I can't put a list there.";
    for (const Case &c : {Case{u"a\n\1\nb\n", {{2, kKnotDivider, kKinkSingle}}, 0, 5, true, divider},
                          Case{u"a\n\1\nb\n", {{2, kKnotDivider, kKinkSingle}}, 0, 5, false, nullptr},
                          Case{u"[toc\n]x\n", {{0, kKnotToc, kKinkStart}, {5, kKnotToc, kKinkEnd}}, 2, 2, true,
                               inside}}) {
        document = DocumentWithBody(c.body, c.kinks);
        const std::u16string before = Shown(doc());
        alerts.alerts.clear();
        Select(c.first, c.limit);
        EXPECT_FALSE(InsertList(doc(), CurrentPane(doc()), nullptr, true, true, c.alert));
        EXPECT_EQ(Shown(doc()), before);
        EXPECT_EQ(alerts.alerts, c.shown ? QStringList{QString::fromUtf8(c.shown)} : QStringList());
    }

    document = DocumentWithBody(u"line\n", {});
    doc()->lineEditor = 1;
    Select(0, 2);
    EXPECT_FALSE(InsertList(doc(), CurrentPane(doc()), nullptr, true, true, true));
}

TEST_F(ListEditTest, InsideAListTheListTakesNewProperties)
{
    ListProperties numbered{};
    ListDocument list = MakeListDocument({-1, -1}, numbered);
    document = std::move(list.document);
    Select(1, 2);
    PropertyRecord record;
    SetBaseProperties(kPropList, &record);
    record.props.listProps.showAllLevels = 1;
    record.props.listProps.markers[0] = {3, 1, 0, u')'};
    ASSERT_TRUE(InsertList(doc(), CurrentPane(doc()), &record, true, false, true));
    PropertyRecord stored;
    KnotInfo knot;
    ASSERT_TRUE(FetchList(doc(), kBodyStart + 1, &knot, &stored));
    EXPECT_EQ(stored.props.listProps.markers[0].numberFormat, 1);
    EXPECT_EQ(stored.props.listProps.showAllLevels, 1);
    EXPECT_EQ(Levels({1, 4}), (std::vector<int>{0, -1}));  // the selected paragraph joins at level 0
    EXPECT_EQ(Shown(doc()), u"[p0\np1\n]after\n\n");
}

TEST_F(ListEditTest, DeletingAListKeepsItsParagraphsAsNormal)
{
    ListDocument list = MakeListDocument({0, 1}, ListProperties{});
    document = std::move(list.document);
    Select(4, 4);
    ASSERT_TRUE(DeleteList(doc(), CurrentPane(doc())));
    EXPECT_EQ(Shown(doc()), u"p0\np1\nafter\n\n");
    EXPECT_EQ(Levels({0, 3}), (std::vector<int>{-1, -1}));
    EXPECT_TRUE(TableCps(doc()->listKnots).size() == 1);  // only the end entry
    EXPECT_TRUE(DocumentIsConsistent(doc()));
}

TEST_F(ListEditTest, IndentingMovesLevels)
{
    struct Case
    {
        const char *name;
        std::vector<int32_t> levels;
        int32_t first, limit;  // body offsets of the selection
        bool deeper;
        std::vector<int> expected;
    };
    // Paragraph i of the list starts at body offset 1 + 3i.
    for (const Case &c : {
             Case{"deeper takes the deeper paragraphs after it along", {0, 0, 1, 2, 0}, 4, 5, true, {0, 1, 2, 3, 0}},
             Case{"shallower too", {0, 1, 2, 1, 0}, 4, 5, false, {0, 0, 1, 1, 0}},
             Case{"list 1 becomes Normal", {0, 0}, 1, 2, false, {-1, 0}},
             Case{"list 9 stays", {8, 8}, 1, 2, true, {8, 8}},
             Case{"a selection of several paragraphs", {0, 0, 0}, 4, 8, true, {0, 1, 1}},
             Case{"Normal paragraphs join at level 0", {-1, 0}, 1, 2, true, {0, 0}},
         }) {
        ListDocument list = MakeListDocument(c.levels, ListProperties{});
        document = std::move(list.document);
        Select(c.first, c.limit);
        ChangeListIndent(doc(), CurrentPane(doc()), c.deeper);
        std::vector<int32_t> offsets;
        for (size_t i = 0; i < c.levels.size(); ++i)
            offsets.push_back(1 + 3 * int32_t(i));
        EXPECT_EQ(Levels(offsets), c.expected) << c.name;
        EXPECT_TRUE(DocumentIsConsistent(doc())) << c.name;
    }
}

TEST_F(ListEditTest, IndentingTheWholeListOrOutsideLists)
{
    // Shallower over a list without levels removes it.
    ListDocument list = MakeListDocument({-1, -1}, ListProperties{});
    document = std::move(list.document);
    Select(1, 6);
    ChangeListIndent(doc(), CurrentPane(doc()), false);
    EXPECT_EQ(Shown(doc()), u"p0\np1\nafter\n\n");

    // Deeper outside a list makes one; shallower does nothing.
    document = DocumentWithBody(u"one\ntwo\n", {});
    Select(0, 1);
    ChangeListIndent(doc(), CurrentPane(doc()), false);
    EXPECT_EQ(Shown(doc()), u"one\ntwo\n\n");
    ChangeListIndent(doc(), CurrentPane(doc()), true);
    EXPECT_EQ(Shown(doc()), u"[one\n]two\n\n");
    EXPECT_EQ(Levels({1}), std::vector<int>{0});

    // A table-column selection only beeps.
    CurrentPane(doc())->selectState.units = 1;
    CurrentPane(doc())->selectState.firstColumnIndex = 0;
    ChangeListIndent(doc(), CurrentPane(doc()), true);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Shown(doc()), u"[one\n]two\n\n");
}
