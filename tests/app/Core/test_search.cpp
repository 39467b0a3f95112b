/*
 * Tests how a search looks into single notes and what it records about a match. Most tests build a
 * note on a notebook's first page and pass it to _CompareNoteCore, which answers a string search
 * through its return value and an NBFoundNote. Tag and bookmark searches answer differently: the
 * call returns false and the finds are appended to the state's results. The last tests check the
 * step from a found note to a page record, and the scaling of result images.
 */
#include "Core/search.h"

#include "BWImage.h"
#include "BWPreferences.h"
#include "Model/NBPDFNote.h"
#include "SearchFixture.h"
#include "TestPdf.h"
#include "knots/knot.h"

#include <QImage>
#include <QUuid>

namespace {

// Compares the note as a search for the string does, with the engine's find
// set up as a search sets it.
struct Comparison {
    bool matched = false;
    NBFoundNote found;
    NBSearchState state;
};

// The two options are given twice, to the state and to the engine's find through SetFindOptions,
// and both must say the same for the comparison to be the one asked for. The engine's strings and
// options are set outside the returned value, so each call sets them anew before comparing. The
// state is new each time too, so throttle and results belong to this one note.
Comparison Compare(NBNote &note, const QString &string, bool wholeWords = true, bool ignoreCase = true)
{
    Comparison comparison;
    NBSearchState &state = comparison.state;
    state.string = string;
    state.secondString = SecondSearchString(string);
    state.wholeWords = wholeWords;
    state.ignoreCase = ignoreCase;
    SetFindOptions((wholeWords ? kFindWholeWords : 0) | (ignoreCase ? kFindIgnoreCase : 0));
    SetFindStrings(string, QString());
    comparison.found.noteGuid = note.guid();
    comparison.matched = _CompareNoteCore(state, note, comparison.found);
    return comparison;
}

std::shared_ptr<BWImage> ImageOfSize(double width, double height)
{
    // The pixel counts drop any fraction, while the image's own size is passed separately as
    // given. A new QImage has undefined pixels until it is filled.
    QImage pixels(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::red);
    return std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF(width, height)));
}

} // namespace

// Adds nothing to SearchTest; it gives these tests a suite name of their own.
class SearchMatchingTest : public SearchTest
{
};

// Whole words: an apostrophe joins a word, brackets and the text's end part
// words; quotes typed straight find typographic ones; the shown text starts
// at the word before the match.
TEST_F(SearchMatchingTest, TextZidirMatchWholeWordsThroughTheEngine)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Words"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = firstPage(*notebook);
    ASSERT_TRUE(page);
    struct Case {
        const char *name;
        QString text;
        QString string;
        bool matches;
        // Index of the match within text, counted from 0: in "a pet (cat) here" the c is at 7. It
        // is -1 where no match is expected, and is not read then.
        int32_t position;
    };
    const Case cases[] = {
        {"inside a longer word", QStringLiteral("we concatenate strings"), QStringLiteral("cat"), false, -1},
        {"before an apostrophe", QStringLiteral("the cat's toy"), QStringLiteral("cat"), false, -1},
        {"between brackets", QStringLiteral("a pet (cat) here"), QStringLiteral("cat"), true, 7},
        {"at the very end", QStringLiteral("my black cat"), QStringLiteral("cat"), true, 9},
        {"ignoring case", QStringLiteral("The CAT sat"), QStringLiteral("cat"), true, 4},
        {"straight quotes find typographic ones", QStringLiteral("she said \u201chello\u201d twice"),
         QStringLiteral("\"hello\""), true, 9},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const std::shared_ptr<NBTextNote> note = addText(*page, test.text);
        ASSERT_TRUE(note);
        const Comparison comparison = Compare(*note, test.string);
        EXPECT_EQ(comparison.matched, test.matches);
        if (!test.matches)
            continue;
        // The found position counts from the document's start, test.position from the start of the
        // typed text. Their difference is where the typed text begins, which may not be negative.
        const int32_t bodyStart = int32_t(comparison.found.position) - test.position;
        EXPECT_GE(bodyStart, 0);
        EXPECT_EQ(comparison.found.keyLength, uint32_t(test.string.size()));
        // Compares with the note's own characters, not the search string: searching "cat" in "The
        // CAT sat" must show "CAT", and straight quotes must show the typographic ones.
        EXPECT_TRUE(comparison.found.text.contains(test.text.mid(test.position, test.string.size())))
            << comparison.found.text.toStdString();
        EXPECT_GE(comparison.state.throttle, 10u) << "a text note costs its work";
    }
}

TEST_F(SearchMatchingTest, ShownTextStartsAtTheWordBeforeTheMatch)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Shown"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBTextNote> note = addText(*firstPage(*notebook), QStringLiteral("one two three four"));
    const Comparison comparison = Compare(*note, QStringLiteral("four"));
    ASSERT_TRUE(comparison.matched);
    // Trimmed, so white space around the shown text does not matter here; "one two" must be left
    // out.
    EXPECT_EQ(comparison.found.text.trimmed(), QStringLiteral("three four"));
}

