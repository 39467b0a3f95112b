#include "Core/noteOrder.h"

#include "Model/NBNote.h"

#include <QRectF>

#include <algorithm>

int32_t CompareNotePositions(const NBNote *first, const NBNote *second)
{
    const QRectF a = first ? first->frame() : QRectF();
    const QRectF b = second ? second->frame() : QRectF();
    const bool otherRows = a.y() >= b.y() + b.height() || b.y() > a.y() + a.height();
    if (otherRows && a.y() != b.y())
        return a.y() < b.y() ? -1 : 1;
    if (a.x() == b.x())
        return 0;
    return a.x() < b.x() ? -1 : 1;
}

void SortNotesByPosition(std::vector<std::shared_ptr<NBNote>> &notes)
{
    // Bottom-up merges of runs of doubling width: each step takes the next
    // note from one of two runs by index, so a comparison can choose the run
    // but never move past either run's end.
    std::vector<std::shared_ptr<NBNote>> merged(notes.size());
    for (size_t width = 1; width < notes.size(); width *= 2) {
        for (size_t start = 0; start < notes.size(); start += 2 * width) {
            const size_t middle = std::min(start + width, notes.size());
            const size_t end = std::min(start + 2 * width, notes.size());
            size_t left = start;
            size_t right = middle;
            size_t out = start;
            while (left < middle && right < end)
                merged[out++] = CompareNotePositions(notes[right].get(), notes[left].get()) < 0 ? notes[right++]
                                                                                               : notes[left++];
            while (left < middle)
                merged[out++] = notes[left++];
            while (right < end)
                merged[out++] = notes[right++];
        }
        notes.swap(merged);
    }
}
