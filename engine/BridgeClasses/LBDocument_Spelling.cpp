/*
 * Checks spelling in the background and on request, and keeps the marks for misspelt words in the
 * document's spellingLocations table. startBackgroundSpellCheck starts an operation and notes its
 * sequence number; processSpelling takes the reports that carry this number and clears marks, sets
 * one or schedules a correction. checkSpelling instead searches at once from the selection and
 * selects the word it finds. Marks are added by recordSpellingError and removed by the clearing
 * methods, and redrawMarks then lays out the affected lines.
 */
#include "LBDocument.h"

#include "LBPaneEditor.h"
#include "LBSpellCheckOperation.h"
#include "LBSpellChecker.h"
#include "LBTextServices.h"
#include "spellSearch.h"

#include "BWAppDelegate.h"
#include "BWArrayCP.h"
#include "BWKernel.h"
#include "NotificationCenter.h"
#include "bwSnippets.h"
#include "bwStrings.h"
#include "edit/editChange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "links/proofState.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"
#include "text/spellMarks.h"
#include "text/visibleText.h"
#include "text/words.h"

#include <QTimer>

#include <algorithm>

const QString kIgnoreSpellingNotification = QStringLiteral("lmb.ignoreSpelling");

namespace {

// No link conversion has moved text since the check started.
constexpr int32_t kNothingInvalidated = 2000000000;

} // namespace

LBSpellChecker *LBDocument::spellChecker()
{
    return SystemSpellChecker();
}

// The rules use m_languages as it stands, so callers run setSpellingLanguages first to pick up the
// current choice.
LBSpellingRules LBDocument::spellingRules()
{
    return {spellChecker(), m_languages, m_localDictionary};
}

// A single language from the application delegate wins over the checker's preferred ones. With
// neither a delegate choice nor a checker the list ends up empty.
void LBDocument::setSpellingLanguages()
{
    const BWAppDelegate *delegate = BWKernel::appDelegate();
    if (const std::optional<QString> single = delegate ? delegate->singleSpellingLanguage() : std::nullopt) {
        m_languages = {*single};
        return;
    }
    LBSpellChecker *checker = spellChecker();
    m_languages = checker ? checker->preferredLanguages() : QStringList();
}

QStringList LBDocument::guessesForWord(const QString &word)
{
    setSpellingLanguages();
    return GuessesForWord(spellingRules(), word);
}

void LBDocument::startBackgroundSpellCheck()
{
    // No check starts while changes are locked, and a spelling operation that is already running
    // is left to finish.
    if (m_changeLockCount != 0 || runningOperation(LBOperationKind::Spelling))
        return;
    setSpellingLanguages();
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    m_linkInvalidation = kNothingInvalidated;
    auto operation = std::make_unique<LBSpellCheckOperation>(
        m_lumaretDoc, spellingRules(), std::pair{selection.firstCp, selection.limitCp}, shouldCorrectSpelling());
    // The plain pointer is taken before the move empties the unique_ptr. It is used again only
    // after startOperation has accepted the operation.
    LBSpellCheckOperation *started = operation.get();
    if (!startOperation(std::move(operation)))
        return;
    m_spellSequenceID = started->sequenceID();
    m_spellCandidate = 0;
}

void LBDocument::processSpelling(const LBSpellReport &report, uint32_t sequenceID)
{
    // A report from an earlier check describes older text, so its number no longer matches and it
    // is dropped whole.
    if (m_closing || sequenceID != m_spellSequenceID)
        return;
    // Text at or after a converted link has moved since the check read it.
    for (const auto &[first, limit] : report.clean) {
        // With a link converted at 500, a clean range 100 to 300 still counts, but one that starts
        // at 520 is skipped because its positions no longer fit the text.
        if (first >= m_linkInvalidation)
            continue;
        UpdateProofRange({m_lumaretDoc, first, limit}, false, 1);
        clearSpellingErrorFrom(first, limit);
    }
    // The runs are consolidated once, after the loop has entered the clean ranges, and also when
    // the report names no word.
    ConsolidateProofState(m_lumaretDoc);
    if (report.wordFirst == kNoCp || report.wordFirst >= m_linkInvalidation)
        return;
    const DocRange word{m_lumaretDoc, report.wordFirst, report.wordLimit};
    // A word that has to wait is only remembered by its start; it gets no mark and no correction
    // yet.
    if (report.wait) {
        m_spellCandidate = report.wordFirst;
    } else if (!report.correction.isEmpty()) {
        // A correction changes the text, and a change stops the background
        // work, the finished check too, which is still handing over its
        // findings: it waits for the event loop, and is dropped when a newer
        // check started or the word is no longer there.
        QTimer::singleShot(0, [this, word, found = report.word, correction = report.correction, sequenceID] {
            // The order of the tests matters: isDocument comes first because the document may be
            // gone when the timer fires and no member may be read then. The length test comes
            // before the text is extracted, so the range still lies within the user's text.
            if (isDocument(this) && !m_closing && sequenceID == m_spellSequenceID
                && word.limitCp <= m_lumaretDoc->userLength && ExtractPlainText(word, false) == found)
                autoCorrect(word, correction);
        });
    } else {
        recordSpellingError(word, false);
    }
}