// An internal link's address is never matched; its display text is.
TEST_F(SearchMatchingTest, InternalLinksMatchOnlyByTheirDisplayText)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Links"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = firstPage(*notebook);
    // Both links have the same display text and "garden" in their address, so the kind of address
    // alone decides whether "garden" matches.
    const auto internal = addLink(*page, QStringLiteral("hfquilo://page/garden"), QStringLiteral("Plans"));
    EXPECT_FALSE(Compare(*internal, QStringLiteral("garden")).matched);
    EXPECT_TRUE(Compare(*internal, QStringLiteral("plans")).matched);
    const auto external = addLink(*page, QStringLiteral("https://example.org/garden"), QStringLiteral("Plans"));
    const Comparison byAddress = Compare(*external, QStringLiteral("garden"));
    EXPECT_TRUE(byAddress.matched);
    EXPECT_EQ(byAddress.found.text, QStringLiteral("Plans")) << "the display text is shown";
}

// A match 10 characters into a page is shown from the page's start.
TEST_F(SearchMatchingTest, PdfMatchIsShownFromThePageStartWithTheKeyAtItsOffset)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Papers"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = firstPage(*notebook);
    auto pdf = std::dynamic_pointer_cast<NBPDFNote>(page->createNote(QString(), kNoteTypePDF));
    ASSERT_TRUE(pdf);
    const std::shared_ptr<NBFileRef> fileRef =
        NBFileRef::fileRefWithData(MinimalPdf({{QStringLiteral("0 0 612 792"), QString(), 0, "BT /F1 12 Tf 72 700 Td (Gardening pumpkin notes) Tj ET"}}), *notebook,
                                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("pdf"));
    ASSERT_TRUE(fileRef);
    pdf->setFileRef(fileRef);
    const Comparison found = Compare(*pdf, QStringLiteral("pumpkin"), false, true);
    ASSERT_TRUE(found.matched);
    // "Gardening" and the space after it take 10 characters, so the key starts at index 10 of the
    // shown text. A PDF match has no position in a text document, hence kNoFoundPosition below.
    EXPECT_EQ(found.found.keyStart, 10u);
    EXPECT_TRUE(found.found.text.startsWith(QStringLiteral("Gardening"))) << found.found.text.toStdString();
    EXPECT_EQ(found.found.position, kNoFoundPosition);
    EXPECT_GE(found.state.throttle, 100u);
    EXPECT_FALSE(Compare(*pdf, QStringLiteral("zucchini"), false, true).matched);
}

// In a search for any tag a text note records each of its tag knots, the
// later first, each shown with the text after it.
TEST_F(SearchMatchingTest, TagKnotsAreRecordedLaterFirst)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Tags"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = firstPage(*notebook);
    const QString first = QStringLiteral("11111111-2222-4333-8444-555555555501");
    const QString second = QStringLiteral("11111111-2222-4333-8444-555555555502");
    // An ASSERT that fails inside this lambda leaves the lambda, not the test, so the checks
    // further down would still run.
    const auto note = addText(*page, QStringLiteral("alpha beta"), [&](NBLumaretDocument &document) {
        {
            LBPaneEditor editor = document.activeEditor();
            editor.setSelection(KnotLimitCp(document.lumaretDoc(), 0), 0);
            ASSERT_TRUE(editor.insertTag(first, false));
        }
        TypeAtEnd(document, QStringLiteral(" gamma"));
        LBPaneEditor editor = document.activeEditor();
        // The tag goes in before the last character of the text, and " delta" is typed afterwards,
        // so that word becomes the text following the second tag.
        editor.setSelection(document.userLength() - 1, 0);
        ASSERT_TRUE(editor.insertTag(second, false));
        TypeAtEnd(document, QStringLiteral(" delta"));
    });
    ASSERT_TRUE(note);
    for (const bool anyTag : {true, false}) {
        SCOPED_TRACE(anyTag ? "any tag" : "one tag");
        Comparison comparison;
        comparison.state.searchTags = anyTag;
        comparison.state.tagGuid = anyTag ? QString() : first;
        comparison.found.noteGuid = note->guid();
        // False does not mean nothing was found: tag finds go straight into state.results. With
        // searchTags set both knots are recorded; with a tagGuid instead, just the knot of that
        // tag. No search string is needed, so the state is filled by hand without Compare.
        EXPECT_FALSE(_CompareNoteCore(comparison.state, *note, comparison.found));
        const QList<NBFoundPage> &results = comparison.state.results;
        ASSERT_EQ(results.size(), anyTag ? 2 : 1);
        EXPECT_EQ(results.front().value(QStringLiteral("tag")).toString(), anyTag ? second : first);
        EXPECT_EQ(results.front().value(QStringLiteral("text_note")).toString(), note->guid());
        EXPECT_EQ(results.front().value(QStringLiteral("guid")).toString(), page->guid());
        if (anyTag) {
            EXPECT_EQ(results.back().value(QStringLiteral("tag")).toString(), first);
            EXPECT_TRUE(results.front().value(QStringLiteral("extract")).toString().contains(QStringLiteral("delta")));
        }
    }
}

