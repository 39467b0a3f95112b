/*
 * Checks how text styles, default lists and tables, and highlight menu items behave, mostly by
 * running them on note documents and reading the stored properties back. The fixture adds a
 * paragraph, character, table and list style to the shared style document g_prefDoc, then makes a
 * note for the tests to type in. A test opens the note for typing, places the selection in the
 * current pane and applies a style, so the selection decides what changes. Two tests also replace
 * the default list or table index in g_prefDoc, and calls made after that in the same test see the
 * new defaults.
 */
#include "Model/NBHighlightMenu.h"
#include "Model/NBTextStyles.h"

#include "TestStyles.h"
#include "TextNoteFixture.h"
#include "edit/replaceRange.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "tables/table.h"

namespace {

// The application's style document with a style of each kind of its own,
// and a text note being typed in.
class TextStylesTest : public TextNoteTest
{
protected:
    // Each add returns the index of the new style in g_prefDoc, which the tests use as its handle.
    // RebuildStyleList comes after the last add so that the list covers all four, and its ASSERT
    // keeps a test body from running when the rebuild fails.
    void SetUp() override
    {
        TextNoteTest::SetUp();
        // Lengths are stored as multiples of kEmuPerPoint, so this is six points of space before
        // the paragraph.
        heading = int32_t(AddParagraphStyle(g_prefDoc, QStringLiteral("Heading"), [](ParaProperties &p, CharProperties &c) {
            p.spaceBefore = 6 * kEmuPerPoint;
            c.bold = 1;
        }));
        emphasis = int32_t(AddRecordStyle(g_prefDoc, QStringLiteral("Emphasis"), kPropChar,
                                          [](PropertyRecord &r) { r.props.charProps.italic = 1; }));
        // The fourth part of a Kolor is a percentage: the 50 here comes out as "50%" in the
        // style's description.
        grid = int32_t(AddRecordStyle(g_prefDoc, QStringLiteral("Grid"), kPropTable, [](PropertyRecord &r) {
            r.props.tableProps.stripe = 1;
            r.props.tableProps.stripeKolor = Kolor(255, 0, 0, 50);
        }));
        steps = int32_t(AddRecordStyle(g_prefDoc, QStringLiteral("Steps"), kPropList));
        ASSERT_TRUE(RebuildStyleList(g_prefDoc));
        note = makeNote(page);
        note->setLumx(NewTitleLumx(QStringLiteral("Note")).value());
    }

    // The text goes to the end of the note, after its title. Tests find where the body starts with
    // KnotLimitCp(doc, 0), the end of the knot at position 0.
    NBLumaretDocument *typingDocument(const QString &text)
    {
        NBLumaretDocument *document = openForTyping(*note);
        typeAtEnd(*document, text);
        return document;
    }

    // Writes the two positions straight into the pane and leaves the selection's charProps as they
    // were. The limit is exclusive: first and first + 5 select five characters, and equal values
    // make an insertion point.
    static void select(LumaretDoc *document, int32_t first, int32_t limit)
    {
        SelectState &selection = CurrentPane(document)->selectState;
        selection.firstCp = first;
        selection.limitCp = limit;
    }

    // Index 0 is "Normal", so a field that SetUp has not filled yet would stand for that style.
    int32_t heading = 0, emphasis = 0, grid = 0, steps = 0;
    std::shared_ptr<NBTextNote> note;
};

} // namespace

