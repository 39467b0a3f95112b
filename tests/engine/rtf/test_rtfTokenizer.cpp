/*
 * Checks how RTF source is cut into tokens and how the generator group is read. Each case loads a
 * string with start(), which rebuilds the parse state, and then draws tokens from that state in
 * turn, so an expectation depends on the reads before it. Flags that steer the tokenizer have to
 * be set after start(), or the rebuild drops them. Tokens are compared as short strings, except
 * where the exact characters matter.
 */
#include "EngineTest.h"

#include "document/document.h"
#include "rtf/rtfDestinations.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfTokenizer.h"

#include <string>
#include <vector>

namespace RtfTokenizerTests {

namespace {

// A token as a string: "w:name" for a word, "t:text" for text, "g" for a group end.
std::string Describe(const RtfParseState &state, RtfCode code)
{
    switch (code) {
    case RtfCode::kControlWord:
        return "w:" + std::string(g_rtfKeyInfos[state.keyRow].keyword);
    case RtfCode::kText: {
        std::string text;
        // Units outside ASCII collapse to '?', so U+00E9 and U+0439 would look alike here; a test
        // of such characters has to compare tokenText itself.
        for (const char16_t unit : state.tokenText)
            text += unit < 0x80 ? char(unit) : '?';
        return "t:" + text;
    }
    case RtfCode::kGroupEnd:
        return "g";
    default:
        return "code " + std::to_string(int(code));
    }
}

class RtfTokenizerTest : public EngineTest
{
protected:
    void start(const std::u16string &source)
    {
        m_source = source;
        // Starting from a fresh state keeps flags and results of the last case, such as
        // semicolonEndsText or origin, out of this one.
        state = RtfParseState{};
        state.document = document.get();
        state.target = {document.get(), kBody, kBody};
        state.source = m_source;
        state.depth = 1;  // inside the outermost group
    }

    std::string next(RtfTextMode mode) { return Describe(state, _GetNextRtfToken(state, true, mode)); }

    static constexpr int32_t kBody = 14;
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    RtfParseState state;

private:
    std::u16string m_source;
};

} // namespace

// The ways of gathering text that the destinations ask for.
TEST_F(RtfTokenizerTest, TextModes)
{
    struct Case
    {
        const char *name;
        std::u16string source;
        bool semicolonEndsText;
        std::vector<std::pair<RtfTextMode, std::string>> tokens;
    };
    // kWord drops the spaces before a word and passes the opening brace without a token, while
    // kRun keeps its spaces. kLetters stops where letters give way to digits, so Anchor12 arrives
    // as two tokens. With semicolonEndsText, two semicolons in a row yield an empty text token.
    const Case cases[] = {
        {"words", u"  two words{x}", false,
         {{RtfTextMode::kWord, "t:two"}, {RtfTextMode::kWord, "t:words"}, {RtfTextMode::kWord, "t:x"},
          {RtfTextMode::kWord, "g"}}},
        {"a run keeps its spaces", u" two words}", false, {{RtfTextMode::kRun, "t: two words"}}},
        {"letters find words", u" HYPERLINK \"http://x\"", false,
         {{RtfTextMode::kLetters, "w:hyperlink"}, {RtfTextMode::kWord, "t:\"http://x\""}}},
        {"letters of no word are text", u"PAGEREF Anchor12 foo", false,
         {{RtfTextMode::kLetters, "w:pageref"}, {RtfTextMode::kLetters, "t:Anchor"}, {RtfTextMode::kLetters, "t:12"},
          {RtfTextMode::kLetters, "t:foo"}}},
        {"semicolons end entries", u"Times New Roman;;Arial;", true,
         {{RtfTextMode::kRun, "t:Times New Roman"}, {RtfTextMode::kRun, "t:"}, {RtfTextMode::kRun, "t:Arial"}}},
        {"a semicolon is text elsewhere", u"a;b", false, {{RtfTextMode::kRun, "t:a;b"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.source);
        state.semicolonEndsText = c.semicolonEndsText;
        for (const auto &[mode, expected] : c.tokens)
            EXPECT_EQ(next(mode), expected);
    }
}

// List level texts read their hexadecimal characters as units, not as bytes
// of the document's encoding.
TEST_F(RtfTokenizerTest, RawSingleByteIsOneUnit)
{
    start(u"\\'e9\\'e9\\'e9}");
    state.defaultEncoding = TextEncoding::Windows1251;
    state.rawSingleByte = true;
    // The flag serves a single unit and then clears itself: the first E9 stays U+00E9 and ends its
    // token, and the other two are decoded as Windows-1251, giving U+0439 twice in one token.
    ASSERT_EQ(_GetNextRtfToken(state, true, RtfTextMode::kRun), RtfCode::kText);
    EXPECT_EQ(state.tokenText, u"\u00E9");
    EXPECT_FALSE(state.rawSingleByte);
    ASSERT_EQ(_GetNextRtfToken(state, true, RtfTextMode::kRun), RtfCode::kText);
    EXPECT_EQ(state.tokenText, u"\u0439\u0439");
}

// After the generator word: RTF of this engine names it and its version; the
// rest of the group is passed over.
TEST_F(RtfTokenizerTest, GeneratorNamesThisEngineAndItsVersion)
{
    struct Case
    {
        std::u16string group;
        RtfOrigin origin;
        uint32_t version;
    };
    // The version packs one byte per part, so 2.1.3 is 0x020103 and 10.0, with no third part, is
    // 0x0A0000. The name without a version counts as foreign.
    const Case cases[] = {
        {u"Harrowfen Lumaret 2.1.3;}x", RtfOrigin::kLumaret, 0x020103},
        {u"Harrowfen Lumaret 10.0;{\\foo bar}}x", RtfOrigin::kLumaret, 0x0A0000},
        {u"Harrowfen Lumaret }x", RtfOrigin::kForeign, 0},
        {u"Harrowfen Lumaret}x", RtfOrigin::kForeign, 0},
        {u"LibreOffice/7.4.7.2;}x", RtfOrigin::kForeign, 0},
        {u"}x", RtfOrigin::kForeign, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.group.begin(), c.group.end()));
        start(c.group);
        state.depth = 2;  // in the generator's group
        EXPECT_EQ(_ReadGenerator(state), kRtfContinue);
        EXPECT_EQ(state.origin, c.origin);
        EXPECT_EQ(state.generatorVersion, c.version);
        // Reading x next shows that the whole group was consumed, its closing brace and the nested
        // group included.
        EXPECT_EQ(next(RtfTextMode::kRun), "t:x");
    }
}

} // namespace RtfTokenizerTests
