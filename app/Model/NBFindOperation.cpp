/*
 * Narrows a page's notes to its text documents and starts a separate find in each. Notes are held
 * weakly between construction and start, so one deleted meanwhile is skipped, not kept alive.
 */
#include "Model/NBFindOperation.h"

#include "LBFindOperation.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTextNote.h"

NBFindOperation::NBFindOperation(const std::vector<std::shared_ptr<NBNote>> &notes)
{
    for (const std::shared_ptr<NBNote> &note : notes) {
        if (note->noteType() != kNoteTypeText && note->noteType() != kNoteTypeTitle)
            continue;
        if (auto text = std::dynamic_pointer_cast<NBTextNote>(note))
            m_notes.push_back(text);
    }
}

int NBFindOperation::start()
{
    if (m_string.isEmpty())
        return 0;
    int started = 0;
    for (const std::weak_ptr<NBTextNote> &weak : m_notes) {
        const std::shared_ptr<NBTextNote> note = weak.lock();
        NBLumaretDocument *document = note ? note->document() : nullptr;
        if (!document || !document->lumaretDoc())
            continue;
        // Only finds that the document agrees to start are counted.
        if (document->startPageFind(std::make_unique<LBFindOperation>(document->lumaretDoc(), m_string, m_options)))
            ++started;
    }
    return started;
}
