#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

// A word a font keeps: the x of each of its units from its start and one
// past its end (1/64 pt), and how far its glyphs ink past its advance.
struct ShapedWord
{
    static constexpr int32_t kUnknownOverhang = -1;  // until a fit first asks for it

    int32_t *x = nullptr;  // length + 1 entries
    const char16_t *units = nullptr;
    int32_t length = 0;
    int32_t overhang = kUnknownOverhang;  // of the whole word as a line
    uint32_t print = 0;  // its hash, to find it again when the index grows
    // Of its first units as a line, for the break opportunities inside it (rare).
    std::unique_ptr<std::vector<std::pair<int32_t, int32_t>>> innerOverhangs;

    QStringView text() const { return {units, length}; }
};

// The words a font keeps, packed: their units and x lie in large blocks and
// their records in a list that never moves them, so that a line may hold a
// word while more are added, and a long document's words take some hundred
// bytes each instead of three allocations. Found by their hash.
class KeptWords
{
public:
    const ShapedWord *find(QStringView word, std::size_t hash) const;
    ShapedWord *find(QStringView word, std::size_t hash)
    {
        return const_cast<ShapedWord *>(std::as_const(*this).find(word, hash));
    }
    bool contains(QStringView word, std::size_t hash) const { return find(word, hash) != nullptr; }
    // A new word (not kept yet), its x all 0 for the caller to fill.
    ShapedWord &add(QStringView word, std::size_t hash);
    std::size_t size() const { return m_words.size(); }
    void clear();

private:
    // Large enough for a run of short words, small enough not to weigh on a
    // font that keeps a few.
    static constexpr std::size_t kBlockBytes = 16 * 1024;

    std::deque<ShapedWord> m_words;
    std::vector<uint32_t> m_index;  // a word's place in m_words + 1; 0 is empty; at most half full
    int m_shift = 32;  // 32 less the bits of an index slot

    // Blocks handed out front to back; the free part of the last one.
    template <typename Unit>
    struct Blocks
    {
        std::vector<std::unique_ptr<Unit[]>> blocks;
        Unit *next = nullptr;
        Unit *end = nullptr;

        Unit *take(std::size_t count);
    };
    Blocks<int32_t> m_x;
    Blocks<char16_t> m_units;

    void place(uint32_t word);  // into the index, which has room
    void growIndex();
};
