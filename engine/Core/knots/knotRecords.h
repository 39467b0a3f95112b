#pragma once

#include <cstdint>
#include <type_traits>

struct LumaretDoc;

// The kind of a knot; 0 means any type in look-ups.
enum KnotType : uint32_t {
    kKnotAny = 0,
    kKnotAutonum = 1,
    kKnotBookmark = 2,
    kKnotChapter = 3,
    kKnotCheckbox = 4,
    kKnotDivider = 5,
    kKnotLink = 6,
    kKnotList = 7,
    kKnotNote = 8,
    kKnotPicture = 9,
    kKnotShort = 10,
    kKnotTable = 11,
    kKnotRow = 12,
    kKnotTag = 13,
    kKnotToc = 14,
    kKnotTocEntry = 15,
    kKnotVariable = 16,
};
inline constexpr uint32_t kKnotTypeCount = 17;

// The place of a kink in its knot.
enum KinkRole : uint32_t {
    kKinkSingle = 0,
    kKinkStart = 1,
    kKinkMiddle = 2,
    kKinkEnd = 3,
};

// The kink characters: U+0000 inside a line, U+0001 where the kink also ends a paragraph.
inline constexpr char16_t kKinkInLine = 0x0000;
inline constexpr char16_t kKinkParaEnd = 0x0001;

// The data of one entry of a document's knots table, at its kink's cp.
struct KinkEntry
{
    KnotType knotType;
    KinkRole kinkRole;
    uint32_t propertyIndex;  // 0xFFFFFFFF none
    uint32_t value;          // type-specific
    uint32_t extra;          // type-specific
    uint16_t half1;          // picture zoom, variable format
    uint16_t half2;          // picture opacity
};
static_assert(std::is_trivially_copyable_v<KinkEntry> && sizeof(KinkEntry) == 24,
              "kink entries keep the widths of the stored records");

// No knot has more kinks: a table has at most 25 columns.
inline constexpr int kMaxKinks = 26;

// The answer of a knot look-up; empty while firstCp and limitCp are -1.
struct KnotInfo
{
    LumaretDoc *document;
    int32_t firstCp;  // the start (or single) kink
    int32_t limitCp;  // after the end (or single) kink
    KinkEntry kink;   // copy of the start kink's entry
    uint32_t kinkIndex;  // of the start kink in knots; 0xFFFFFFFF when no knot was found
    uint32_t extentClass;
    uint32_t kinkCount;     // 0 when no knot was found
    uint32_t kinkPosition;  // the last kink at or before the looked-up cp
    int32_t kinkCps[kMaxKinks];
};
static_assert(std::is_trivially_copyable_v<KnotInfo>, "KnotInfo is a plain record");

// The cells of a table row knot: its kinks but the closing one.
inline int32_t ColumnCount(const KnotInfo &row)
{
    return row.kinkCount > 0 ? int32_t(row.kinkCount) - 1 : 0;
}

// How a knot type behaves.
struct KnotDescriptor
{
    uint32_t extentClass;   // 0 atomic, 1 fixed set of kinks, 2 variable extent
    uint32_t redrawReason;  // handed to the display code after inserting or deleting one
    uint32_t lineKink;      // clickable kink kind of a formatted line; 12 none
    uint8_t paragraphKnot;  // occupies whole paragraphs
    uint8_t container;      // may hold other knots
    uint16_t midChar;       // the character of a middle kink
    uint16_t endChar;       // of the end kink, or of an atomic knot's single kink
    uint32_t kinkCount;     // of a new knot; 0 for a row (the caller says)
};

extern const KnotDescriptor __knotDescs[kKnotTypeCount];

// The descriptor of a type; an unknown type answers type 0's.
const KnotDescriptor &KnotDescriptorFor(uint32_t knotType);
