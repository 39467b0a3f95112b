/*
 * Tests the editing commands of LBDocument: typing and deleting, lists and indents, dividers,
 * bookmarks, links and pictures, and commands on table cells. A test builds a small document from
 * markup or from a table builder, places the selection, calls the command through editor() and
 * checks the body text, the knots, the selection and the number of undo steps. At() turns an
 * offset in the body into a document position, and a knot's own characters count in those offsets.
 * Services, hosts, dialogs and settings are global, so tests that swap in a local object put the
 * previous state back before that object goes away.
 */
#include "EditCommandTest.h"

#include "TableDocuments.h"

#include "CountedObject.h"

#include "LogCapture.h"
#include "NotificationCenter.h"
#include "document/textFetch.h"
#include "edit/undoRecord.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "LBPasteboard.h"
#include "knots/knot.h"
#include "layout/formatLine.h"
#include "lists/list.h"
#include "properties/propertyFetch.h"
#include "text/textReplacements.h"
#include "styles/style.h"
#include "styles/styleApply.h"

#include <QCoreApplication>
#include <QFont>
#include <QMimeData>

#include <functional>

// The empty subclasses only sort the tests into named groups; they share the fixture's behaviour
// unchanged.
class LBDocumentTypingTest : public EditCommandTest
{
};
class LBDocumentListCommandTest : public EditCommandTest
{
};
class LBDocumentKnotCommandTest : public EditCommandTest
{
};

namespace {

// Stands in for the link dialogs and keeps what each request would have shown. The unnamed integer
// argument is dropped because no test looks at it.
class RecordingLinkDialogs : public LBLinkDialogs
{
public:
    struct Request
    {
        QString url;
        QString name;
        bool email;
    };
    std::vector<Request> requests;
    void editLink(const QString &url, const QString &name, uint64_t, bool email) override
    {
        requests.push_back({url, name, email});
    }
};

class LinkFollowingHost : public SnapshotUndoHost
{
public:
    // Each entry pairs the address with the openDirectly flag, so a test can check how a link was
    // to be opened without opening anything.
    std::vector<std::pair<QString, bool>> followed;
    void FollowLink(const QString &url, bool openDirectly) override { followed.emplace_back(url, openDirectly); }
};

// A formatted line that shows one kink of the code at the cp.
FormatLineState LineWithKink(int32_t cp, int32_t code)
{
    FormatLineState line;
    // With a count of one, index 0 is the only kink a command can refer to.
    line.knotMarkCount = 1;
    line.knotMarks[0] = {cp, 0, code};
    return line;
}

} // namespace

TEST_F(LBDocumentTypingTest, PastedLineEndsMakeOneParagraphEach)
{
    MakeMarkupDocument(u"\n");
    // The pair "\r\n" counts as one line end, so four lines result and not five. The last "\n" in
    // the result is the paragraph mark the document already had. With the second argument false
    // the step is named as a paste.
    EXPECT_TRUE(editor().insert(QStringLiteral("a\r\nb\rc\nd"), false, false));
    EXPECT_EQ(Body(), u"a\nb\nc\nd\n");
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.undoTitle(), QStringLiteral("Undo Paste"));
}

TEST_F(LBDocumentTypingTest, CheckControlTurnsControlsIntoSpacesAndKeepsTabs)
{
    MakeMarkupDocument(u"\n");
    // The literal is split after each hex escape because a following "b" or "d" is itself a hex
    // digit and would be read as part of the escape.
    editor().insert(QString(QStringLiteral("a\x0C" "b\tc\x0B" "d\x07")), false, true);
    EXPECT_EQ(Body(), u"a b\tc d \n");
    MakeMarkupDocument(u"\n");
    editor().insert(QString(QStringLiteral("a\x0C" "b")), false, false);
    EXPECT_EQ(Body(), u"a\x0C" u"b\n") << "without the check the text goes in as it is";
}

TEST_F(LBDocumentTypingTest, LockedOrEmptyInsertsNothing)
{
    MakeMarkupDocument(u"ab\n");
    // Inserting an empty string reports failure even in an unlocked document, and the lock then
    // refuses both inserting and deleting. None of the three calls may leave an undo step.
    EXPECT_FALSE(editor().insert(QString(), true, false));
    document->setLocked(true);
    EXPECT_FALSE(editor().insert(QStringLiteral("x"), true, false));
    EXPECT_FALSE(editor().deleteForward(true, false, false));
    EXPECT_EQ(Body(), u"ab\n");
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
}

TEST_F(LBDocumentTypingTest, ReturnInTheEmptyLastListItemEndsTheList)
{
    MakeMarkupDocument(u"one\ntwo\n");
    // A list knot has one character in front of its text and one behind it. These 8 characters
    // therefore lie from firstCp + 1 up to limitCp - 1, and limitCp - 2 is the last paragraph
    // mark, just after "two".
    const KnotInfo list = MakeList(0, 8);
    undoHost.manager.clearUndo();
    ASSERT_EQ(list.kinkCount, 2u);
    // Return at the end of "two" makes an empty last item; Return there ends the list.
    Select(list.limitCp - 2, list.limitCp - 2);
    editor().insert(QStringLiteral("\n"), true, false);
    // The first Return moves the caret into the new empty item, and the second Return is typed
    // there.
    const int32_t emptyItem = pane()->selectState.firstCp;
    editor().insert(QStringLiteral("\n"), true, false);
    const KnotInfo after = KnotAt(1, kKnotList);
    EXPECT_EQ(after.limitCp, list.limitCp) << "the list is as it was before the empty item";
    EXPECT_EQ(pane()->selectState.firstCp, after.limitCp) << "the caret stands after the list";
    EXPECT_GT(emptyItem, list.firstCp);
    // The caret needs a paragraph to stand in once it has left the list, so a paragraph mark must
    // follow it.
    EXPECT_EQ(CharacterAtCp(doc(), after.limitCp), u'\n');
}

