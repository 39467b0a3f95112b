#pragma once

#include <cstdint>

// Macintosh Word 3, 4 and 5 documents: one stream of big-endian data (no
// compound file). A file information block (FIB) at offset 0 locates the
// text (8-bit Mac OS Roman), the formatted disk pages (FKPs, 512 bytes each)
// and the tables below. Every read goes through Word5Bytes, which answers
// whether a range lies inside the file, so that offsets a damaged file gives
// are checked before they are followed.

// How a step of the import ends; the import answers the first that is not kDone.
enum class Word5Result
{
    kDone = 0,
    kWrongStructure = 1,  // the user is told the structure is wrong
    kFailed = 2,          // any other failure; no message of the reader's own
};

inline constexpr uint16_t kWord45Ident = 0xFE37;
inline constexpr uint16_t kWord3Ident = 0xFE34;
// nFib above this: formatting, fonts and styles are read; otherwise text only.
inline constexpr uint16_t kWord5TextOnlyFib = 24;
inline constexpr uint32_t kWord5FibBytes = 256;
inline constexpr uint32_t kWord5PageBytes = 512;
// A PAPX, in the FKPs and the style sheet: an stc byte, six bytes not read,
// then its property modifiers.
inline constexpr uint32_t kWord5PapxHeaderBytes = 7;
// What file byte 1 (a picture or special character) is stored as.
inline constexpr char16_t kWord5Placeholder = 0x2022;

// The file's bytes, read big-endian. Reads are only made after has() said
// that the range lies inside.
class Word5Bytes
{
public:
    Word5Bytes(const uint8_t *data, uint32_t length) : m_data(data), m_length(length) {}

    uint32_t length() const { return m_length; }
    bool has(uint64_t offset, uint64_t count) const { return offset <= m_length && count <= m_length - offset; }
    const uint8_t *at(uint32_t offset) const { return m_data + offset; }
    uint8_t u8(uint32_t offset) const { return m_data[offset]; }
    uint16_t u16(uint32_t offset) const { return BigEndian16(m_data + offset); }
    uint32_t u32(uint32_t offset) const { return BigEndian32(m_data + offset); }

    static uint16_t BigEndian16(const uint8_t *bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }
    static uint32_t BigEndian32(const uint8_t *bytes)
    {
        return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    }

private:
    const uint8_t *m_data;
    uint32_t m_length;
};

// The FIB fields the reader uses, of either identifier (Word 3 fills only
// the text fields; its other fields stay 0).
struct Word5Fib
{
    uint16_t ident = 0;
    uint16_t nFib = 0;
    bool complex = false;  // the text is described by a piece table
    uint32_t fcMin = 0;
    uint32_t ccpText = 0;
    uint32_t ccpFtn = 0;
    uint32_t ccpHdd = 0;
    uint32_t fcStshf = 0;
    uint32_t fcPlcfbteChpx = 0;
    uint16_t cbPlcfbteChpx = 0;
    uint32_t fcPlcfbtePapx = 0;
    uint16_t cbPlcfbtePapx = 0;
    uint32_t fcDop = 0;
    uint16_t cbDop = 0;
    uint32_t fcClx = 0;
    uint16_t cbClx = 0;
    uint16_t cpnBteChp = 0;
    uint16_t cpnBtePap = 0;
    uint32_t fcSttbfFfn = 0;
    uint16_t cbSttbfFfn = 0;
};

// The FIB of a Word 4-5 document; the caller checked that 256 bytes are there.
Word5Fib ReadWord45Fib(const Word5Bytes &file);
// The FIB of a Word 3 document, its ccpText as the file gives it; the caller
// checked that 128 bytes are there.
Word5Fib ReadWord3Fib(const Word5Bytes &file);

// Logs "Word import failed - %d" with the code and answers the result, so
// that a failing step reads `return Word5Failure(5008, Word5Result::kWrongStructure)`.
Word5Result Word5Failure(int code, Word5Result result);