// Each domain lists "Normal" and the styles of its kind; the list of all
// styles has every style, the default styles and the note borders.
TEST_F(TextStylesTest, DomainsListTheirStyles)
{
    // The order counts here: "Normal" comes first, then the style added in SetUp. No border style
    // was added, so that domain has "Normal" alone.
    EXPECT_EQ(StylesForDomain(kStyleDomainParagraph, 0), (std::vector<int32_t>{0, heading}));
    EXPECT_EQ(StylesForDomain(kStyleDomainCharacter, 0), (std::vector<int32_t>{0, emphasis}));
    EXPECT_EQ(StylesForDomain(kStyleDomainTable, 0), (std::vector<int32_t>{0, grid}));
    EXPECT_EQ(StylesForDomain(kStyleDomainList, 0), (std::vector<int32_t>{0, steps}));
    EXPECT_EQ(StylesForDomain(kStyleDomainBorder, 0), (std::vector<int32_t>{0}));

    // Only the last three entries are compared by position, so the styles ahead of them may come
    // in whatever order the list gives.
    const std::vector<int32_t> all = StylesForDomain(kStyleDomainAll, 2);
    const std::vector<int32_t> tail(all.end() - 3, all.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{-1, -2, -3}));
    // Counting catches a duplicate as well as a missing style, since both 0 and 2 fail. The number
    // 5002 lies inside the range of the others but must stay out of the list.
    for (const int32_t style : {heading, emphasis, grid, steps, 5000, 5001, 5004, 5005})
        EXPECT_EQ(std::count(all.begin(), all.end(), style), 1) << style;
    EXPECT_EQ(std::count(all.begin(), all.end(), 5002), 0);

    // A domain and the kind of its styles go both ways.
    for (const int32_t domain : {kStyleDomainList, kStyleDomainParagraph, kStyleDomainTable, kStyleDomainCharacter})
        EXPECT_EQ(StyleDomainForPropType(PropTypeForStyleDomain(domain)), domain);
    // The mapping has a fallback in both directions: a kind with no domain of its own gives the
    // domain of all styles, and an unknown domain number gives the character kind and leaves a
    // message in the log.
    EXPECT_EQ(StyleDomainForPropType(kPropChapter), kStyleDomainAll);
    EXPECT_EQ(PropTypeForStyleDomain(3), kPropChar);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Unknown domain")));
}

// A list started by typing its marker takes the default list with its first
// level of that kind, and a "-" on the second level when that has none.
TEST_F(TextStylesTest, AutomaticListsTakeTheirMarkerKind)
{
    // The expected markers are built from a copy of the stored defaults, so the test holds
    // whatever number format or suffix the preferences start with.
    PropertyRecord defaults = StoredRecordAt(g_prefDoc, g_prefDoc->normalListPropIndex);
    // The three kinds change the first level to different degrees. "#" replaces just the marker
    // type, "-" the type and the prefix, and "1" all four fields, giving a number followed by a
    // full stop.
    const struct {
        char16_t type;
        ListMarker first;
    } rows[] = {
        {u'#', {2, defaults.props.listProps.markers[0].numberFormat, defaults.props.listProps.markers[0].prefix,
                defaults.props.listProps.markers[0].suffix}},
        {u'-', {1, defaults.props.listProps.markers[0].numberFormat, u'-', defaults.props.listProps.markers[0].suffix}},
        {u'1', {3, 0, 0, u'.'}},
    };
    for (const auto &row : rows) {
        PropertyRecord record;
        GetDefaultListProperties(row.type, &record);
        ASSERT_EQ(record.propType, kPropList) << char(row.type);
        const ListMarker &first = record.props.listProps.markers[0];
        EXPECT_EQ(first.markerType, row.first.markerType) << char(row.type);
        EXPECT_EQ(first.numberFormat, row.first.numberFormat) << char(row.type);
        EXPECT_EQ(first.prefix, row.first.prefix) << char(row.type);
        EXPECT_EQ(first.suffix, row.first.suffix) << char(row.type);
        const ListMarker &second = record.props.listProps.markers[1];
        // The second level is replaced only when its marker type is 0. The case where it has a
        // type of its own is checked further down with a level of type 3.
        if (defaults.props.listProps.markers[1].markerType == 0) {
            EXPECT_TRUE(second.markerType == 1 && second.prefix == u'-') << char(row.type);
        }
    }
    // For a character that starts no list, either an untouched record or one that is not a list is
    // accepted.
    PropertyRecord cleared;
    GetDefaultListProperties(u'x', &cleared);
    EXPECT_TRUE(PropertyRecordsEqual(cleared, PropertyRecord()) || cleared.propType != kPropList);

    // A first level that already is a bullet keeps its character; an outline
    // number stays as it is.
    defaults.props.listProps.markers[0] = {1, 0, u'>', 0};
    // This second level has a type, so it must come through unchanged. Changing the local copy
    // does nothing by itself: it takes effect once it is stored and its index becomes the default.
    defaults.props.listProps.markers[1] = {3, 4, u'(', u')'};
    g_prefDoc->normalListPropIndex = IndexForProperties(g_prefDoc, defaults);
    PropertyRecord bullet;
    GetDefaultListProperties(u'*', &bullet);
    EXPECT_EQ(bullet.props.listProps.markers[0].prefix, u'>');
    EXPECT_EQ(bullet.props.listProps.markers[1].markerType, 3);
    // With a first level already of type 3, typing "1" keeps format 2 and the "[" prefix instead
    // of the plain number with a full stop expected in the table above.
    defaults.props.listProps.markers[0] = {3, 2, u'[', u']'};
    g_prefDoc->normalListPropIndex = IndexForProperties(g_prefDoc, defaults);
    PropertyRecord outline;
    GetDefaultListProperties(u'1', &outline);
    EXPECT_EQ(outline.props.listProps.markers[0].numberFormat, 2);
    EXPECT_EQ(outline.props.listProps.markers[0].prefix, u'[');
    // The default is now a number, so there is no bullet character to keep and "*" falls back to
    // U+2022, the round bullet.
    GetDefaultListProperties(u'*', &bullet);
    EXPECT_EQ(bullet.props.listProps.markers[0].prefix, 0x2022);

    // The note's document starts its automatic lists the same way.
    PropertyRecord fromNote;
    // The whole records are compared, so the note must read the same changed default from
    // g_prefDoc and not a list of its own.
    note->instantiateDocument()->getDefaultProps(&fromNote, u'1');
    EXPECT_TRUE(PropertyRecordsEqual(fromNote, outline));
}