TEST_F(LBDocumentTypingTest, DeletingForwardByParagraphStopsAtAParagraphStart)
{
    MakeMarkupDocument(u"abc\ndef\n");
    Select(At(1), At(4));  // "bc\n", ending where "def" starts
    // The selection already ends at a paragraph start, so nothing beyond it is taken and "def"
    // survives, joined to "a".
    EXPECT_TRUE(editor().deleteForward(true, true));
    EXPECT_EQ(Body(), u"adef\n");
    Select(At(1), At(1));
    EXPECT_TRUE(editor().deleteForward(true, true));
    EXPECT_EQ(Body(), u"a\n") << "to the paragraph's end, its mark included";
    Select(At(1), At(1));
    // False deletes backward: the "a" between the paragraph's start and the caret goes and the
    // mark stays.
    EXPECT_TRUE(editor().deleteForward(false, true));
    EXPECT_EQ(Body(), u"\n");
}

TEST_F(LBDocumentTypingTest, TabInATitleIsPostedOnceIdleAndChangesNothing)
{
    MakeMarkupDocument(u"Title\n");
    // Makes the document act as a one-line title field, in which Tab is announced to others
    // instead of being typed.
    doc()->lineEditor = 1;
    Select(At(2), At(2));
    int posted = 0;
    void *object = nullptr;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kTabFromTitleNotification, nullptr, [&](const platform::Notification &notification) {
            ++posted;
            object = notification.object;
        });
    editor().insertOrObeyTab(false);
    EXPECT_EQ(posted, 0) << "not while the key is handled";
    // The notification waits in the event queue, so the queue has to run before it can be counted.
    QCoreApplication::processEvents();
    // The observer holds references to the test's local variables and must be removed before they
    // go out of scope.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(object, &window);
    EXPECT_EQ(Body(), u"Title\n");
    EXPECT_EQ(undoHost.manager.inUseCount(), 0u);
}

TEST_F(LBDocumentTypingTest, ChangeCaseCyclesAsOneUndoStep)
{
    MakeMarkupDocument(u"hello world\n");
    Select(At(0), At(11));
    // Upper case, every word capitalised, first word capitalised, lower case: four calls lead back
    // to the starting text.
    const std::u16string expected[] = {u"HELLO WORLD\n", u"Hello World\n", u"Hello world\n", u"hello world\n"};
    for (const std::u16string &text : expected) {
        editor().changeCase();
        EXPECT_EQ(Body(), text);
    }
    // Successive changes of case on the same selection are merged into one undo step, so a single
    // undo is enough.
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"hello world\n");

    // With a single word the two capitalised forms are the same text, so one of them would look
    // like no change.
    MakeMarkupDocument(u"Hello\n");
    Select(At(0), At(5));
    editor().changeCase();
    EXPECT_EQ(Body(), u"hello\n") << "one capitalised word goes straight to lower case";

    MakeMarkupDocument(u"12 + 34\n");
    Select(At(0), At(7));
    editor().changeCase();
    // Text without letters gives a beep and is left as it was.
    EXPECT_EQ(beeps, 1) << "no letters";
    EXPECT_EQ(Body(), u"12 + 34\n");
}

TEST_F(LBDocumentTypingTest, BaselineStepsByAQuarterOfTheFontSize)
{
    struct Case
    {
        double points;
        int64_t direction;
        int32_t defaultStep;
        int32_t shift;
    };
    // The step is a quarter of the font size held between 2 and 72 points: 12 points give 3, or
    // 38100 units, 400 would give 100 and stops at 72, and 4 would give 1 and is raised to 2. A
    // step passed in, as 25400 is, replaces the computed one.
    for (const Case &c : {Case{12, 1, 0, 38100}, Case{12, -1, 0, -38100}, Case{400, 1, 0, 72 * 12700},
                          Case{4, 1, 0, 2 * 12700}, Case{12, -1, 25400, -25400}, Case{12, 0, 0, 0}}) {
        MakeMarkupDocument(u"text\n");
        Select(At(0), At(4));
        QFont font(QStringLiteral("Helvetica"));
        font.setPointSizeF(c.points);
        document->applyCharacterFormat(pane(), QStringLiteral("font"), font);
        // Direction 0 takes the shift away, so a shift is applied first to give it something to
        // remove.
        if (c.direction == 0)
            editor().changeBaseline(1, 0);
        editor().changeBaseline(c.direction, c.defaultStep);
        PropertyRecord record;
        FetchCharProps(doc(), At(1), nullptr, &record);
        EXPECT_EQ(record.props.charProps.subscript, c.shift) << c.points << " pt, direction " << c.direction;
    }
}

