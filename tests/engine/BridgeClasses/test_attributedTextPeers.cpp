#include "EngineTest.h"
#include "TestDocuments.h"
#include "attributedText.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "lists/list.h"
#include "panes/paneRecords.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "tables/table.h"

#include <QFile>
#include <QTextDocument>

#include <functional>

// HTML that two other programs saved from one document (rich.fodt, made by
// tests/fixtures/html/make-peer-fixtures.sh), imported paragraph by paragraph.
namespace test_attributedTextPeersTests {

using AttributedTextPeersTest = EngineTest;

struct Imported
{
    LumaretDocPtr document;
    std::u16string text;

    // The cp of the text; the test fails when it is missing.
    int32_t At(std::u16string_view what) const
    {
        const size_t found = text.find(what);
        EXPECT_NE(found, std::u16string::npos) << QString::fromStdU16String(std::u16string(what)).toStdString();
        return found == std::u16string::npos ? -1 : int32_t(found);
    }

    CharProperties Chars(std::u16string_view what) const { return CharsAt(document.get(), At(what)); }

    ParaProperties Para(std::u16string_view what) const
    {
        PropertyRecord record;
        FetchParaProps(document.get(), ViewlessPane(document.get()), At(what), nullptr, &record);
        return record.props.paraProps;
    }