// A style is described by what differs from the base of its kind: "Normal"
// always by its font and size, borders inside "border=[...]", each value
// marked for colouring.
TEST_F(TextStylesTest, StylesAreDescribedByTheirDifferences)
{
    const NBStyleDescription normal = StyleDescription(0, kStyleDomainCharacter);
    EXPECT_TRUE(normal.text.contains(QStringLiteral("font=")) && normal.text.contains(QStringLiteral("size=")))
        << normal.text.toStdString();

    const int32_t boxed = int32_t(AddParagraphStyle(g_prefDoc, QStringLiteral("Boxed"), [](ParaProperties &p, CharProperties &) {
        // Resetting the paragraph properties first means that whatever the description shows of
        // them comes from the fields set below.
        p = ParaProperties();
        p.borderInfo.borderKind = 1;
        p.borderInfo.lineWidth = kEmuPerPoint;
        p.borderInfo.lineKolor = kBlackKolor;
        p.borderInfo.innerKolor = kNoKolor;
        p.borderInfo.backgroundKolor = Kolor(255, 0, 0, 100);
        p.leftIndent = 2 * kEmuPerPoint;
    }));
    const NBStyleDescription paragraph = StyleDescription(boxed, kStyleDomainParagraph);
    const QString &text = paragraph.text;
    // The background colour is stored in borderInfo with the border, yet it must be printed
    // outside the brackets. Its 100 percent is left out of the text, so it reads {255,0,0}, while
    // a 50 percent colour reads {255,0,0,50%}.
    const qsizetype open = text.indexOf(QStringLiteral("border=["));
    const qsizetype close = text.indexOf(u']', open);
    const qsizetype back = text.indexOf(QStringLiteral("back color={255,0,0}"));
    ASSERT_GE(open, 0) << text.toStdString();
    EXPECT_TRUE(text.mid(open, close - open).contains(QStringLiteral("width="))) << text.toStdString();
    EXPECT_TRUE(back >= 0 && (back < open || back > close)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("left indent="))) << text.toStdString();
    EXPECT_EQ(text, text.toLower());

    // Every value, and every word without one, is coloured; names are not.
    QString coloured;
    // Each entry is a start and a length within the text. The bar after each piece lets the check
    // below prove that the coloured range ends exactly at the closing brace.
    for (const auto &[start, length] : paragraph.values)
        coloured += text.mid(start, length) + u'|';
    EXPECT_TRUE(coloured.contains(QStringLiteral("{255,0,0}|"))) << coloured.toStdString();
    EXPECT_FALSE(coloured.contains(QStringLiteral("left indent"))) << coloured.toStdString();

    const NBStyleDescription italic = StyleDescription(emphasis, kStyleDomainCharacter);
    // The word has to open the text or follow a comma, so "italic" inside a longer phrase does not
    // count.
    EXPECT_TRUE(italic.text.startsWith(QStringLiteral("italic")) || italic.text.contains(QStringLiteral(", italic")))
        << italic.text.toStdString();
    const NBStyleDescription striped = StyleDescription(grid, kStyleDomainTable);
    EXPECT_TRUE(striped.text.contains(QStringLiteral("stripe color={255,0,0,50%}"))) << striped.text.toStdString();
    // The column settings are left out of the description, which fits a table style leaving the
    // columns of a table alone.
    EXPECT_FALSE(striped.text.contains(QStringLiteral("column"))) << striped.text.toStdString();

    // A style that differs in nothing has no description.
    const int32_t plain = int32_t(AddRecordStyle(g_prefDoc, QStringLiteral("Plain list"), kPropList, [](PropertyRecord &r) {
        // The record is filled with the base that list styles are compared with, so no difference
        // is left to describe.
        SetBaseProperties(kPropList, &r);
    }));
    EXPECT_TRUE(StyleDescription(plain, kStyleDomainList).text.isEmpty());
}