TEST_F(LBDocumentTypingTest, BaselineOfMixedFontsBeeps)
{
    MakeMarkupDocument(u"text\n");
    Select(At(0), At(2));
    document->applyCharacterFormat(pane(), QStringLiteral("size"), 30);
    Select(At(0), At(4));
    // Setting up the mixed sizes has already added steps, so the count is compared with this value
    // and not with zero.
    const uint32_t steps = undoHost.manager.inUseCount();
    editor().changeBaseline(1, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(undoHost.manager.inUseCount(), steps);
}

TEST_F(LBDocumentListCommandTest, ListCharacterAndTabStartAList)
{
    struct Case
    {
        char16_t typed;
        int32_t markerType;
        uint16_t prefix;
        uint16_t suffix;
    };
    // A star becomes the bullet character 0x2022 and a hyphen stays a hyphen, both as marker type
    // 1. "#" and "1" give types 2 and 3 without a prefix, and the "1" brings a full stop as
    // suffix.
    for (const Case &c : {Case{u'*', 1, 0x2022, 0}, Case{u'-', 1, u'-', 0}, Case{u'#', 2, 0, 0},
                          Case{u'1', 3, 0, u'.'}}) {
        MakeMarkupDocument(u"\n", true);
        editor().insert(QString(QChar(c.typed)), true, false);
        editor().insertOrObeyTab(false);
        KnotInfo list;
        PropertyRecord record;
        ASSERT_TRUE(FetchList(doc(), At(1), &list, &record)) << char(c.typed);
        // Only the paragraph mark may be left between the list's own characters.
        EXPECT_EQ(RawTextString(doc(), list.firstCp + 1, list.limitCp - 1), QStringLiteral("\n"))
            << "the typed character is gone";
        const ListMarker &marker = record.props.listProps.markers[0];
        EXPECT_EQ(marker.markerType, c.markerType) << char(c.typed);
        EXPECT_EQ(marker.prefix, c.prefix) << char(c.typed);
        EXPECT_EQ(marker.suffix, c.suffix) << char(c.typed);
        // Typing and list are separate steps, so one undo can take the list back and keep the
        // character.
        EXPECT_EQ(undoHost.manager.inUseCount(), 2u) << "typing, then the list";
    }
}

TEST_F(LBDocumentListCommandTest, OtherCharactersOrAPlainDocumentTypeATab)
{
    MakeMarkupDocument(u"\n", true);
    editor().insert(QStringLiteral("x"), true, false);
    editor().insertOrObeyTab(false);
    EXPECT_EQ(Body(), u"x\t\n");
    MakeMarkupDocument(u"\n");
    editor().insert(QStringLiteral("*"), true, false);
    editor().insertOrObeyTab(false);
    EXPECT_EQ(Body(), u"*\t\n") << "without the preference";
    MakeMarkupDocument(u"a\n", true);
    // Puts the caret before the "a", so the star shares its paragraph with other text and Tab is
    // typed as usual.
    Select(At(0), At(0));
    editor().insert(QStringLiteral("*"), true, false);
    editor().insertOrObeyTab(false);
    EXPECT_EQ(Body(), u"*\ta\n") << "only a character alone in its paragraph";
    PropertyRecord record;
    document->getDefaultProps(&record, u'x');
    EXPECT_EQ(record.propType, kPropNone);
    EXPECT_EQ(record.tableIndex, kNoPropertyIndex);
}

TEST_F(LBDocumentListCommandTest, TabAtAListParagraphStartChangesItsLevel)
{
    MakeMarkupDocument(u"one\ntwo\n");
    const KnotInfo list = MakeList(0, 8);
    // One opening character and the four of "one\n" come before it, so the second item starts at
    // firstCp + 5.
    const int32_t second = list.firstCp + 5;
    Select(second, second);
    // The level is read through the paragraph's style index, which differs from level to level.
    // The index is fetched again on each call because Tab changes it.
    auto levelStyle = [&] {
        PropertyRecord paragraph;
        FetchParaProps(doc(), CurrentPane(doc()), second, nullptr, &paragraph);
        return paragraph.props.paraProps.styleIndex;
    };
    const uint16_t before = levelStyle();
    editor().insertOrObeyTab(false);
    EXPECT_NE(levelStyle(), before);
    // True means going back, as with Shift, and must undo the change of level exactly.
    editor().insertOrObeyTab(true);
    EXPECT_EQ(levelStyle(), before);
    Select(second + 1, second + 1);
    editor().insertOrObeyForcedTab(false);
    EXPECT_EQ(CharacterAtCp(doc(), second + 1), u'\t') << "inside the paragraph a tab is typed";
}

TEST_F(LBDocumentListCommandTest, RenumberKeepsThePatternAndGroupsThousands)
{
    MakeMarkupDocument(u"3) a\n7) b\nplain\n9) c\n");
    Select(At(0), At(21));
    // Counting starts from the first number found, 3, and keeps its ")" pattern. The paragraph
    // without a number is skipped and uses none up, so "9) c" becomes 5.
    editor().renumber();
    EXPECT_EQ(Body(), u"3) a\n4) b\nplain\n5) c\n");
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(undoHost.changeReports.back(), kUndoNameRenumber);

    // The first paragraph's full stop and tab are applied to the later ones, replacing the space
    // after "1." and "5". From 1000 on the numbers are written with a comma.
    MakeMarkupDocument(u"999.\tx\n1. y\n5 z\n");
    editor().renumber();  // an insertion point renumbers the whole body
    EXPECT_EQ(Body(), u"999.\tx\n1,000.\ty\n1,001.\tz\n");

    MakeMarkupDocument(u"1000) x\n");
    editor().renumber();
    EXPECT_EQ(Body(), u"1,000) x\n");
}

TEST_F(LBDocumentListCommandTest, ParagraphIndentStepsByTheDefaultTab)
{
    struct Case
    {
        int32_t leftPoints;
        bool increase;
        int32_t expectedPoints;  // -1: beeps
    };
    // The expected values follow from rounding the indent up to a multiple of 36 and then stepping
    // by 36: 50 counts as 72 and goes to 108 or 36, and 380 counts as 396 and goes to 432. From
    // 440 the result would be 504, past the 468 points of text width, so it beeps, as does
    // decreasing from 0.
    for (const Case &c : {Case{50, true, 108}, Case{50, false, 36}, Case{0, true, 36}, Case{0, false, -1},
                          Case{72, false, 36}, Case{440, true, -1}, Case{380, true, 432}}) {
        MakeMarkupDocument(u"text\n");
        // A page 612 pt wide with 72-pt margins leaves 468 pt for the text.
        doc()->docProps.ignoreMargins = 0;
        doc()->paperWidth = 612;
        doc()->docProps.margins.left = doc()->docProps.margins.right = 72 * 12700;
        doc()->docProps.defaultTabWidth = 36 * 12700;
        document->applyParagraphFormat(pane(), QStringLiteral("indent_l"), c.leftPoints * 12700);
        // Clears the counter on each pass, because beeps from an earlier case would otherwise be
        // counted again.
        beeps = 0;
        int posted = 0;
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kIndentsNotification, document.get(), [&](const platform::Notification &) { ++posted; });
        editor().changeParaIndent(c.increase);
        // Removing the observer straight after the command shows that the notification is sent
        // during the call and not later.
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        PropertyRecord paragraph;
        FetchParaProps(doc(), CurrentPane(doc()), At(0), nullptr, &paragraph);
        if (c.expectedPoints < 0) {
            EXPECT_EQ(beeps, 1) << c.leftPoints;
            EXPECT_EQ(posted, 0);
            EXPECT_EQ(paragraph.props.paraProps.leftIndent, c.leftPoints * 12700);
        } else {
            EXPECT_EQ(beeps, 0) << c.leftPoints;
            EXPECT_EQ(posted, 1);
            EXPECT_EQ(paragraph.props.paraProps.leftIndent, c.expectedPoints * 12700) << c.leftPoints;
        }
    }
}