    // The list level of the paragraph (0 the first) and its marker.
    std::pair<int32_t, ListMarker> ListLevel(std::u16string_view what) const
    {
        const int32_t level = int32_t(StyleEntryAt(document.get(), Para(what).styleIndex).styleId) - 21;
        KnotInfo list;
        PropertyRecord record;
        if (level < 0 || level > 8 || !FetchList(document.get(), At(what), &list, &record))
            return {-1, {}};
        return {level, record.props.listProps.markers[level]};
    }
};

Imported ImportFixture(const char *name)
{
    QFile file(QStringLiteral(QUILO_FIXTURES_DIR "/html/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QTextDocument html;
    html.setHtml(QString::fromUtf8(file.readAll()));
    Imported imported{DocumentWithBody(u"\n", {}), {}};
    DocRange range{imported.document.get(), kBodyStart, kBodyStart};
    EXPECT_TRUE(ImportAttributedText(&range, html));
    EXPECT_TRUE(DocumentIsConsistent(imported.document.get()));
    imported.text = DocumentText(imported.document.get());
    return imported;
}

// A paragraph end, or a kink (a list or table starts or ends there).
bool BoundsParagraph(char16_t unit)
{
    return unit < 2 || EndsParagraph(unit);
}

// The paragraphs of the source, each whole in a paragraph of its own.
TEST_F(AttributedTextPeersTest, EveryParagraphComesInWhole)
{
    const std::u16string paragraphs[] = {
        u"A heading", u"A quotation", u"Plain bold italic underlined double struck end",
        u"red highlighted large sans x2 caps", u"Centred", u"Right", u"Justified", u"Indented", u"Spaced",
        u"Bullet one", u"Bullet two", u"Between", u"Number one", u"Number two", u"Level one", u"Level two",
        u"Level three", u"Level one again", u"Listed", u"The end"};
    for (const char *fixture : {"rich-libreoffice.html", "rich-pandoc.html"}) {
        SCOPED_TRACE(fixture);
        const Imported imported = ImportFixture(fixture);
        for (const std::u16string &paragraph : paragraphs) {
            const int32_t cp = imported.At(paragraph);
            if (cp < 0)
                continue;
            const std::string shown = QString::fromStdU16String(paragraph).toStdString();
            EXPECT_TRUE(BoundsParagraph(imported.text[size_t(cp) - 1])) << "starts " << shown;
            EXPECT_TRUE(BoundsParagraph(imported.text[size_t(cp) + paragraph.size()])) << "ends " << shown;
        }
        // Tabs stay in the text; pandoc writes them as spaces.
        EXPECT_TRUE(imported.text.find(u"a\tb\tc\td") != std::u16string::npos
                    || imported.text.find(u"a b c d") != std::u16string::npos);
    }
}

TEST_F(AttributedTextPeersTest, FormattingComesInWhereTheProgramWroteIt)
{
    struct Case
    {
        const char *what;
        std::function<bool(const Imported &)> holds;
        bool libreOffice;  // whether the program's HTML carries it
        bool pandoc;
    };
    const Kolor red = KolorFromColorCore(BWColor{1, 0, 0, 1});
    const auto aligned = [](const char16_t *text, int32_t alignment) {
        return [=](const Imported &i) { return i.Para(text).horzAlign == alignment; };
    };
    const auto listed = [](const char16_t *text, int32_t level, int32_t kind, int32_t format) {
        return [=](const Imported &i) {
            const auto [found, marker] = i.ListLevel(text);
            return found == level && marker.markerType == kind && (kind != 3 || marker.numberFormat == format);
        };
    };
    const Case cases[] = {
        {"bold", [](const Imported &i) { return i.Chars(u"bold").bold == 1 && i.Chars(u"Plain").bold == 0; }, true,
         true},
        {"italic", [](const Imported &i) { return i.Chars(u"italic").italic == 1 && i.Chars(u" end").italic == 0; },
         true, true},
        {"underline", [](const Imported &i) { return i.Chars(u"underlined").underline == 1; }, true, false},
        {"colour", [red](const Imported &i) { return i.Chars(u"red ").textKolor == red; }, true, false},
        {"size within half a point",
         [](const Imported &i) { return std::abs(i.Chars(u"large").quarto / 4.0 - 18) <= 0.5; }, true, false},
        {"centred", aligned(u"Centred", 1), true, false},
        {"right", aligned(u"Right", 3), true, false},
        {"justified", aligned(u"Justified", 2), true, false},
        {"left", aligned(u"Between", 0), true, true},
        {"a bullet", listed(u"Bullet two", 0, 1, 0), true, true},
        {"a number", listed(u"Number two", 0, 3, 0), true, true},
        {"an upper-case roman numeral", listed(u"Level one again", 0, 3, 1), true, true},
        {"a lower-case letter one level in", listed(u"Level two", 1, 3, 4), true, true},
        {"a bullet two levels in", listed(u"Level three", 2, 1, 0), true, true},
        {"no list after the list", listed(u"The end", -1, 0, 0), true, true},
    };
    for (const char *fixture : {"rich-libreoffice.html", "rich-pandoc.html"}) {
        SCOPED_TRACE(fixture);
        const bool libreOffice = QByteArray(fixture).contains("libreoffice");
        const Imported imported = ImportFixture(fixture);
        for (const Case &c : cases) {
            if (libreOffice ? c.libreOffice : c.pandoc)
                EXPECT_TRUE(c.holds(imported)) << c.what;
        }
    }
}

TEST_F(AttributedTextPeersTest, TheTableAndTheLinkComeIn)
{
    for (const char *fixture : {"rich-libreoffice.html", "rich-pandoc.html"}) {
        SCOPED_TRACE(fixture);
        const Imported imported = ImportFixture(fixture);
        LumaretDoc *document = imported.document.get();
        KnotInfo table;
        ASSERT_TRUE(FetchKnot(document, imported.At(u"Name"), &table, kKnotTable));
        ASSERT_EQ(TableRowCount(&table, 0, nullptr), 2);
        const std::u16string cells[2][3] = {{u"Name\n", u"Count\n", u"Notes\n"}, {u"Apples\n", u"12\n", u"Green and red\n"}};
        for (int32_t row = 0; row < 2; ++row) {
            KnotInfo rowInfo;
            TableRowCount(&table, row, &rowInfo);
            ASSERT_EQ(RowColumnCount(rowInfo), 3);
            for (int32_t column = 0; column < 3; ++column) {
                DocRange cell;
                IndexAndRangeForCell(nullptr, &rowInfo, kNoCp, column, &cell);
                EXPECT_EQ(imported.text.substr(size_t(cell.firstCp), size_t(cell.limitCp - cell.firstCp)),
                          cells[row][column]);
            }
        }
        KnotInfo link;
        ASSERT_TRUE(FetchKnot(document, imported.At(u"the linked page"), &link, kKnotLink));
        const std::u16string linked = imported.text.substr(size_t(link.firstCp), size_t(link.limitCp - link.firstCp));
        EXPECT_NE(linked.find(u"https://example.com/rich-text"), std::u16string::npos);
        EXPECT_EQ(imported.text.substr(size_t(link.firstCp) - 4, 4), u"See ");
        EXPECT_EQ(imported.text.substr(size_t(link.limitCp), 9), u" for more");
    }
}

} // namespace test_attributedTextPeersTests