// A new table takes the default table look, a row less when that look has no
// title row; a table style keeps the table's own columns.
TEST_F(TextStylesTest, TablesTakeTheDefaultLook)
{
    for (const bool titleRow : {false, true}) {
        // The look has to be stored and made the default before CreateTable runs, because the new
        // table takes its properties from there. Each pass uses a fresh note, so its table is the
        // only one in the document.
        PropertyRecord look = StoredRecordAt(g_prefDoc, g_prefDoc->normalTablePropIndex);
        look.props.tableProps.titleRow = titleRow;
        look.props.tableProps.stripe = 1;
        g_prefDoc->normalTablePropIndex = IndexForProperties(g_prefDoc, look);

        std::shared_ptr<NBTextNote> tableNote = makeNote(page);
        tableNote->setLumx(NewTitleLumx(QStringLiteral("Table")).value());
        NBLumaretDocument *document = openForTyping(*tableNote);
        LumaretDoc *doc = document->lumaretDoc();
        document->documentWillChange();
        ASSERT_TRUE(CreateTable(*document, 3, 2));
        document->documentDidChange();
        KnotInfo table;
        // After CreateTable the selection lies inside the new table, so the table knot can be
        // found from its first position.
        ASSERT_TRUE(FetchKnot(doc, CurrentPane(doc)->selectState.firstCp, &table, kKnotTable));
        const TableProperties made = StoredRecordAt(doc, table.kink.propertyIndex).props.tableProps;
        EXPECT_EQ(made.stripe, 1);
        EXPECT_EQ(made.columnCount, 2);
        // Three rows are asked for in both passes. With a title row all three are made; without
        // one, 3 - 1 = 2 remain.
        EXPECT_EQ(TableRows(doc, table).size(), titleRow ? 3u : 2u) << titleRow;
    }

    // Applied to the table, a table style keeps its two columns.
    NBLumaretDocument *typing = openForTyping(*note);
    LumaretDoc *doc = typing->lumaretDoc();
    ASSERT_TRUE(CreateTable(*typing, 2, 2));
    // The insertion point is still in the new table, so that table is the one styled. The knot is
    // fetched only afterwards, so that its property index leads to the styled record.
    ApplyStyleToText(*typing, kStyleDomainTable, grid, true);
    KnotInfo table;
    ASSERT_TRUE(FetchKnot(doc, CurrentPane(doc)->selectState.firstCp, &table, kKnotTable));
    const TableProperties styled = StoredRecordAt(doc, table.kink.propertyIndex).props.tableProps;
    EXPECT_EQ(styled.stripeKolor, Kolor(255, 0, 0, 50));
    EXPECT_EQ(styled.columnCount, 2);
    EXPECT_EQ(styled.autoFit, 1);
}