TEST_F(LBDocumentListCommandTest, MovingListEntries)
{
    MakeMarkupDocument(u"a\nb\nc\nafter\n");
    const KnotInfo list = MakeList(0, 6, u'1');
    // Looks the list up again each time, since moving entries changes the text between its ends.
    auto listText = [&] {
        const KnotInfo now = KnotAt(1, kKnotList);
        return RawTextString(doc(), now.firstCp + 1, now.limitCp - 1);
    };
    ASSERT_EQ(listText(), QStringLiteral("a\nb\nc\n"));
    Select(list.firstCp + 1, list.firstCp + 1);
    // The argument chooses the move: 1 is up by one, 3 to the end, 0 to the beginning and 2 down
    // by one. Any change made by 1 would show here, because the entry is already first.
    editor().moveInList(1);
    EXPECT_EQ(listText(), QStringLiteral("a\nb\nc\n")) << "the first entry cannot move up";
    editor().moveInList(3);
    EXPECT_EQ(listText(), QStringLiteral("b\nc\na\n"));
    EXPECT_EQ(RawTextString(doc(), pane()->selectState.firstCp, pane()->selectState.limitCp), QStringLiteral("a\n"))
        << "the moved entry is selected at its new place";
    editor().moveInList(0);
    EXPECT_EQ(listText(), QStringLiteral("a\nb\nc\n"));
    editor().moveInList(2);
    EXPECT_EQ(listText(), QStringLiteral("b\na\nc\n"));
    LogCapture capture;
    // A value outside the four moves raises an assertion and leaves the list alone.
    editor().moveInList(7);
    EXPECT_TRUE(capture.hasAssertion("Unknown option"));
    EXPECT_EQ(listText(), QStringLiteral("b\na\nc\n"));
    editor().selectList();
    // Selecting the list takes in its opening and closing characters, not just the entries.
    EXPECT_EQ(pane()->selectState.firstCp, list.firstCp);
    EXPECT_EQ(pane()->selectState.limitCp, list.limitCp);
}

