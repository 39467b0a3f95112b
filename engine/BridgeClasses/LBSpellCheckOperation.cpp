/*
 * Checks spelling on a worker thread's copy of a document and collects reports for the document to
 * act on. scan finds the stretches whose proofing state is still unchecked, checkStretch goes
 * through each one paragraph by paragraph, and report records a misspelling with its possible
 * correction. Stretches found clean gather in m_clean and travel with the next report. deliver
 * then hands the reports over in the order they were found.
 */
#include "LBSpellCheckOperation.h"

#include "BWArrayCP.h"
#include "LBDocument.h"

#include "document/textFetch.h"
#include "knots/knot.h"
#include "links/proofState.h"
#include "properties/propertyFetch.h"
#include "text/spellMarks.h"
#include "text/words.h"

#include <QChar>

#include <algorithm>

LBSpellCheckOperation::LBSpellCheckOperation(const LumaretDoc *document, LBSpellingRules rules,
                                             std::pair<int32_t, int32_t> selection, bool correct)
    : LBBackgroundOperation(LBOperationKind::Spelling, document, QStringLiteral("lumaret.spelling")),
      m_rules(std::move(rules)),
      m_selection(selection),
      m_correct(correct)
{
}

bool LBSpellCheckOperation::scan(const LumaretDoc *copy)
{
    // The copy is this worker's own, its proofing states and marks those of
    // the document when the check started.
    auto *document = const_cast<LumaretDoc *>(copy);
    Pane *pane = ViewlessPane(document);
    const ProofRuns runs = document->proofScanStates;
    const int32_t last = document->documentLength - 1;
    int32_t start = KnotLimitCp(document, 0);
    while (runs && start < last && !stopped()) {
        // A spelling state of zero marks an unchecked run, so runs with any other value are passed
        // over.
        uint64_t index = runs->indexOfCp(start);
        while (index < runs->count() && runs.valueAt(index).spelling != 0)
            ++index;
        if (index >= runs->count())
            break;
        // From the start of the word before the unchecked run to the end of
        // the word where checked text begins again.
        const int32_t first = WordStart(document, pane, std::max(runs->cpAtIndex(index) - 1, start));
        uint64_t next = index + 1;
        while (next < runs->count() && runs.valueAt(next).spelling == 0)
            ++next;
        const int32_t checkedCp = next < runs->count() ? runs->cpAtIndex(next) : last;
        // With an unchecked run from 40 to 55 and a word ending at 58, the stretch reaches 58 and
        // the next round starts there.
        const int32_t limit = std::min(WordLimit(document, pane, checkedCp, false), last);
        // Without progress past start the loop would examine the same stretch again, so it ends.
        if (limit <= start)
            break;
        checkStretch(document, pane, first, limit);
        start = limit;
    }
    // Clean stretches after the last misspelling have no report to travel with and get one without
    // a word.
    if (!stopped() && !m_clean.empty()) {
        LBSpellReport checked;
        checked.clean = std::exchange(m_clean, {});
        m_reports.push_back(std::move(checked));
    }
    return !isCancelled();
}

// For a stretch from 100 to 160 with a misspelling at 120 to 126, the clean parts are 100 to 120
// and 126 to 160. When the scan is stopped the last part is not recorded, as it may not have been
// checked.
void LBSpellCheckOperation::checkStretch(LumaretDoc *document, Pane *pane, int32_t first, int32_t limit)
{
    int32_t cleanFirst = first;
    for (int32_t cp = first; cp < limit && !stopped();) {
        DocRange paragraph;
        FetchParaProps(document, pane, cp, &paragraph, nullptr);
        DocRange word{document, cp, std::min(limit, paragraph.limitCp)};
        // Assumes the rest of the paragraph is done; when a misspelling is found, cp is set back
        // to that word's end so that the same paragraph is searched further.
        cp = std::max(word.limitCp, cp + 1);
        // A paragraph's mark alone has nothing to check.
        if (word.limitCp == word.firstCp + 1)
            continue;
        const QString misspelt = FindMisspelling(m_rules, &word, pane, cancelFlag());
        if (misspelt.isEmpty() || isCancelled())
            continue;
        addClean(cleanFirst, word.firstCp);
        cleanFirst = word.limitCp;
        cp = word.limitCp;
        report(document, word, paragraph, misspelt);
    }
    if (!stopped())
        addClean(cleanFirst, limit);
}

void LBSpellCheckOperation::addClean(int32_t first, int32_t limit)
{
    if (limit > first)
        m_clean.emplace_back(first, limit);
}

void LBSpellCheckOperation::report(LumaretDoc *document, const DocRange &word, const DocRange &paragraph,
                                   const QString &misspelt)
{
    // Both ends count: for a word from 20 to 25, a caret at 25 touches it and one at 26 does not.
    // A touched word is reported but not corrected.
    const bool touches = m_selection.first <= word.limitCp && m_selection.second >= word.firstCp;
    QString correction;
    if (m_correct && !touches && mayAutoCorrect(document, word, paragraph)) {
        const QStringList guesses = GuessesForWord(m_rules, misspelt);
        if (!guesses.isEmpty())
            correction = guesses.first();
    }
    // A word already marked needs no second report. m_clean is left as it is and goes out with a
    // later one.
    if (correction.isEmpty() && WordIsMarked(document, word.firstCp, word.limitCp))
        return;
    LBSpellReport found{std::exchange(m_clean, {}), word.firstCp, word.limitCp, misspelt, touches, correction};
    m_reports.push_back(std::move(found));
    m_corrected = !correction.isEmpty();
}

// A word is left as typed when the caret sits just after an apostrophe that
// follows it (a contraction being typed), when it starts with a capital (a
// name), or when it is its paragraph's whole text.
bool LBSpellCheckOperation::mayAutoCorrect(LumaretDoc *document, const DocRange &word, const DocRange &paragraph) const
{
    const char16_t after = CharacterAtCp(document, word.limitCp);
    if (m_selection.first == m_selection.second && m_selection.first == word.limitCp + 1
        && (after == u'\'' || after == u'\u2019'))
        return false;
    if (QChar(CharacterAtCp(document, word.firstCp)).isUpper())
        return false;
    // The paragraph's mark is left out of the comparison: in a paragraph from 10 to 16, a word
    // from 10 to 15 is the whole text.
    return word.firstCp != paragraph.firstCp || word.limitCp < paragraph.limitCp - 1;
}

void LBSpellCheckOperation::deliver(LBDocument *document)
{
    for (const LBSpellReport &found : m_reports)
        document->processSpelling(found, sequenceID());
}
