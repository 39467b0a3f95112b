/*
 * Pins down the reading order of notes, first for pairs of frames and then for whole lists. Notes
 * whose heights overlap compare by their left edges, others by their tops. The sort is checked
 * against a known answer on a small page, and on random frames just for keeping the same notes.
 */
#include "Core/noteOrder.h"
#include "Model/NBNote.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>

namespace {

std::shared_ptr<NBNote> NoteAt(const QRectF &frame)
{
    std::shared_ptr<NBNote> note = NBNote::createNote(QString(), kNoteTypeDrawing);
    note->setFrame(frame);
    return note;
}

} // namespace

TEST(NoteOrder, RowsThenColumns)
{
    // In the first case the heights 100 to 150 and 80 to 130 overlap, so left 10 goes before left
    // 200 and the answer is -1. The two bottom edge cases both expect 1: swapping the arguments
    // there does not flip the sign.
    const struct {
        const char *what;
        QRectF first, second;
        int32_t answer;
    } cases[] = {
        {"side by side, overlapping heights: left first though the right starts higher", QRectF(10, 100, 50, 50),
         QRectF(200, 80, 50, 50), -1},
        {"the same, arguments swapped", QRectF(200, 80, 50, 50), QRectF(10, 100, 50, 50), 1},
        {"one below the other: top first though the lower lies further left", QRectF(300, 10, 50, 50),
         QRectF(10, 100, 50, 50), -1},
        {"the same, arguments swapped", QRectF(10, 100, 50, 50), QRectF(300, 10, 50, 50), 1},
        {"a top on the other's bottom edge, as first argument: rows", QRectF(10, 60, 50, 50), QRectF(300, 10, 50, 50),
         1},
        {"a top on the other's bottom edge, as second argument: columns", QRectF(300, 10, 50, 50),
         QRectF(10, 60, 50, 50), 1},
        {"same place", QRectF(10, 10, 50, 50), QRectF(10, 10, 20, 20), 0},
        {"equal tops: the left one first", QRectF(40, 10, 50, 0),
         QRectF(10, 10, 50, 50), 1},
    };
    for (const auto &c : cases) {
        const std::shared_ptr<NBNote> first = NoteAt(c.first);
        const std::shared_ptr<NBNote> second = NoteAt(c.second);
        EXPECT_EQ(CompareNotePositions(first.get(), second.get()), c.answer) << c.what;
    }
    // A missing note is an empty frame at the origin.
    const std::shared_ptr<NBNote> below = NoteAt(QRectF(10, 100, 50, 50));
    EXPECT_EQ(CompareNotePositions(nullptr, below.get()), -1);
    EXPECT_EQ(CompareNotePositions(below.get(), nullptr), 1);
}

TEST(NoteOrder, SortingKeepsEveryNoteOnce)
{
    // Reading order of a simple page, equal ones as they came.
    std::vector<std::shared_ptr<NBNote>> page = {NoteAt(QRectF(300, 10, 50, 50)), NoteAt(QRectF(10, 100, 50, 50)),
                                                 NoteAt(QRectF(10, 20, 50, 50)), NoteAt(QRectF(200, 90, 50, 50))};
    // Copied before the sort, so the indices mean the original places. Tops 20 and 10 share a row,
    // as do 100 and 90, and within each row the smaller left comes first.
    const std::vector<std::shared_ptr<NBNote>> expected = {page[2], page[0], page[1], page[3]};
    SortNotesByPosition(page);
    EXPECT_EQ(page, expected);

    // Overlapping notes make answers that are no order; the sort must still
    // give back every note exactly once.
    std::mt19937 random(125);
    std::uniform_int_distribution<int> place(0, 400);
    std::uniform_int_distribution<int> size(0, 120);
    std::vector<std::shared_ptr<NBNote>> notes;
    for (int index = 0; index < 2000; ++index)
        notes.push_back(NoteAt(QRectF(place(random), place(random), size(random), size(random))));
    QSet<const NBNote *> before;
    for (const std::shared_ptr<NBNote> &note : notes)
        before.insert(note.get());
    SortNotesByPosition(notes);
    ASSERT_EQ(notes.size(), 2000u);
    QSet<const NBNote *> after;
    for (const std::shared_ptr<NBNote> &note : notes)
        after.insert(note.get());
    // The sets alone would hide a duplicate; with the size still 2000, one note given twice means
    // another is lost and the sets differ.
    EXPECT_EQ(after, before);
}
