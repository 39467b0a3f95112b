#pragma once

#include "LBBackgroundOperation.h"
#include "spellSearch.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// One finding of a background spelling check, applied on the main thread in
// the order found: text checked and found right (first and limit cps), then
// optionally a misspelt word, which waits unmarked while it touches the
// selection, or is replaced by its correction.
struct LBSpellReport
{
    std::vector<std::pair<int32_t, int32_t>> clean;
    int32_t wordFirst = kNoCp;  // kNoCp: no word
    int32_t wordLimit = kNoCp;
    QString word;
    bool wait = false;
    QString correction;
};

// The background spelling check of a document, on the worker thread
// "lumaret.spelling" in the operation's copy. It checks the stretches of the
// body whose spelling state is still 0, widened to whole words, a paragraph
// at a time, and reports the misspelt words not yet marked. With correction
// on, the first misspelt word that may be corrected ends the scan: the
// correction changes the text, and the change starts the next check.
class LBSpellCheckOperation : public LBBackgroundOperation
{
public:
    // The selection (first and limit cps) is the current pane's when the
    // check starts; the rules travel as a copy.
    LBSpellCheckOperation(const LumaretDoc *document, LBSpellingRules rules, std::pair<int32_t, int32_t> selection,
                          bool correct);

    const std::vector<LBSpellReport> &reports() const { return m_reports; }

    void deliver(LBDocument *document) override;

protected:
    bool scan(const LumaretDoc *copy) override;

private:
    bool stopped() const { return isCancelled() || m_corrected; }
    void checkStretch(LumaretDoc *document, Pane *pane, int32_t first, int32_t limit);
    void report(LumaretDoc *document, const DocRange &word, const DocRange &paragraph, const QString &misspelt);
    bool mayAutoCorrect(LumaretDoc *document, const DocRange &word, const DocRange &paragraph) const;
    void addClean(int32_t first, int32_t limit);

    LBSpellingRules m_rules;
    std::pair<int32_t, int32_t> m_selection;
    bool m_correct;
    bool m_corrected = false;
    std::vector<std::pair<int32_t, int32_t>> m_clean;
    std::vector<LBSpellReport> m_reports;
};
