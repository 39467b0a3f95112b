/*
 * Hands the page's grid settings and its zidir, in page order, to the layout code as plain
 * records.
 */
#include "Model/NBPage.h"

#include "Model/NBTextNote.h"

NBPageGrid NBPage::pageGrid() const
{
    return NBPageGrid{m_ruleLine, m_snapToGrid, m_alignTextToGrid};
}

std::vector<NBLayoutNote> NBPage::layoutNotes() const
{
    std::vector<NBLayoutNote> notes;
    for (const std::shared_ptr<NBNote> &note : this->notes()) {
        NBLayoutNote laidOut{note->adjustedFrame(), note->noteType(), note->locked(), {}};
        // Text is cut between its lines rather than moved whole.
        if (auto text = std::dynamic_pointer_cast<NBTextNote>(note); text && note->noteType() == kNoteTypeText)
            laidOut.breakByLine = [text](double, double top, double proposedEnd) {
                // The captured shared pointer keeps the text note alive as long as the record; the
                // sheet length is not needed here.
                return text->breakByLine(top, proposedEnd);
            };
        notes.push_back(std::move(laidOut));
    }
    return notes;
}
