#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The words a font has met, by a 32-bit print of their hash: a word is kept
// when a text holds it again, so that words which never come again fill no
// table. It remembers as many words as the font keeps at most, so that the
// words of a long document are still known when its next layout meets them;
// its memory grows with the words met (four to eight bytes each), and it
// starts afresh when full. Two words whose prints are equal count as one,
// which at worst keeps a word met once.
class MetWords
{
public:
    explicit MetWords(std::size_t mostWords);

    // Whether a word of this hash was met before; remembers it if not.
    bool metBefore(std::size_t hash);
    void clear();

private:
    std::size_t m_mostWords;
    std::vector<uint32_t> m_slots;  // 0 is empty; a power of two, at most half full
    std::size_t m_count = 0;
    int m_shift = 32;  // 32 less the bits of a slot index

    void insert(uint32_t print);  // a print not held yet, into a slot free for it
    void grow();
};
