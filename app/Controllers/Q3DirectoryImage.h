#pragma once

#include "Controllers/Q3ElementLocator.h"
#include "Core/Q3DB.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The directory as the next commit writes it: its 64-byte entries in file
// order, kept encoded between commits, so that a commit encodes only the
// entries that changed and writes only those into a directory slot that
// holds an earlier version of the same directory.
//
// An entry keeps its index while it lives; a removed entry's index takes the
// last entry, so the entries stay packed and a removal changes at most one
// index. The first entry (the notebook's) is never moved by a removal.
// Free blocks are entries like the others, keyed by their location; a block
// that becomes free takes the index of one that no longer is.
//
// The entries that share the first 4 KB of a slot with the directory's
// prefix (written at every commit) are kept for those changed recently: an
// entry that changes further on trades places with one there that changed
// in neither of the last two commits, so that the small commits of a
// session, which change the same few entries again and again, write one run
// from the prefix instead of pages scattered over the slot.
//
// For each of the two slots the image remembers which indices changed since
// that slot was last written.
class Q3DirectoryImage
{
public:
    static constexpr int kSlots = 2;

    void clear();
    uint64_t count() const { return m_keys.size(); }
    // The entries of elements, the free blocks' left out.
    uint64_t elementCount() const { return uint64_t(m_elements.size()); }
    const uint8_t *entries() const { return m_entries.data(); }
    // The GUID of the first entry; empty when there is none.
    QString firstGuid() const;

    // Enters the element's entry, or changes it in place.
    void setElement(const QString &guid, const Q3DBDirectoryEntry &entry);
    void removeElement(const QString &guid);
    // Makes the FREE entries exactly the given blocks (distinct locations).
    // A block already listed keeps its index and its GUID.
    void setFreeBlocks(const std::vector<Q3ElementLocator> &blocks);

    // A run of entries by index: [first, first + count).
    struct Run {
        uint64_t first = 0;
        uint64_t count = 0;
    };
    // The indices that changed since the slot was last written, as ascending runs.
    std::vector<Run> changedRuns(int slot) const;
    // A commit wrote the slot: later changes belong to the next commit.
    void markWritten(int slot);
    // The slot holds nothing of this directory yet.
    void markAllChanged(int slot);

private:
    struct Key {
        QString guid;          // of an element; empty for a free block
        uint64_t location = 0; // of a free block
    };
    void put(uint64_t index, const Q3DBDirectoryEntry &entry);
    void append(const Key &key, const Q3DBDirectoryEntry &entry);
    // Adds the entry at the end.
    void extend(const Key &key, const uint8_t *record, uint64_t changedIn);
    // Sets the bytes at the index; whether they changed.
    bool store(uint64_t index, const uint8_t *record);
    void removeAt(uint64_t index);
    void markChanged(uint64_t index);
    void setIndex(const Key &key, uint64_t index);
    uint64_t nearPlaceToFree(const uint8_t *preferred) const;
    void swap(uint64_t first, uint64_t second);

    // The entries, and past count() those that were last: the bytes the
    // slots may hold there.
    std::vector<uint8_t> m_entries;
    std::vector<Key> m_keys;
    QHash<QString, uint64_t> m_elements;
    QHash<uint64_t, uint64_t> m_free;
    // Per index (past count() too), one bit per slot: changed since that slot was written.
    std::vector<uint8_t> m_changedMarks;
    std::vector<uint64_t> m_changed[kSlots];
    // Per index, the commit in which its entry last changed; commits are
    // counted by markWritten.
    std::vector<uint64_t> m_changedIn;
    uint64_t m_commit = 0;
};
