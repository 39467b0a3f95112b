#include "EngineTest.h"
#include "TestDocuments.h"
#include "text/words.h"

#include <string>

namespace {

int32_t At(int32_t offset)
{
    return kBodyStart + offset;
}

} // namespace

class WordsTest : public EngineTest
{
};

TEST_F(WordsTest, WordsEndAtKnots)
{
    LumaretDocPtr document = DocumentFromMarkup(u"ab[checkbox]cd ef\n");
    LumaretDoc *doc = document.get();
    struct Case
    {
        int32_t offset;
        int32_t start;
        int32_t limit;
        int32_t limitTrailing;
    };
    for (const Case c : {Case{0, 0, 2, 2}, Case{1, 0, 2, 2}, Case{2, 2, 3, 3}, Case{4, 3, 5, 6},
                         Case{6, 6, 8, 8}}) {
        EXPECT_EQ(WordStart(doc, nullptr, At(c.offset)), At(c.start)) << c.offset;
        EXPECT_EQ(WordLimit(doc, nullptr, At(c.offset), false), At(c.limit)) << c.offset;
        EXPECT_EQ(WordLimit(doc, nullptr, At(c.offset), true), At(c.limitTrailing)) << c.offset;
    }
}

TEST_F(WordsTest, SentencesOfAParagraph)
{
    struct Case
    {
        const char16_t *body;
        int32_t offset;
        int32_t start;
        int32_t limit;
    };
    for (const Case c : {
             Case{u"Hello. World\n", 7, 7, 12},    // the second sentence runs to the paragraph mark
             Case{u"Hello. World\n", 6, 0, 7},     // the space after the period ends the first
             Case{u"Hello. World\n", 5, 0, 7},     // so does the period
             Case{u"Hello. World\n", 0, 0, 7},
             Case{u"Hello. World\n", 12, 7, 12},   // from the paragraph mark
             Case{u"Hi.  There\n", 4, 0, 5},       // every space after the end belongs to it
             Case{u"He said \"Stop.\" Then\n", 0, 0, 16},   // the closing quote too
             Case{u"He said \"Stop.\" Then\n", 16, 16, 20},
             Case{u"Go.\u201D Now\n", 1, 0, 5},            // curly quotes as well
             Case{u"Go.\u201D Now\n", 5, 5, 8},
             Case{u"Why? Because!\n", 2, 0, 5},
             Case{u"Why? Because!\n", 6, 5, 13},
             Case{u"(Stop.) Then\n", 1, 0, 8},      // a closing parenthesis after the period
             Case{u"(Stop.) Then\n", 9, 8, 12},
             Case{u"one\ttwo\n", 1, 0, 4},          // a tab ends a sentence after it
             Case{u"one\ttwo\n", 3, 0, 4},
             Case{u"one\ttwo\n", 5, 4, 7},
             Case{u"e.g. this\n", 0, 0, 5},         // a period inside a word ends nothing
             Case{u"a\nHi. B\n", 2, 2, 6},          // only the paragraph of the cp counts
         }) {
        LumaretDocPtr document = DocumentWithBody(c.body, {});
        LumaretDoc *doc = document.get();
        const std::string text = QString::fromUtf16(c.body).toStdString();
        EXPECT_EQ(SentenceStart(doc, CurrentPane(doc), At(c.offset)), At(c.start)) << text << " at " << c.offset;
        EXPECT_EQ(SentenceLimit(doc, CurrentPane(doc), At(c.offset)), At(c.limit)) << text << " at " << c.offset;
    }
}

// A sentence is read as the pane shows it: hidden text ends no sentence, and
// no bound falls inside it; a pane that shows everything reads it as text.
TEST_F(WordsTest, SentencesSkipWhatThePaneHides)
{
    struct Case
    {
        const char16_t *markup;
        bool showEverything;
        int32_t offset;
        int32_t start;
        int32_t limit;
    };
    // "Hi" short{". x"} " there. Next": H0 i1 [2 .3 ' '4 x5 ]6 ' '7 t8 .13 ' '14 N15.
    // "Hi. " short{"x"} "There": H0 i1 .2 ' '3 [4 x5 ]6 T7.
    for (const Case c : {
             Case{u"Hi[short]. x[/short] there. Next\n", false, 8, 0, 15},
             Case{u"Hi[short]. x[/short] there. Next\n", false, 0, 0, 15},
             Case{u"Hi[short]. x[/short] there. Next\n", true, 8, 7, 15},  // the end kink ends a paragraph
             Case{u"Hi[short]. x[/short] there. Next\n", true, 0, 0, 5},
             Case{u"Hi. [short]x[/short]There\n", false, 0, 0, 7},
             Case{u"Hi. [short]x[/short]There\n", false, 8, 7, 12},
             Case{u"Hi. [short]x[/short]There\n", true, 0, 0, 4},
             Case{u"Hi. [short]x[/short]There\n", true, 8, 7, 12},
         }) {
        LumaretDocPtr document = DocumentFromMarkup(c.markup);
        LumaretDoc *doc = document.get();
        Pane *pane = CurrentPane(doc);
        pane->displayOptions.showEverything = c.showEverything;
        const std::string text = QString::fromUtf16(c.markup).toStdString();
        EXPECT_EQ(SentenceStart(doc, pane, At(c.offset)), At(c.start))
            << text << " at " << c.offset << " showEverything " << c.showEverything;
        EXPECT_EQ(SentenceLimit(doc, pane, At(c.offset)), At(c.limit))
            << text << " at " << c.offset << " showEverything " << c.showEverything;
    }
}
