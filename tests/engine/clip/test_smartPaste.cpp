#include "EngineTest.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "clip/clipDocument.h"
#include "host/engineState.h"
#include "panes/display.h"
#include "host/lumaretConfig.h"
#include "edit/replaceRangeCore.h"
#include "clip/smartPaste.h"

#include <string>

TEST(SmartPasteOpeningCharacters, WhiteSpaceAndOpeningPunctuationOpenWords)
{
    const char16_t opening[] = {u' ',    u'\t',   u'\n',   0x00A0, 0x0000, 0x0001, 0x000B, 0x000C, u'"',
                                u'\'',   u'(',    u'-',    u'/',   u'<',   u'=',   u'[',   u'\\',  u'_',
                                u'{',    u'~',    0x00AB, 0x00AD, 0x2010, 0x2013, 0x2015, 0x2018, 0x201C,
                                0x2028, 0x2039, 0x207D, 0x208D, 0x2329, 0x275B, 0x2774, 0x27E6, 0x27EE,
                                0xFE58, 0xFE63, 0xFF0D};
    const char16_t others[] = {u'a', u'Z', u'0', u'.', u',', u')', u']', u'}', u'>', u'!', u'?', u'*',
                               0x2016, 0x2019, 0x201D, 0x203A, 0x27E7, 0xFF0E, 0x00BB};
    for (char16_t unit : opening)
        EXPECT_TRUE(IsOpeningCharacter(unit)) << std::hex << int(unit);
    for (char16_t unit : others)
        EXPECT_FALSE(IsOpeningCharacter(unit)) << std::hex << int(unit);
}

using SmartPasteTest = EngineTest;

// Each destination is written with "[" and "]" around the range (one "|" for
// an insertion point); the source is the clip's whole body.
TEST_F(SmartPasteTest, APastedWordGetsOneSpaceOnEachSide)
{
    struct Case
    {
        const char *what;
        std::u16string destination;
        std::u16string source;
        int32_t units;  // of the clip's selection
        bool smart;
        std::u16string result;
    };
    const Case cases[] = {
        {"after a word followed by a space", u"one| two\n", u"word", 5, true, u"one word two\n"},
        {"between two letters", u"one|two\n", u"word", 5, true, u"one word two\n"},
        {"after a space", u"one |two\n", u"word", 5, true, u"one word two\n"},
        {"at a paragraph's start", u"|two\n", u"word", 5, true, u"word two\n"},
        {"at a sentence's end", u"It is one|.\n", u"word", 5, true, u"It is one word.\n"},
        {"after an opening bracket", u"(|x)\n", u"word", 5, true, u"(word x)\n"},
        {"a source with spaces at a space", u"one |two\n", u" word ", 5, true, u"one word two\n"},
        {"a source with spaces at the end", u"one|\n", u" word ", 5, true, u"one word\n"},
        {"over a word with its space", u"one [old ]two\n", u"word", 5, true, u"one word two\n"},
        {"not copied by words", u"one|two\n", u"word", 0, true, u"onewordtwo\n"},
        {"smart paste off", u"one|two\n", u"word", 5, false, u"onewordtwo\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_lumaretConfig.smartCopyPaste = c.smart;
        std::u16string body = c.destination;
        DocRange destination{nullptr, kBodyStart, kBodyStart};
        if (const size_t bar = body.find(u'|'); bar != std::u16string::npos) {
            body.erase(bar, 1);
            destination.firstCp = destination.limitCp = kBodyStart + int32_t(bar);
        } else {
            const size_t open = body.find(u'[');
            body.erase(open, 1);
            const size_t close = body.find(u']');
            body.erase(close, 1);
            destination.firstCp = kBodyStart + int32_t(open);
            destination.limitCp = kBodyStart + int32_t(close);
        }
        LumaretDocPtr document = DocumentWithBody(body, {}, kDocNote);
        destination.lumaretDoc = document.get();
        LumaretDocPtr clip = DocumentWithBody(c.source + u"\n", {});
        clip->panes[0].selectState.units = c.units;
        DocRange source{clip.get(), kBodyStart, kBodyStart + int32_t(c.source.size())};

        g_smartPasteCount = -1;
        LogCapture capture;
        _AdjustRangeForSmartPaste(&destination, CurrentPane(destination.lumaretDoc), &source);
        ASSERT_TRUE(ReplaceRangeCore(&destination, CurrentPane(destination.lumaretDoc), &source, nullptr, 0,
                                     false));
        EXPECT_EQ(DocumentText(document.get()).substr(kBodyStart, c.result.size()), c.result);
        EXPECT_EQ(g_smartPasteCount, c.smart && c.units == 5 ? source.limitCp - source.firstCp : -1);
        EXPECT_TRUE(capture.assertions().isEmpty());
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}
