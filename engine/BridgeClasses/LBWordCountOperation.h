#pragma once

#include "LBBackgroundOperation.h"
#include "text/wordScan.h"

#include <QPointer>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <string>

class QObject;

// The background count of the characters, words and sentences of a range of
// a document, on the worker thread "lumaret.count" in the operation's
// snapshot, which takes the current pane's selection with it: a selection of
// table columns counts only the cells of those columns. The range is widened
// to whole words. A link counts by its display text, a variable by its value;
// pictures, bookmarks, check boxes and the other knots count nothing.
//
// A report is a map of "character", "word" and "sentence" (the counts so far),
// "total" (the length of the widened range) and "sofar" (how far the count has
// come in it). With reports before the end, one goes at the start and one
// whenever the percentage done changes; the final one goes when the document
// takes the result. A cancelled count sends no final report. Reports reach
// the report function on the main thread while the context lives.
class LBWordCountOperation : public LBBackgroundOperation
{
public:
    using Report = std::function<void(const QVariantMap &)>;

    LBWordCountOperation(const LumaretDoc *document, int32_t first, int32_t limit, QObject *context, Report report,
                         bool reportBeforeDone);

    uint64_t wordCount() const { return m_wordCount; }
    uint64_t sentenceCount() const { return m_sentenceCount; }
    uint64_t characterCount() const { return m_characterCount; }

    void deliver(LBDocument *document) override;

protected:
    bool scan(const LumaretDoc *copy) override;

private:
    // The sentences of the snapshot as the pane shows them, with the
    // paragraph last looked up.
    struct SentenceWalk
    {
        ShownText text;
        Pane *pane;
        DocRange paragraph;

        int32_t limitAt(int32_t cp);
    };

    bool countSentenceToLimit(SentenceWalk &sentences, int32_t limit);
    QVariantMap report() const;
    void sendUpdate();

    SelectState m_selection;
    int32_t m_scanFirst;
    int32_t m_scanLength;
    int32_t m_currentPosition = 0;
    QObject *m_target;
    QPointer<QObject> m_liveTarget;
    Report m_report;
    bool m_updateInProgress;
    uint64_t m_wordCount = 0;
    uint64_t m_sentenceCount = 0;
    uint64_t m_characterCount = 0;
    uint64_t m_percentDone = 0;
    // The worker's buffer for the text of the stretch being counted.
    std::u16string m_units;
};
