#include "LBWordCountOperation.h"

#include "bwCharacters.h"
#include "document/textFetch.h"
#include "edit/selectionEnum.h"
#include "knots/knot.h"
#include "knots/variable.h"
#include "text/visibleText.h"
#include "text/wordScan.h"
#include "text/wordScanRules.h"
#include "text/words.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <string>

namespace {

bool StartsWord(CharType type)
{
    return type == kCharUpper || type == kCharLower || type == kCharDigit;
}

// The counts of one sentence's visible text, where its fetch ended, and the
// units of the stretch being counted.
struct PieceCounts
{
    uint32_t words = 0;
    uint32_t characters = 0;
    int32_t reached = 0;
    std::u16string *units = nullptr;
};

// Plain text: every unit a character, every word step that begins with a
// letter or digit a word. The stretch is read out once, not a unit at a time
// through the pieces, and the word rules read it in place: as the document
// reads, a kink reads as a letter and ends the step. The unit before the
// stretch is its neighbour as in the document, so that an apostrophe that
// opens the stretch after a space is a quotation mark, not part of a word
// (a knot before it ends any word).
void CountText(LumaretDoc *document, int32_t first, int32_t limit, PieceCounts *counts)
{
    if (limit <= first)
        return;
    counts->characters += uint32_t(limit - first);
    std::u16string &units = *counts->units;
    units.clear();
    VisitTextStretches(document, first, limit, [&units](const char16_t *stretch, int32_t count) {
        units.append(stretch, size_t(count));
        return true;
    });
    const char16_t before = first > 0 ? CharacterAtCp(document, first - 1) : char16_t(0);
    const char16_t neighbour = before <= kKinkParaEnd ? char16_t(0) : before;
    const char16_t *text = units.data();
    const int32_t length = int32_t(units.size());
    const auto read = [text, length, neighbour](int32_t index, bool *stop) {
        if (index < 0 || index >= length) {
            *stop = true;
            return index == -1 ? neighbour : char16_t(0);
        }
        const char16_t unit = text[index];
        *stop = unit <= kKinkParaEnd;
        return *stop ? u'a' : unit;
    };
    for (int32_t at = 0; at < length;) {
        if (StartsWord(TypeOfChar(text[at])))
            ++counts->words;
        at = std::max(WordScanRules::EndOfWordWith(at, -1, length, read, false), at + 1);
    }
}

// A variable's value: its characters, and its runs of letters and digits as words.
void CountValue(const QString &value, PieceCounts *counts)
{
    counts->characters += uint32_t(value.size());
    bool inWord = false;
    for (const QChar unit : value) {
        const bool wordUnit = StartsWord(TypeOfChar(unit.unicode()));
        if (wordUnit && !inWord)
            ++counts->words;
        inWord = wordUnit;
    }
}

bool _CountRange(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context)
{
    auto *counts = static_cast<PieceCounts *>(context);
    LumaretDoc *document = stretch.lumaretDoc;
    counts->reached = std::max(counts->reached, stretch.limitCp);
    if (!knot) {
        CountText(document, stretch.firstCp, stretch.limitCp, counts);
        return true;
    }
    switch (knot->kink.knotType) {
    case kKnotVariable:
        CountValue(VariableStringForKnot(*knot, pane), counts);
        break;
    case kKnotLink:
        if (knot->kinkCount == 3)
            CountText(document, knot->kinkCps[1] + 1, knot->kinkCps[2], counts);
        break;
    case kKnotTable:
    case kKnotRow:
    case kKnotToc:
    case kKnotTocEntry:
        CountText(document, stretch.firstCp, stretch.limitCp, counts);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

int32_t LBWordCountOperation::SentenceWalk::limitAt(int32_t cp)
{
    if (cp < paragraph.firstCp || cp >= paragraph.limitCp)
        paragraph = ParagraphAround(text.document, pane, cp);
    return SentenceLimitInParagraph(text, paragraph, cp);
}

LBWordCountOperation::LBWordCountOperation(const LumaretDoc *document, int32_t first, int32_t limit,
                                           QObject *context, Report report, bool reportBeforeDone)
    : LBBackgroundOperation(LBOperationKind::WordCount, document, QStringLiteral("lumaret.count")),
      m_selection(CurrentPane(const_cast<LumaretDoc *>(document))->selectState),
      m_scanFirst(first),
      m_scanLength(std::max(0, limit - first)),
      m_target(context),
      m_liveTarget(context),
      m_report(std::move(report)),
      m_updateInProgress(reportBeforeDone)
{
}

bool LBWordCountOperation::scan(const LumaretDoc *copy)
{
    // The snapshot is this worker's own; its pane takes the selection.
    auto *document = const_cast<LumaretDoc *>(copy);
    Pane *pane = ViewlessPane(document);
    pane->selectState = m_selection;

    const int32_t bodyFirst = KnotLimitCp(document, 0);
    const int32_t last = std::max(0, document->userLength - 1);
    const int32_t from = std::clamp(std::max(m_scanFirst, bodyFirst), 0, last);
    const int32_t start = WordStart(document, pane, from);
    int32_t end = start;
    if (m_scanLength > 0)
        end = std::max(start, WordLimit(document, pane, std::clamp(m_scanFirst + m_scanLength - 1, 0, last), false));
    m_currentPosition = start;
    m_scanFirst = start;
    m_scanLength = end - start;
    if (m_updateInProgress)
        sendUpdate();

    SelectionEnum walk{};
    const bool columns = m_selection.units == 1;
    if (columns) {
        InitSelectionEnum(document, pane, &walk, true);
    } else {
        walk.range = {document, start, end};
        // A selection in a frame is counted with the range.
        if (m_selection.frameIndex != kTextSelection) {
            walk.range.firstCp = std::min(walk.range.firstCp, m_selection.firstCp);
            walk.range.limitCp = std::max(walk.range.limitCp, m_selection.limitCp);
        }
    }
    // One reader and the last paragraph serve every sentence.
    SentenceWalk sentences{{document, pane->displayOptions}, pane, {}};
    bool more = columns ? NextSelectionRange(&walk) : walk.range.limitCp > walk.range.firstCp;
    while (more && !isCancelled()) {
        const int32_t limit = walk.range.limitCp;
        m_currentPosition = walk.range.firstCp;
        while (!isCancelled() && m_currentPosition < limit && countSentenceToLimit(sentences, limit)) {
        }
        more = columns && NextSelectionRange(&walk);
    }
    return !isCancelled();
}

bool LBWordCountOperation::countSentenceToLimit(SentenceWalk &sentences, int32_t limit)
{
    LumaretDoc *document = sentences.text.document;
    Pane *pane = sentences.pane;
    int32_t sentenceEnd = 0;
    while (m_currentPosition < limit && (sentenceEnd = sentences.limitAt(m_currentPosition)) <= m_currentPosition) {
        ++m_characterCount;
        ++m_currentPosition;
    }
    if (m_currentPosition >= limit)
        return false;
    PieceCounts counts;
    counts.reached = m_currentPosition;
    counts.units = &m_units;
    const int32_t fetchEnd = std::min(sentenceEnd, limit);
    FetchVisibleText({document, m_currentPosition, fetchEnd}, pane, _CountRange, &counts);
    if (counts.words > 0) {
        ++m_sentenceCount;
        m_wordCount += counts.words;
    }
    m_characterCount += counts.characters;
    m_currentPosition = std::max(counts.reached, fetchEnd);
    if (m_updateInProgress && m_scanLength > 0) {
        const uint64_t percent = uint64_t(m_currentPosition - m_scanFirst) * 100 / uint64_t(m_scanLength);
        if (percent != m_percentDone) {
            m_percentDone = percent;
            sendUpdate();
        }
    }
    return true;
}

QVariantMap LBWordCountOperation::report() const
{
    return {
        {QStringLiteral("character"), qulonglong(m_characterCount)},
        {QStringLiteral("word"), qulonglong(m_wordCount)},
        {QStringLiteral("sentence"), qulonglong(m_sentenceCount)},
        {QStringLiteral("total"), m_scanLength},
        {QStringLiteral("sofar"), m_currentPosition - m_scanFirst},
    };
}

// From the worker: the target hears it on the main thread.
void LBWordCountOperation::sendUpdate()
{
    if (!m_target)
        return;
    QMetaObject::invokeMethod(
        m_target, [report = m_report, counts = report()] { report(counts); }, Qt::QueuedConnection);
}

void LBWordCountOperation::deliver(LBDocument *)
{
    if (m_liveTarget)
        m_report(report());
}
