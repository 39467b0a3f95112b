#pragma once

#include <cstdint>

// The atoms of each property type: what one atom of a molecule sets. Every
// look-up (width, target field, undo descriptor, native tag, RTF control word,
// description) reads this one table.

enum class AtomKind : uint32_t {
    NoField = 0,  // no field of its own
    Flag,
    Integer,
    Enum,
    Measure,
    LineWidth,
    Height,
    Multiple,
    Size,
    RelativeSize,
    Font,
    Colour,
    Index,
    CharFormatRef,
    Text,
    Tab,
    Marker,
    TextBoxes,
};

struct AtomDescriptor
{
    uint8_t atomId;
    uint8_t width;  // value width in bytes: 0, 1, 2, 4, 10, 12 or 80
    AtomKind kind;
    uint32_t fieldOffset;     // within the type's layout
    uint32_t undoDescriptor;  // recorded when a change of this atom alone is applied
    const char *tag;          // element tag of the native format; null none
    const char *rtfWord;      // RTF control word; null none
    const char *description;  // "%@" stands for the value's text; null none
    uint32_t element;         // array element the atom sets, else 0
};

// Number of atom ids of a property type (0 for types without atoms).
uint32_t AtomCount(int32_t propType);

// The descriptor of an atom id of a type; null outside the table.
const AtomDescriptor *AtomDescriptorFor(int32_t propType, uint32_t atomId);

// Paragraph atoms with a meaning of their own.
inline constexpr uint8_t kAtomStyle = 1;
inline constexpr uint8_t kAtomPlain = 2;
inline constexpr uint8_t kParaAtomDeleteTab = 23;
inline constexpr uint8_t kParaAtomSetTab = 24;
inline constexpr uint8_t kParaAtomAddTab = 32;
inline constexpr uint8_t kParaAtomClearTabs = 33;
