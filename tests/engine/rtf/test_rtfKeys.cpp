#include "properties/atoms.h"
#include "rtf/rtfKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace RtfKeysTests {

namespace {

std::u16string Wide(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// Every other letter in capitals, starting with the second.
std::string MixedCase(std::string_view word)
{
    std::string mixed(word);
    for (size_t i = 1; i < mixed.size(); i += 2)
        mixed[i] = char(std::toupper(uint8_t(mixed[i])));
    return mixed;
}

std::string Cased(std::string_view word, int (*change)(int))
{
    std::string cased(word);
    std::transform(cased.begin(), cased.end(), cased.begin(), [change](char c) { return char(change(uint8_t(c))); });
    return cased;
}

} // namespace

TEST(RtfKeyLookup, EveryRowIsFoundWhateverItsCase)
{
    for (uint32_t row = 1; row < kRtfKeyCount; ++row) {
        const std::string_view keyword = g_rtfKeyInfos[row].keyword;
        SCOPED_TRACE(std::string(keyword));
        EXPECT_EQ(_KeywordFromText(Wide(keyword)), row);
        EXPECT_EQ(_KeywordFromText(Wide(Cased(keyword, ::tolower))), row);
        EXPECT_EQ(_KeywordFromText(Wide(Cased(keyword, ::toupper))), row);
        EXPECT_EQ(_KeywordFromText(Wide(MixedCase(keyword))), row);
    }
}

// The binary search relies on the rows being in the order a case-blind sort gives.
TEST(RtfKeyLookup, RowsFollowACaseInsensitiveSort)
{
    std::vector<std::string> keywords;
    for (uint32_t row = 1; row < kRtfKeyCount; ++row)
        keywords.emplace_back(g_rtfKeyInfos[row].keyword);
    std::vector<std::string> sorted = keywords;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string &a, const std::string &b) { return Cased(a, ::tolower) < Cased(b, ::tolower); });
    EXPECT_EQ(keywords, sorted);
    EXPECT_EQ(g_rtfKeyInfos[0].keyword, "{\\rtf1");
    EXPECT_EQ(g_rtfKeyInfos[0].propType, kPropNone);
}

TEST(RtfKeyLookup, UnknownWordsAnswerRowZero)
{
    const std::string words[] = {
        "", "rtf1", "{\\rtf1", "pa", "parx", "a", "lumr", "zzz", "hfquilo", "hfquilo_bookmark",
        std::string(10000, 'x'),
    };
    for (const std::string &word : words) {
        SCOPED_TRACE(word.substr(0, 20));
        EXPECT_EQ(_KeywordFromText(Wide(word)), 0u);
    }
}

// The writer spells an atom's word from the atom descriptors, the reader finds
// the atom from this table: both must name the same word.
TEST(RtfKeyLookup, AtomRowsAndAtomDescriptorsAgree)
{
    for (uint32_t row = 1; row < kRtfKeyCount; ++row) {
        const RtfKeyInfo &info = g_rtfKeyInfos[row];
        if (info.atom == 0)
            continue;
        SCOPED_TRACE(std::string(info.keyword));
        const AtomDescriptor *atom = AtomDescriptorFor(info.propType, info.atom);
        ASSERT_NE(atom, nullptr);
        ASSERT_NE(atom->rtfWord, nullptr);
        EXPECT_EQ(std::string_view(atom->rtfWord), info.keyword);
    }
    for (int32_t propType = kPropChar; propType <= kPropDoc; ++propType) {
        for (uint32_t id = 0; id < AtomCount(propType); ++id) {
            const char *word = AtomDescriptorFor(propType, id)->rtfWord;
            if (word)
                EXPECT_NE(_KeywordFromText(Wide(word)), 0u) << word;
        }
    }
}

TEST(RtfKeyLookup, WordsWithoutAParameterTakeTheirDefault)
{
    struct Case
    {
        const char *word;
        int32_t expected;
    };
    const Case cases[] = {
        // Single underline on; every way of writing "none" is 0.
        {"ul", 1}, {"ul0", 0}, {"ulnone", 0}, {"uldb", 1}, {"ulwave", 1},
        // Flag atoms of each record: on.
        {"b", 1}, {"i", 1}, {"lumrnolink", 1}, {"keepn", 1}, {"noproof", 1}, {"titlepg", 1},
        {"nocolbal", 1}, {"trhdr", 1}, {"lumrautotbl", 1}, {"facingp", 1}, {"lumrnospell", 1},
        // Atoms that are not flags, and words without an atom: 0.
        {"fs", 0}, {"li", 0}, {"pard", 0}, {"plain", 0}, {"cf", 0}, {"lumrfpage", 0},
        {"up", 0}, {"upr", 0}, {"par", 0}, {"u", 0}, {"uc", 0},
        // Words without a flag atom that switch a setting on.
        {"v", 1}, {"nosupersub", 1}, {"nowrap", 1}, {"obliqueness", 1}, {"lumrlstall", 1},
        {"lumrlstleft", 0},
    };
    for (const Case &c : cases) {
        const uint32_t row = _KeywordFromText(Wide(c.word));
        ASSERT_NE(row, 0u) << c.word;
        int32_t parameter = -99;
        _SetDefaultKeywordValue(row, &parameter);
        EXPECT_EQ(parameter, c.expected) << c.word;
    }
}

} // namespace RtfKeysTests
