#include "Model/NBPage.h"

NBPageGrid NBPage::pageGrid() const
{
    return NBPageGrid{m_ruleLine, m_snapToGrid, m_alignTextToGrid};
}

std::vector<NBLayoutNote> NBPage::layoutNotes() const
{
    // Text zidir cannot yet be cut between their lines: they move to the
    // next sheet whole until their kind answers breakByLine.
    std::vector<NBLayoutNote> notes;
    for (const std::shared_ptr<NBNote> &note : this->notes())
        notes.push_back(NBLayoutNote{note->adjustedFrame(), note->noteType(), note->locked(), {}});
    return notes;
}