// A character style at an insertion point only sets what is typed next; on
// a selection it formats the text; a list style outside a list does nothing.
TEST_F(TextStylesTest, StylesApplyToTheSelection)
{
    NBLumaretDocument *typing = typingDocument(QStringLiteral("Plain words here"));
    LumaretDoc *doc = typing->lumaretDoc();
    // The typed text starts here: "Plain" takes first to first + 4, the space is at first + 5 and
    // "words" begins at first + 6.
    const int32_t first = KnotLimitCp(doc, 0);
    const auto italicAt = [doc](int32_t cp) {
        PropertyRecord record;
        FetchCharProps(doc, cp, nullptr, &record);
        return record.props.charProps.italic != 0;
    };
    select(doc, first + 3, first + 3);
    ApplyStyleToText(*typing, kStyleDomainCharacter, emphasis, true);
    // The style is kept in the selection's own character properties. The text has not changed, so
    // the character before the insertion point stays upright and there is nothing to undo.
    EXPECT_EQ(CurrentPane(doc)->selectState.charProps.italic, 1);
    EXPECT_FALSE(italicAt(first + 2));
    EXPECT_FALSE(IsUndoPending());

    select(doc, first, first + 5);
    ApplyStyleToText(*typing, kStyleDomainCharacter, emphasis, true);
    EXPECT_TRUE(italicAt(first));
    EXPECT_TRUE(italicAt(first + 4));
    EXPECT_FALSE(italicAt(first + 6));

    // The selection still covers "Plain". Comparing the raw text before and after shows that the
    // list style neither wraps the paragraph in a list nor adds characters to it.
    const QString before = RawTextString(doc, 0, doc->userLength);
    ApplyStyleToText(*typing, kStyleDomainList, steps, true);
    KnotInfo list;
    EXPECT_FALSE(FetchKnot(doc, first, &list, kKnotList));
    EXPECT_EQ(RawTextString(doc, 0, doc->userLength), before);
    // Borders are a domain of styles but cannot be applied to text, so the call ends in a log
    // message.
    ApplyStyleToText(*typing, kStyleDomainBorder, 0, true);
    EXPECT_TRUE(log.records().join(u'\n').contains(QStringLiteral("Unknown style domain")));
}

// The text of a new note starts in "Normal" as the preferences have it, with
// the characters typed at the view's insertion point.
TEST_F(TextStylesTest, ANewNoteTextTypesAsTheInsertionPoint)
{
    // The mask bits are 1 for bold, 2 for italic, 4 for underline and 8 for strike-through, so the
    // two rows cover each one both set and clear. A colour of 0 percent, as in the second row,
    // must come out as kNoKolor.
    const struct {
        NBInsertionPointLook look;
        Kolor colour;
    } rows[] = {
        {{1 | 4, QStringLiteral("Courier"), 14.5, Kolor(255, 0, 0, 100)}, Kolor(255, 0, 0, 100)},
        {{2 | 8, QStringLiteral("Times-Roman"), 9, Kolor(0, 0, 255, 0)}, kNoKolor},
    };
    for (const auto &row : rows) {
        const LumaretDocPtr document = CreateTempLumaretDoc(row.look);
        ASSERT_TRUE(document);
        const int32_t start = KnotLimitCp(document.get(), 0);
        const SelectState &selection = CurrentPane(document.get())->selectState;
        EXPECT_EQ(selection.firstCp, start);
        EXPECT_EQ(selection.limitCp, start);

        PropertyRecord record;
        FetchCharProps(document.get(), start, nullptr, &record);
        const CharProperties &typed = record.props.charProps;
        EXPECT_EQ(typed.bold, (row.look.mask & 1) ? 1 : 0);
        EXPECT_EQ(typed.italic, (row.look.mask & 2) ? 1 : 0);
        EXPECT_EQ(typed.underline, (row.look.mask & 4) ? 1 : 0);
        EXPECT_EQ(typed.strikeThrough, (row.look.mask & 8) ? 1 : 0);
        // Sizes are stored in quarter points, which keeps halves exact: 14.5 becomes 58 and 9
        // becomes 36.
        EXPECT_EQ(typed.quarto, int16_t(row.look.pointSize * 4));
        EXPECT_EQ(FontNamesSnapshot()->value(typed.fontIndex), row.look.fontName);
        EXPECT_EQ(typed.textKolor, row.colour);
        const StyleEntry normal = StyleEntryAt(document.get(), 0);
        // The look must also be the formatting of "Normal" in the new document, not just a
        // property of the first character, so both whole records have to match.
        EXPECT_TRUE(PropertyRecordsEqual(StoredRecordAt(document.get(), normal.secondFormatting), record));
    }
}