TEST_F(LBDocumentListCommandTest, NormalFontFollowsOnlyTextInTheOldFontUnlessForced)
{
    for (bool force : {false, true}) {
        MakeMarkupDocument(u"plain other\n");
        Select(At(6), At(11));
        // Only the size of "other" differs from Normal, so its font still matches the old one
        // while its size does not.
        document->applyCharacterFormat(pane(), QStringLiteral("size"), 30);
        PropertyRecord plain;
        PropertyRecord sized;
        FetchCharProps(doc(), At(0), nullptr, &plain);
        FetchCharProps(doc(), At(7), nullptr, &sized);
        QFont font(QStringLiteral("Times-Roman"));
        font.setPointSizeF(20);
        document->setNormalFont(font, force);
        PropertyRecord plainAfter;
        PropertyRecord sizedAfter;
        FetchCharProps(doc(), At(0), nullptr, &plainAfter);
        FetchCharProps(doc(), At(7), nullptr, &sizedAfter);
        // Sizes are stored in quarter points: 20 points are 80, and the 30 points set above are
        // 120.
        EXPECT_EQ(plainAfter.props.charProps.quarto, 80);
        EXPECT_NE(plainAfter.props.charProps.fontIndex, plain.props.charProps.fontIndex);
        EXPECT_EQ(sizedAfter.props.charProps.fontIndex, plainAfter.props.charProps.fontIndex)
            << "the other text was in the old Normal font";
        // The font follows in both passes, but a size set by hand survives unless the change is
        // forced.
        EXPECT_EQ(sizedAfter.props.charProps.quarto, force ? 80 : 120) << force;
    }
}

TEST_F(LBDocumentKnotCommandTest, DividerInTheMiddleOfAParagraphSplitsIt)
{
    MakeMarkupDocument(u"abcd\n");
    Select(At(2), At(2));
    // The two arguments are stored with the knot, the 3 as its value and the true as its extra
    // field.
    editor().insertDivider(3, true);
    // A paragraph mark is added after "ab", so the divider sits at offset 3.
    const KnotInfo divider = KnotAt(3, kKnotDivider);
    ASSERT_EQ(divider.kinkCount, 1u);
    EXPECT_EQ(divider.kink.value, 3u);
    EXPECT_EQ(divider.kink.extra, 1u);
    EXPECT_EQ(RawTextString(doc(), At(0), At(3)), QStringLiteral("ab\n"));
    DocRange paragraph;
    FetchParaProps(doc(), CurrentPane(doc()), divider.firstCp, &paragraph, nullptr);
    EXPECT_EQ(paragraph.firstCp, divider.firstCp) << "the divider has a paragraph of its own";
    EXPECT_EQ(paragraph.limitCp, divider.limitCp);
    EXPECT_EQ(pane()->selectState.firstCp, divider.limitCp);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
}

TEST_F(LBDocumentKnotCommandTest, ADividerReplacingADividerKeepsItsStyle)
{
    MakeMarkupDocument(u"ab\n");
    Select(At(3), At(3));
    editor().insertDivider(0, false);
    const KnotInfo first = KnotAt(3, kKnotDivider);
    ASSERT_EQ(first.kinkCount, 1u);
    DocRange paragraph{doc(), first.firstCp, first.limitCp};
    PropertyRecord heading;
    FetchParaProps(doc(), CurrentPane(doc()), first.firstCp, nullptr, &heading);
    const uint32_t headingStyle = StyleIndexForStyleId(doc(), StyleIdForName(QStringLiteral("note text")), true);
    // Gives the first divider a paragraph style other than its own, so that a style carried over
    // can be told from the default one.
    ASSERT_TRUE(ApplyParaStyle(paragraph, CurrentPane(paragraph.lumaretDoc), headingStyle));
    FetchParaProps(doc(), CurrentPane(doc()), first.firstCp, nullptr, &heading);
    ASSERT_EQ(heading.props.paraProps.styleIndex, headingStyle);
    undoHost.manager.clearUndo();
    // The selection covers exactly the old divider, which makes the next insertion a replacement.
    Select(first.firstCp, first.limitCp);
    editor().insertDivider(5, false);
    const KnotInfo second = KnotAt(3, kKnotDivider);
    ASSERT_EQ(second.kinkCount, 1u);
    EXPECT_EQ(second.kink.value, 5u);
    PropertyRecord style;
    FetchParaProps(doc(), CurrentPane(doc()), second.firstCp, nullptr, &style);
    EXPECT_EQ(style.props.paraProps.styleIndex, headingStyle);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
}

TEST_F(LBDocumentKnotCommandTest, BookmarkGetsAGuidAndTheName)
{
    MakeMarkupDocument(u"Heading\nbody\n");
    Select(At(0), At(7));
    int cancelled = 0;
    // Counts how often the search for knots is cancelled, which creating a bookmark must do
    // exactly once.
    struct Services : TestTextServices
    {
        int *cancelled;
        void cancelKnotFind() override { ++*cancelled; }
    } findServices;
    findServices.cancelled = &cancelled;
    SetLBTextServices(&findServices);
    editor().createBookmark(QStringLiteral("Intro"));
    // The fixture's services go back in at once, since the counting object lives only as long as
    // this test.
    SetLBTextServices(&services);
    const KnotInfo bookmark = KnotAt(0, kKnotBookmark);
    // The three marks open, divide and close the knot. The identifier lies between the first two
    // and the name between the last two.
    ASSERT_EQ(bookmark.kinkCount, 3u);
    const QString guid = RawTextString(doc(), bookmark.kinkCps[0] + 1, bookmark.kinkCps[1]);
    // A GUID written as text has 32 hex digits and 4 hyphens, without braces.
    EXPECT_EQ(guid.size(), 36);
    EXPECT_EQ(RawTextString(doc(), bookmark.kinkCps[1] + 1, bookmark.kinkCps[2]), QStringLiteral("Intro"));
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);

    // Any position in the name identifies the bookmark; here it is the first character. Outer
    // spaces are trimmed and the tab becomes a space, while the identifier must stay the same.
    editor().updateBookmark(QStringLiteral("  New\tname "), bookmark.kinkCps[1] + 1);
    const KnotInfo renamed = KnotAt(0, kKnotBookmark);
    EXPECT_EQ(RawTextString(doc(), renamed.kinkCps[1] + 1, renamed.kinkCps[2]), QStringLiteral("New name"));
    EXPECT_EQ(RawTextString(doc(), renamed.kinkCps[0] + 1, renamed.kinkCps[1]), guid);
    EXPECT_EQ(pane()->selectState.firstCp, renamed.firstCp);
    EXPECT_EQ(pane()->selectState.limitCp, renamed.limitCp);
    EXPECT_EQ(undoHost.manager.inUseCount(), 2u);
}