void LBDocument::autoCorrect(DocRange range, const QString &word)
{
    documentWillChange();
    ReplaceRangeWithString(&range, CurrentPane(m_lumaretDoc), word);
    documentDidChange();
    m_backgroundChanges = true;
}

// Searches from the selection to the end of the document without wrapping round. A found word
// becomes the selection, so the next call goes on behind it; when nothing is found, the shown word
// is emptied and a beep sounds.
void LBDocument::checkSpelling()
{
    if (isLocked())
        return;
    setSpellingLanguages();
    const LBSpellingRules rules = spellingRules();
    Pane *pane = CurrentPane(m_lumaretDoc);
    const SelectState &selection = pane->selectState;
    int32_t cp = selection.firstCp;
    // A selected range starts the search at the limit of its last word. A caret at 12 in a word
    // that starts at 10 skips to that word's limit, while a caret at 10 stays put, so the word
    // behind it is still checked.
    if (selection.limitCp > selection.firstCp) {
        cp = WordLimit(m_lumaretDoc, pane, selection.limitCp - 1, false);
    } else if (const int32_t start = WordStart(m_lumaretDoc, pane, cp); start != cp) {
        cp = WordLimit(m_lumaretDoc, pane, cp, false);
    }
    const int32_t last = m_lumaretDoc->documentLength - 1;
    while (cp < last) {
        DocRange paragraph;
        FetchParaProps(m_lumaretDoc, pane, cp, &paragraph, nullptr);
        DocRange word{m_lumaretDoc, cp, std::min(paragraph.limitCp, last)};
        // The step is taken before the tests below so that each continue moves on. It must follow
        // the line that builds word, which needs the old cp, and cp + 1 guarantees progress even
        // if the paragraph's limit is not beyond cp.
        cp = std::max(paragraph.limitCp, cp + 1);
        // A paragraph of one position or less has no word to check.
        if (paragraph.limitCp - paragraph.firstCp <= 1)
            continue;
        // The range goes in as the stretch to search and is used afterwards as the place of the
        // misspelt word.
        const QString misspelt = FindMisspelling(rules, &word, pane, nullptr);
        if (misspelt.isEmpty())
            continue;
        showBadWord(misspelt);
        recordSpellingError(word, true);
        return;
    }
    showBadWord(QString());
    if (LBTextServices *services = CurrentLBTextServices())
        services->beep();
}