// A bookmark list shows the text after each bookmark, or says there is none.
TEST_F(SearchMatchingTest, BookmarksListTheTextThatFollowsThem)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Marks"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = firstPage(*notebook);
    const auto note = addText(*page, QStringLiteral("Chapter one begins here"), [](NBLumaretDocument &document) {
        {
            LBPaneEditor editor = document.activeEditor();
            editor.setSelection(KnotLimitCp(document.lumaretDoc(), 0), 0);
            editor.createBookmark(QStringLiteral("start"));
        }
        // If the text ends with a paragraph end, the bookmark is put before it, so that no words
        // follow the bookmark. The test for end > 0 keeps the lookup from reading position -1 in
        // an empty text.
        int32_t end = document.userLength();
        if (end > 0 && EndsParagraph(CharacterAtCp(document.lumaretDoc(), end - 1)))
            --end;
        LBPaneEditor editor = document.activeEditor();
        editor.setSelection(end, 0);
        editor.createBookmark(QStringLiteral("end"));
    });
    ASSERT_TRUE(note);
    Comparison comparison;
    comparison.state.searchBookmarks = true;
    EXPECT_FALSE(_CompareNoteCore(comparison.state, *note, comparison.found));
    const QList<NBFoundPage> &results = comparison.state.results;
    // Bookmarks come in text order, the start one first, unlike tag knots. found.noteGuid was
    // never set here, yet the records must still name the note.
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[0].value(QStringLiteral("extract")).toString().startsWith(QStringLiteral("Chapter one")))
        << results[0].value(QStringLiteral("extract")).toString().toStdString();
    EXPECT_EQ(results[1].value(QStringLiteral("extract")).toString(), QStringLiteral("<No text follows bookmark>"));
    for (const NBFoundPage &record : results) {
        EXPECT_FALSE(record.value(QStringLiteral("bookmark")).toString().isEmpty());
        EXPECT_EQ(record.value(QStringLiteral("text_note")).toString(), note->guid());
    }
    // Only text zidir hold bookmarks.
    const auto link = addLink(*page, QStringLiteral("https://example.org"), QStringLiteral("Chapter"));
    // Uses the same state again, so its results still hold the two earlier records and a count of
    // 2 shows that the link added none.
    EXPECT_FALSE(_CompareNoteCore(comparison.state, *link, comparison.found));
    EXPECT_EQ(comparison.state.results.size(), 2);
}

TEST_F(SearchMatchingTest, FoundPageRecordsNameThePageAndTheMatch)
{
    const std::shared_ptr<NBNotebook> notebook = notebookNamed(QStringLiteral("Records"));
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> page = firstPage(*notebook);
    page->setName(QStringLiteral("Tab\there"));
    const auto note = addText(*page, QStringLiteral("plant\tthe beans now"));
    NBSearchState state;
    state.string = QStringLiteral("beans");
    NBFoundNote found;
    found.noteGuid = note->guid();
    found.text = QStringLiteral("plant\tthe beans now");
    // Position and keyStart differ on purpose: "beans" is at index 10 of the shown text but at 11
    // in the document. The record's range must be 11 and 5, which is the document position with
    // the key length.
    found.position = 11;
    found.keyStart = 10;
    found.keyLength = 5;
    QList<NBFoundPage> results;
    _RecordFoundPage(state, *page, found, results);
    ASSERT_EQ(results.size(), 1);
    const NBFoundPage &record = results.front();
    EXPECT_EQ(record.value(QStringLiteral("page_name")).toString(), QStringLiteral("Tab here"));
    EXPECT_EQ(record.value(QStringLiteral("notebook")).toString(), notebook->guid());
    EXPECT_EQ(record.value(QStringLiteral("text_note")).toString(), note->guid());
    EXPECT_FALSE(record.value(QStringLiteral("extract")).toString().contains(u'\t'));
    EXPECT_EQ(record.value(QStringLiteral("range")).toList(), (QVariantList{11u, 5u}));

    // A page gone from its notebook is no result.
    const auto gone = std::make_shared<NBPage>(QStringLiteral("00000000-0000-4000-8000-00000000dead"));
    // This page was made on its own and belongs to no notebook, so looking up its GUID gives an
    // empty record. Recording it into the same list must leave the count at 1.
    EXPECT_TRUE(NewFoundPageDict(gone->guid()).isEmpty());
    _RecordFoundPage(state, *gone, found, results);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(SearchMatchingTest, ResultImagesAreScaledDownToFit)
{
    struct Case {
        const char *name;
        double width, height;
        bool kept;
    };
    for (const Case &test : {Case{"wide", 300, 50, false}, Case{"small", 200, 60, true}, Case{"tall", 100, 144, false}}) {
        SCOPED_TRACE(test.name);
        const std::shared_ptr<BWImage> image = ImageOfSize(test.width, test.height);
        const std::shared_ptr<BWImage> shown = _ScaleDownSearchImage(image);
        ASSERT_TRUE(shown);
        // Compares the pointers: an image that already fits in 240 by 72 must come back as the
        // same object, not as a copy.
        EXPECT_EQ(shown == image, test.kept);
        if (!test.kept)
            EXPECT_EQ(shown->size(), QSizeF(240, 72));
    }
}