// The highlight menu checks the item of the selection's highlight ("no
// highlight" when it has none), only while the text can be changed, and
// numbers its items when the preferences say so.
TEST_F(TextStylesTest, HighlightItemsFollowTheSelection)
{
    NBLumaretDocument *typing = typingDocument(QStringLiteral("Marked words"));
    LumaretDoc *doc = typing->lumaretDoc();
    const int32_t first = KnotLimitCp(doc, 0);
    const Kolor yellow(255, 255, 0, 100);
    const Kolor green(0, 255, 0, 100);
    // An item's tag is its index in this list: green is 0, the reds are 1 to 10 and yellow is 11.
    // Having more than ten entries lets the test reach items that get no digit key.
    std::vector<NBHighlightEntry> highlights{{green, QStringLiteral("Green")}};
    for (int i = 1; i <= 10; ++i)
        highlights.push_back({Kolor(uint8_t(i), 0, 0, 100), QStringLiteral("Red %1").arg(i)});
    highlights.push_back({yellow, QStringLiteral("Yellow")});
    const int32_t yellowTag = int32_t(highlights.size()) - 1;

    select(doc, first, first + 3);
    EXPECT_EQ(SelectionHighlight(doc, CurrentPane(doc)), kNoKolor);
    // Tag -1 is the "no highlight" item and is checked while the selection has none. Tag -2 goes
    // with the colour passed in, here yellow, and becomes checked once the text is marked with it.
    EXPECT_TRUE(HighlightItemState(-1, QString(), typing, true, yellow, highlights, 2).checked);
    EXPECT_FALSE(HighlightItemState(-2, QString(), typing, true, yellow, highlights, 2).checked);

    PropertyRecord marked;
    FetchCharProps(doc, first, nullptr, &marked);
    // Only the background is changed in the properties just read, so applying them to the same
    // three characters keeps the rest of their formatting.
    marked.props.charProps.backgroundKolor = yellow;
    DocRange range{doc, first, first + 3};
    ASSERT_TRUE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), marked));
    EXPECT_EQ(SelectionHighlight(doc, CurrentPane(doc)), yellow);

    // An empty optional means the state has no key at all, which differs from an empty key. With
    // numbering at 2, "no highlight" has "0" and tag 0 has "1", while tag 9 would need "10" and
    // gets an empty key; at 0 even "no highlight" has an empty one. Text that cannot be edited
    // clears the check mark but leaves the key alone.
    const struct {
        int32_t tag;
        bool editable;
        int32_t numbers;
        bool checked;
        std::optional<QString> key;
    } rows[] = {
        {-2, true, 2, true, std::nullopt},
        {-1, true, 2, false, QStringLiteral("0")},
        {-1, true, 0, false, QString()},
        {0, true, 2, false, QStringLiteral("1")},
        {9, true, 2, false, QString()},
        {yellowTag, true, 2, true, QString()},
        {yellowTag, false, 2, false, QString()},
        {-2, false, 2, false, std::nullopt},
    };
    for (const auto &row : rows) {
        const NBHighlightItemState state = HighlightItemState(row.tag, QStringLiteral("Green"), typing, row.editable,
                                                              yellow, highlights, row.numbers);
        EXPECT_EQ(state.enabled, row.editable) << row.tag;
        EXPECT_EQ(state.checked, row.checked) << row.tag << row.editable;
        EXPECT_EQ(state.keyEquivalent, row.key) << row.tag;
    }
    // The "no highlight" item is shown in white, whatever colour is passed in.
    EXPECT_EQ(HighlightItemState(-1, QString(), typing, true, yellow, highlights, 2).colour, kWhiteKolor);
    // A title is returned only when it differs from the one the item already has. Tag 0 is already
    // called "Green", so there is none, while the yellow item has to be renamed.
    EXPECT_FALSE(HighlightItemState(0, QStringLiteral("Green"), typing, true, yellow, highlights, 2).title);
    EXPECT_EQ(HighlightItemState(yellowTag, QStringLiteral("Green"), typing, true, yellow, highlights, 2).title,
              QStringLiteral("Yellow"));
}
