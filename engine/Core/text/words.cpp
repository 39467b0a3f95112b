/*
 * Answers word and sentence bounds for positions in a document by choosing the range and reader
 * for the scanners. Words are read straight from the document and end at kinks, whatever the pane
 * hides; sentences are kept within the paragraph around the cp and read through a ShownText with
 * the pane's display options. The sentence end is worked out here, walking forward with a flag
 * that remembers a terminator until ordinary text follows.
 */
#include "text/words.h"

#include "bwCharacters.h"
#include "knots/knotRecords.h"
#include "properties/propertyFetch.h"
#include "document/textFetch.h"
#include "text/wordScan.h"

#include <algorithm>

namespace {

// A kink reads as a letter and ends the scan, so words end at knots.
char16_t _FetchWordChar(int32_t cp, const void *context, bool *stop)
{
    const LumaretDoc *document = static_cast<const LumaretDoc *>(context);
    if (cp < 0 || cp >= document->documentLength) {
        *stop = true;
        return 0;
    }
    // The letter matters even though the scan stops here: neighbour checks ignore the stop flag,
    // so a kink beside an apostrophe counts as a letter, while a position outside the document,
    // read as 0, does not.
    const char16_t unit = CharacterAtCp(document, cp);
    *stop = unit <= kKinkParaEnd;
    return *stop ? u'a' : unit;
}

bool IsClosingBracketOrQuote(char16_t unit)
{
    switch (unit) {
    case u'>':
    case u']':
    case u')':
    case u'"':
    case u'\'':
    case 0x2019:
    case 0x201D:
        return true;
    default:
        return false;
    }
}

bool IsClosingQuote(char16_t unit)
{
    return unit == u'"' || unit == u'\'' || unit == 0x2019 || unit == 0x201D;
}

} // namespace

DocRange ParagraphAround(LumaretDoc *document, Pane *pane, int32_t cp)
{
    DocRange paragraph;
    // The inner max keeps the clamp's upper bound from falling below 0 when userLength is 0.
    FetchParaProps(document, pane, std::clamp(cp, 0, std::max(document->userLength - 1, 0)),
                   &paragraph, nullptr);
    return paragraph;
}

int32_t WordStart(LumaretDoc *document, Pane *, int32_t cp)
{
    return StartOfWord(cp, 0, document->userLength, _FetchWordChar, document);
}

int32_t WordLimit(LumaretDoc *document, Pane *, int32_t cp, bool trailingSpaces)
{
    // The limit is one less than in WordStart, so the scan never takes in the last unit before
    // userLength.
    return EndOfWord(cp, 0, document->userLength - 1, _FetchWordChar, trailingSpaces, document);
}

int32_t SentenceStart(LumaretDoc *document, Pane *pane, int32_t cp)
{
    const DocRange paragraph = ParagraphAround(document, pane, cp);
    return StartOfSentence(cp, paragraph.firstCp, paragraph.limitCp, {document, pane->displayOptions});
}

int32_t SentenceLimit(LumaretDoc *document, Pane *pane, int32_t cp)
{
    return SentenceLimitInParagraph({document, pane->displayOptions}, ParagraphAround(document, pane, cp), cp);
}

int32_t SentenceLimitInParagraph(const ShownText &text, const DocRange &paragraph, int32_t cp)
{
    // The paragraph must not be empty, as its last unit is read first. A closing mark is left out
    // of the sentence.
    const char16_t last = CharacterAtCp(text.document, paragraph.limitCp - 1);
    const int32_t end = last == u'\n' || last == u'\r' ? paragraph.limitCp - 1 : paragraph.limitCp;

    int32_t at = text.shownFrom(std::clamp(cp, paragraph.firstCp, paragraph.limitCp));
    // From the spaces after a sentence, back up to its last unit so that its terminator is seen:
    // in "Hi. Yo" cp 3 goes back to 2 and the answer is 4, the same as from cp 0.
    while (at > paragraph.firstCp && at < paragraph.limitCp && CharIsSpace(text.unit(at)))
        at = text.previous(at);
    if (at >= end)
        return end;

    // The end of the sentence: the position from which its spaces are taken.
    int32_t sentenceEnd = kNoCp;
    bool terminated = false;
    while (sentenceEnd == kNoCp) {
        const char16_t unit = text.unit(at);
        if (unit == u'.' || unit == u'!' || unit == u'?') {
            terminated = true;
        } else if (IsClosingBracketOrQuote(unit)) {
            if (terminated) {
                at = text.next(at);
                // After the first closing mark only quotes are still taken, and no space is needed
                // to end the sentence.
                while (at < paragraph.limitCp && IsClosingQuote(text.unit(at)))
                    at = text.next(at);
                if (at >= paragraph.limitCp)
                    return paragraph.limitCp;
                sentenceEnd = at;
                break;
            }
        } else if (unit == u'\t' || unit == u'\n' || unit == u'\r') {
            sentenceEnd = text.next(at);
            break;
        } else if (unit == 0x000B || unit == 0x000C || unit == 0x2028) {
            sentenceEnd = at;
            break;
        } else if (terminated && CharIsSpace(unit)) {
            sentenceEnd = CharIsLineBreak(unit) ? at : text.next(at);
            break;
        } else {
            // Other text cancels the terminator, so the "." in "3.14" ends nothing.
            terminated = false;
        }
        at = text.next(at);
        if (at >= end)
            return end;
    }

    // The spaces after the end belong to the sentence.
    while (sentenceEnd < end) {
        const char16_t unit = text.unit(sentenceEnd);
        if (!CharIsSpace(unit) || CharIsLineBreak(unit))
            break;
        sentenceEnd = text.next(sentenceEnd);
    }
    // Stepping over hidden text can land past the paragraph's end.
    return std::min(sentenceEnd, end);
}