TEST_F(LBDocumentKnotCommandTest, LinkKinksOpenTheRightDialogCopyAndFollow)
{
    MakeMarkupDocument(u"[link]message://abc|Mail[/link] [link]file:///tmp/x|File[/link]\n");
    const KnotInfo mail = KnotAt(0, kKnotLink);
    // The first link takes up 20 characters: three marks, 13 for the address and 4 for the name. A
    // space follows, so offset 23 lies inside the second link.
    const KnotInfo file = KnotAt(23, kKnotLink);
    ASSERT_EQ(mail.kinkCount, 3u);
    ASSERT_EQ(file.kinkCount, 3u);
    RecordingLinkDialogs dialogs;
    SetLBLinkDialogs(&dialogs);
    // Code 4 stands for a link kink. The line is saved first, and executeSpecial then acts on the
    // kink with the given index in that saved line.
    editor().saveKinkInfo(LineWithKink(mail.firstCp, 4));
    editor().executeSpecial(0);
    editor().saveKinkInfo(LineWithKink(file.firstCp, 4));
    editor().executeSpecial(0);
    SetLBLinkDialogs(nullptr);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].url, QStringLiteral("message://abc"));
    EXPECT_EQ(dialogs.requests[0].name, QStringLiteral("Mail"));
    // The message address is opened as an e-mail link, the file address as an ordinary one.
    EXPECT_TRUE(dialogs.requests[0].email);
    EXPECT_FALSE(dialogs.requests[1].email);
    EXPECT_EQ(pane()->selectState.firstCp, file.firstCp) << "the link is selected";

    QMimeData copied;
    LBPasteboard pasteboard(&copied);
    SetGeneralPasteboard(&pasteboard);
    // Works on the kink saved last, the file link. The address goes out once as a URI list ending
    // in "\r\n" and once followed by a newline and the link's name.
    editor().copyLink(0);
    SetGeneralPasteboard(nullptr);
    EXPECT_EQ(copied.data(QStringLiteral("text/uri-list")), QByteArray("file:///tmp/x\r\n"));
    EXPECT_EQ(copied.data(QStringLiteral("text/x-moz-url")), QByteArray("file:///tmp/x\nFile"));

    LinkFollowingHost host;
    SetLumaretHost(&host);
    // With openFileLinks set the host is told not to open the link directly, and with it cleared
    // it is told to do so.
    for (uint8_t openFileLinks : {1, 0}) {
        g_lumaretConfig.openFileLinks = openFileLinks;
        editor().openLinkFile(0);
    }
    // The local host is about to be destroyed, and the next command needs the fixture's undo host.
    SetLumaretHost(&undoHost);
    ASSERT_EQ(host.followed.size(), 2u);
    EXPECT_EQ(host.followed[0], std::make_pair(QStringLiteral("file:///tmp/x"), false));
    EXPECT_TRUE(host.followed[1].second);

    editor().deactivateLink(0);
    // No marks at that position means the text is no longer part of a link.
    EXPECT_EQ(KnotAt(23, kKnotLink).kinkCount, 0u);
}

TEST_F(LBDocumentKnotCommandTest, KinkActionsByCode)
{
    MakeMarkupDocument(u"a[checkbox]b\n");
    const KnotInfo checkbox = KnotAt(1, kKnotCheckbox);
    ASSERT_EQ(checkbox.kinkCount, 1u);
    editor().saveKinkInfo(LineWithKink(checkbox.firstCp, 1));
    editor().executeSpecial(0);
    // Only the low byte of the value holds the ticked state, so the other bits are masked out.
    EXPECT_EQ(KnotAt(1, kKnotCheckbox).kink.value & 0xFF, 1u);

    // Code 3 selects the single character at the kink's position.
    editor().saveKinkInfo(LineWithKink(At(2), 3));
    editor().executeSpecial(0);
    EXPECT_EQ(pane()->selectState.firstCp, At(2));
    EXPECT_EQ(pane()->selectState.limitCp, At(3));

    LogCapture capture;
    editor().saveKinkInfo(LineWithKink(checkbox.firstCp, 7));
    editor().executeSpecial(0);
    EXPECT_TRUE(capture.hasAssertion("Unknown item type"));
    editor().saveKinkInfo(LineWithKink(checkbox.firstCp, 12));
    editor().executeSpecial(0);
    // Only one kink is saved, so index 3 refers to none.
    editor().executeSpecial(3);
    EXPECT_TRUE(capture.hasAssertion("Bad kink tag"));
}