// Adds a word to the document's own dictionary after cleaning it. A locked document, an empty
// result or a word already listed changes nothing; that comparison respects case, though the sort
// order does not.
void LBDocument::rememberWord(const QString &word)
{
    const QString cleaned = cleanUp(word, false, false).value_or(QString());
    if (isLocked() || cleaned.isEmpty() || m_localDictionary.contains(cleaned))
        return;
    m_localDictionary.append(cleaned);
    std::sort(m_localDictionary.begin(), m_localDictionary.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    platform::NotificationCenter::defaultCenter().postNotification(kIgnoreSpellingNotification, this);
    // The mark at the selection goes whatever its text is, then the marks elsewhere whose text
    // matches the cleaned word.
    clearSpellingError();
    clearGoodWordMarks(cleaned);
}

void LBDocument::correctWord(const QString &replacement)
{
    if (isLocked())
        return;
    // The mark is cleared while the selection still covers the old word, since the edit below
    // moves the selection. The undo name comes last because it applies to the step the edit has
    // just made.
    clearSpellingError();
    LBPaneEditor editor = activeEditor();
    if (replacement.isEmpty())
        editor.deleteForward(false, false, false);
    else
        editor.insert(replacement, false, false);
    setLastUndoName(kUndoNameReplace);
}

// Marks are drawn by the line layout: the lines that show the range are laid
// out again, and the views redraw once the event loop is idle.
void LBDocument::redrawMarks(const DocRange &range)
{
    EditChange change = RelayChange(range, false);
    change.layOut = true;
    FollowEdit(change);
    platform::NotificationCenter::defaultCenter().enqueueNotification(kRedrawNotification, this);
}

// Replaces the marks that meet the word by one new mark. For a word 20 to 25 and an old mark 18 to
// 22, the old mark goes, the new one covers 20 to 25, and 18 to 25 is redrawn.
void LBDocument::recordSpellingError(DocRange word, bool select)
{
    LumaretDoc *document = m_lumaretDoc;
    if (select)
        SelectCpsCore(document, CurrentPane(document), word.firstCp, word.limitCp, true, false);
    // The table is made on first use. If that fails no mark is recorded, but the selection above
    // has already been made.
    if (!document->spellingLocations
        && !MakeTable(document->spellingLocations, 20, document->documentLength, BWArrayCP::kShiftAtEdit))
        return;
    BWArrayCP *marks = document->spellingLocations;
    DocRange redraw = word;
    const auto removeMark = [&](uint64_t index) {
        const DocRange mark = MarkRange(document, index);
        redraw.firstCp = std::min(redraw.firstCp, mark.firstCp);
        redraw.limitCp = std::max(redraw.limitCp, mark.limitCp);
        marks->deleteEntryAtIndex(index);
    };
    // The comparison includes equality, so a mark that ends exactly where the word starts is
    // removed as well.
    if (const uint64_t covering = MarkAtOrBefore(document, word.firstCp);
        covering != kBWNotFound && MarkRange(document, covering).limitCp >= word.firstCp)
        removeMark(covering);
    if (uint64_t next = 0; marks->cpAfterCp(word.firstCp, &next) >= 0 && marks->cpAtIndex(next) <= word.limitCp)
        removeMark(next);
    // A mark does not start inside a link. With a link 40 to 48 and a word 40 to 52, the mark
    // covers 48 to 52; a word that ends within the link gets none.
    if (DocRange link{document, word.firstCp, word.firstCp};
        CpIsWithinKnot(document, word.firstCp, kKnotLink, &link, false)) {
        UpdateProofRange(link, false, 1);
        word.firstCp = link.limitCp;
    }
    // An entry sits at the word's start and holds its length as the value. Inserting it at the
    // index of the next later position keeps the table in text order.
    if (word.limitCp > word.firstCp) {
        const auto length = uint32_t(word.limitCp - word.firstCp);
        marks->insertEntry(&length, marks->indexOfCpAfter(word.firstCp), word.firstCp);
    }
    redrawMarks(redraw);
}

bool LBDocument::spellingErrorAt(int32_t cp) const
{
    return SpellingErrorAt(m_lumaretDoc, cp);
}

void LBDocument::clearSpellingError()
{
    const SelectState &selection = CurrentPane(m_lumaretDoc)->selectState;
    clearSpellingErrorFrom(selection.firstCp, selection.limitCp);
}

void LBDocument::clearSpellingErrorFrom(int32_t from, int32_t to)
{
    BWArrayCP *marks = m_lumaretDoc->spellingLocations;
    if (!marks || marks->count() == 0)
        return;
    // The search begins with the mark at or before the range, because a mark that starts earlier
    // can reach into it. Without one it begins at the first later mark, if there is any.
    uint64_t index = MarkAtOrBefore(m_lumaretDoc, from);
    if (index == kBWNotFound && marks->cpAfterCp(from, &index) < 0)
        return;
    std::optional<DocRange> removed;
    // The first mark goes when it overlaps the range; the ones after it also
    // when they merely touch its start.
    for (bool first = true; index < marks->count(); first = false) {
        const DocRange mark = MarkRange(m_lumaretDoc, index);
        // For the range 30 to 40, a first mark 25 to 30 stays and the loop looks at the next; 38
        // to 42 goes; a later one at 40 ends the loop, since the marks are in text order.
        if (mark.firstCp >= to || (first ? mark.limitCp <= from : mark.limitCp < from)) {
            if (!first)
                break;
            ++index;
            continue;
        }
        removed = removed ? DocRange{m_lumaretDoc, std::min(removed->firstCp, mark.firstCp),
                                     std::max(removed->limitCp, mark.limitCp)}
                          : mark;
        // The index stays as it is, because the next mark moves into the freed place. The union in
        // removed lets one redraw serve all the deletions.
        marks->deleteEntryAtIndex(index);
    }
    if (removed)
        redrawMarks(*removed);
}

void LBDocument::clearGoodWordMarks(const QString &word)
{
    BWArrayCP *marks = m_lumaretDoc->spellingLocations;
    if (!marks || word.isEmpty())
        return;
    // Going backwards keeps the indexes still to visit valid after a deletion, and the test before
    // the decrement copes with an empty table.
    for (uint64_t index = marks->count(); index-- > 0;) {
        const DocRange mark = MarkRange(m_lumaretDoc, index);
        // The cheap length test spares most marks the text extraction.
        if (mark.limitCp - mark.firstCp == word.size() && isFuzzyEqualToString(ExtractPlainText(mark, false), word)) {
            marks->deleteEntryAtIndex(index);
            redrawMarks(mark);
        }
    }
}

// Resets the proof runs to a single one with both states zero, so nothing counts as checked, and
// then drops all marks. Without marks there is nothing to redraw and the method ends early.
void LBDocument::clearSpelling()
{
    LumaretDoc *document = m_lumaretDoc;
    if (const ProofRuns runs = document->proofScanStates; runs && runs->count() > 0) {
        runs->deleteEntries(runs->count() - 1, 1);
        runs.setValueAt(0, ProofStates{0, 0});
    }
    BWArrayCP *marks = document->spellingLocations;
    if (!marks || marks->count() == 0)
        return;
    marks->setCount(0, document->documentLength);
    redrawMarks({document, KnotLimitCp(document, 0), document->documentLength - 1});
}
