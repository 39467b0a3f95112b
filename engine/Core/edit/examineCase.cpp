#include "edit/examineCase.h"

#include "bwCharacters.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/changeCase.h"
#include "edit/editRange.h"
#include "edit/registeredRange.h"
#include "text/words.h"

#include <algorithm>

CaseCounts _ExamineCase(const DocRange &range, const Pane *pane)
{
    CaseCounts counts;
    BW_ASSERT(range.firstCp >= 0, "Bad starting CP", return counts);
    LumaretDoc *document = range.lumaretDoc;
    DocRange rest = range;
    RegisteredRange keep(&rest, 0);
    int32_t firstPosition = range.firstCp;
    bool firstWord = true;
    DocRange stretch;
    while (GetNextEditRange(&rest, &stretch, pane, kEditScan, nullptr)) {
        for (int32_t word = stretch.firstCp; word < stretch.limitCp;) {
            const int32_t wordLimit =
                std::clamp(WordLimit(document, nullptr, word, false), word + 1, stretch.limitCp);
            // A word that opens with a mark ("'tis", "(Word") is judged by its letters.
            if (firstWord && wordLimit - word >= 2 && !CharIsLetterOrNumber(CharacterAtCp(document, word + 1)))
                ++firstPosition;
            firstWord = false;
            bool wordStart = true;
            for (int32_t cp = word; cp < wordLimit; ++cp) {
                switch (TypeOfChar(CharacterAtCp(document, cp))) {
                case kCharSpace:
                    wordStart = true;
                    continue;
                case kCharUpper:
                    if (wordStart) {
                        ++counts.words;
                        if (counts.titleState == -1)
                            counts.titleState = 1;
                        if (cp == firstPosition)
                            counts.firstWordCapitalised = true;
                    } else {
                        counts.titleState = 0;
                    }
                    ++counts.upper;
                    break;
                case kCharLower:
                    if (wordStart) {
                        ++counts.words;
                        counts.titleState = 0;
                    }
                    ++counts.lower;
                    break;
                case kCharDigit:
                    if (wordStart)
                        ++counts.words;
                    break;
                default:
                    continue;
                }
                wordStart = false;
            }
            word = wordLimit;
        }
    }
    return counts;
}

int32_t NextCaseMode(const CaseCounts &counts)
{
    if (counts.upper == 0 && counts.lower == 0)
        return -1;
    if (counts.upper == 0)
        return kCaseUpper;
    if (counts.lower == 0)
        return kCaseTitle;
    if (counts.titleState == 1 && counts.words > 1)
        return kCaseSentence;
    return kCaseLower;
}