TEST_F(LBDocumentKnotCommandTest, PictureTable)
{
    MakeMarkupDocument(u"ab\n");
    EXPECT_EQ(document->pictureCount(), 0u);
    EXPECT_EQ(document->pictureForIndex(0), nullptr);
    CountedObject *image = new CountedObject;
    // The index returned counts from 0 and is what insertPictureWithIndex expects. Asking for an
    // index past the end gives null.
    const uint32_t index = document->addPicture(image);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(document->pictureCount(), 1u);
    EXPECT_EQ(document->pictureForIndex(0), image);
    EXPECT_EQ(document->pictureForIndex(1), nullptr);
    EXPECT_EQ(document->pictures(), std::vector<LumaretObject *>{image});
    Select(At(1), At(1));
    editor().insertPictureWithIndex(index);
    EXPECT_EQ(KnotAt(1, kKnotPicture).kinkCount, 1u);
    // The test keeps its own reference until the end because the checks above compare the pointer.
    image->release();
}

// A shorthand is expanded only when it was typed in one go: a command that
// puts the caret elsewhere in between forgets what was typed.
TEST_F(LBDocumentTypingTest, CommandsThatMoveTheCaretForgetTheTypedShorthand)
{
    SetUserTextReplacements({{QStringLiteral("teh"), QStringLiteral("the")}});
    g_lumaretConfig.textSubstitution = 1;
    const std::vector<std::pair<const char *, std::function<void()>>> commands = {
        {"check box", [&] { editor().insertCheckbox(); }},
        {"divider", [&] { editor().insertDivider(0, false); }},
        {"link", [&] { editor().insertLink(QStringLiteral("http://x.org"), QStringLiteral("x")); }},
        {"bookmark", [&] { editor().createBookmark(QStringLiteral("b")); }},
    };
    for (const auto &[name, command] : commands) {
        MakeMarkupDocument(u"\n");
        // The array literal includes its terminating zero, which must not be typed. The string
        // object used further down has none.
        for (const char16_t unit : u"teh")
            if (unit)
                editor().insert(QString(QChar(unit)), true, false);
        command();
        const std::u16string before = Body();
        // A space ends a word and would normally set off the replacement.
        editor().insert(QStringLiteral(" "), true, false);
        EXPECT_EQ(Body().substr(0, 3), u"teh") << name;
        // Exactly one character more means that the space went in and nothing else was changed.
        EXPECT_EQ(Body().size(), before.size() + 1) << name;
    }
    MakeMarkupDocument(u"\n");
    for (const char16_t unit : std::u16string(u"teh "))
        editor().insert(QString(QChar(unit)), true, false);
    EXPECT_EQ(Body(), u"the \n") << "typed in one go it is expanded";
    // Clears the global list of replacements so that later tests type plain text.
    SetUserTextReplacements({});
}

class LBDocumentCellCommandTest : public EditCommandTest
{
public:
    // A table of three rows of two cells; the first column selected as a block.
    void MakeTable(const std::vector<std::vector<std::u16string>> &rows)
    {
        int32_t offset = 0;
        // The table builder reports through offset where the table starts in the body, which
        // depends on the text put before it.
        MakeDocumentFrom(TableBody().text(u"above\n").table(rows, &offset).text(u"below\n").document());
        tableCp = At(offset);
        DocRange table{};
        ASSERT_TRUE(CpIsWithinKnot(doc(), tableCp, kKnotTable, &table, false));
        Select(table.firstCp + 2, table.limitCp - 2);
        // Marks the selection as a block of columns. The limit is exclusive, so 0 to 1 is the
        // first column alone.
        pane()->selectState.units = 1;
        pane()->selectState.firstColumnIndex = 0;
        pane()->selectState.limitColumnIndex = 1;
    }
    int32_t tableCp = 0;
};

TEST_F(LBDocumentCellCommandTest, RenumberingAColumnNumbersEveryRow)
{
    // The first cell has no number to copy a pattern from, so the column gets "1." and a tab, and
    // the "7) " in the second row is replaced.
    MakeTable({{u"x", u"a"}, {u"7) y", u"b"}, {u"z", u"c"}});
    editor().renumber();
    EXPECT_EQ(TableOutline(doc()), "above/{[1.\tx/|a/][2.\ty/|b/][3.\tz/|c/]}below/");
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(pane()->selectState.firstColumnIndex, 0u) << "the column stays selected";
    EXPECT_EQ(pane()->selectState.limitColumnIndex, 1u);
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc()), "above/{[x/|a/][7) y/|b/][z/|c/]}below/");
}

TEST_F(LBDocumentCellCommandTest, RenumberingRunningTextNumbersRowsButNotPlainParagraphs)
{
    for (bool titleRow : {true, false}) {
        int32_t offset = 0;
        MakeDocumentFrom(
            TableBody().text(u"5. one\nplain\n").table({{u"x", u"a"}, {u"y", u"b"}}, &offset).text(u"9. two\n").document());
        const KnotInfo table = KnotAt(offset, kKnotTable);
        // The stored properties are copied, changed and written back, so the table's other
        // settings stay as they are.
        TableProperties properties = StoredRecordAt(doc(), table.kink.propertyIndex).props.tableProps;
        properties.titleRow = titleRow;
        SetTableProperties(doc(), table.firstCp, properties);
        Select(At(0), At(0));
        editor().renumber();
        // Counting starts at 5. With a title row "x" is passed over, so "y" is 6 and the last
        // paragraph 7; without one the rows take 6 and 7 and the paragraph 8. Only the first cell
        // of each row is numbered.
        EXPECT_EQ(TableOutline(doc()), titleRow ? "5. one/plain/{[x/|a/][6. y/|b/]}7. two/"
                                                : "5. one/plain/{[6. x/|a/][7. y/|b/]}8. two/")
            << "a title row keeps its text";
    }
}

TEST_F(LBDocumentCellCommandTest, ChangeCaseOfAColumnIsOneStep)
{
    // The second column must keep its lower case, which shows that the change stops at the
    // selected column although the text range runs across both.
    MakeTable({{u"ab", u"xy"}, {u"cd", u"zw"}});
    editor().changeCase();
    EXPECT_EQ(TableOutline(doc()), "above/{[AB/|xy/][CD/|zw/]}below/");
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc()), "above/{[ab/|xy/][cd/|zw/]}below/");
}

TEST_F(LBDocumentCellCommandTest, TableKeysGoToTheTableCode)
{
    struct OptionServices : TestTextServices
    {
        Qt::KeyboardModifiers keyModifiers() override { return Qt::AltModifier; }
    } optionServices;
    MakeTable({{u"ab", u"xy"}, {u"cd", u"zw"}});
    // The third argument keeps the table's structure: the cells are emptied but the column stays.
    // With false the column itself is removed.
    editor().deleteForward(false, false, true);
    EXPECT_EQ(TableOutline(doc()), "above/{[/|xy/][/|zw/]}below/") << "keeping structure clears the cells";
    MakeTable({{u"ab", u"xy"}, {u"cd", u"zw"}});
    editor().deleteForward(false, false, false);
    EXPECT_EQ(TableOutline(doc()), "above/{[xy/][zw/]}below/") << "the selected column goes";
    undoHost.manager.undo();
    EXPECT_EQ(TableOutline(doc()), "above/{[ab/|xy/][cd/|zw/]}below/");

    Select(tableCp + 2, tableCp + 2);
    editor().insertOrObeyTab(false);
    // The selection is copied because the next Tab overwrites it.
    const SelectState next = pane()->selectState;
    editor().insertOrObeyTab(true);
    const SelectState back = pane()->selectState;
    EXPECT_GT(next.firstCp, tableCp + 2) << "Tab selects the next cell";
    EXPECT_LE(back.firstCp, tableCp + 2) << "Shift-Tab goes back to the first";
    EXPECT_EQ(TableOutline(doc()), "above/{[ab/|xy/][cd/|zw/]}below/") << "moving between cells types nothing";
    // Reports the Option key as held for this one call, which makes Tab type a character inside a
    // cell.
    SetLBTextServices(&optionServices);
    editor().insertOrObeyTab(false);
    SetLBTextServices(&services);
    EXPECT_NE(TableOutline(doc()), "above/{[ab/|xy/][cd/|zw/]}below/") << "Option-Tab types a tab";
}

TEST_F(LBDocumentTypingTest, ReturnInAListOfOneEmptyItemOrWithOptionAtItsStartMakesANormalParagraph)
{
    struct OptionServices : TestTextServices
    {
        Qt::KeyboardModifiers keyModifiers() override { return Qt::AltModifier; }
    } optionServices;
    // Return in the only, empty item: a "Normal" paragraph takes the list's place.
    MakeMarkupDocument(u"after\n");
    // An empty range puts a list with a single empty item in front of "after".
    MakeList(0, 0);
    Select(At(1), At(1));
    undoHost.manager.clearUndo();
    editor().insert(QStringLiteral("\n"), true, false);
    PropertyRecord paragraph;
    FetchParaProps(doc(), CurrentPane(doc()), At(0), nullptr, &paragraph);
    // Style index 0 is the "Normal" style.
    EXPECT_EQ(paragraph.props.paraProps.styleIndex, 0u);
    // The list's own characters are gone as well, leaving an empty paragraph where it stood.
    EXPECT_EQ(Body(), u"\nafter\n");
    EXPECT_FALSE(CpIsWithinKnot(doc(), At(0), kKnotList, nullptr, false));
    EXPECT_EQ(pane()->selectState.firstCp, At(0));
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);

    // Option-Return at the list's start: a "Normal" paragraph above its first item.
    MakeMarkupDocument(u"one\n");
    MakeList(0, 4);
    Select(At(1), At(1));
    undoHost.manager.clearUndo();
    SetLBTextServices(&optionServices);
    editor().insert(QStringLiteral("\n"), true, false);
    SetLBTextServices(&services);
    const KnotInfo list = KnotAt(1, kKnotList);
    // The new paragraph lies inside the list knot, ahead of "one", although it has the Normal
    // style. The caret stays in it.
    EXPECT_EQ(RawTextString(doc(), list.firstCp + 1, list.limitCp - 1), QStringLiteral("\none\n"));
    FetchParaProps(doc(), CurrentPane(doc()), At(1), nullptr, &paragraph);
    EXPECT_EQ(paragraph.props.paraProps.styleIndex, 0u);
    EXPECT_EQ(pane()->selectState.firstCp, At(1));
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
}
