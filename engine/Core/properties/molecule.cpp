#include "properties/molecule.h"

#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "properties/atoms.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "host/fontFaces.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <cstdlib>
#include "bwUnaligned.h"

#include <cstring>

namespace {

constexpr uint32_t kInitialCapacity = 256;
constexpr uint32_t kGrowth = 256;
constexpr uint32_t kMaxEntryLength = 15;
constexpr uint32_t kTabPositionMask = 0x1FFFFFF;



uint32_t EntryLength(const AtomDescriptor *descriptor)
{
    return descriptor->width < 3 ? 4 : descriptor->width + 2u;
}

bool IsTabAtom(int32_t propType, uint32_t atomId)
{
    return propType == kPropPara && (atomId == kParaAtomDeleteTab || atomId == kParaAtomSetTab);
}

uint32_t TabPosition(uint32_t tab)
{
    return tab & kTabPositionMask;
}

uint8_t *FieldOf(PropertyRecord *record, const AtomDescriptor *descriptor)
{
    return record->props.bytes + descriptor->fieldOffset;
}

const uint8_t *FieldOf(const PropertyRecord &record, const AtomDescriptor *descriptor)
{
    return record.props.bytes + descriptor->fieldOffset;
}

void WriteValue(uint8_t *entryValue, const AtomDescriptor *descriptor, const void *value)
{
    if (!value || descriptor->width == 0)
        return;
    if (descriptor->width == 1) {
        const uint16_t widened = *static_cast<const uint8_t *>(value);
        std::memcpy(entryValue, &widened, sizeof widened);
        return;
    }
    std::memcpy(entryValue, value, descriptor->width);
}

// The record of a style: its first formatting, or its second (the character
// record of a paragraph style). False when the index names no stored record.
bool StyleRecord(LumaretDoc *document, uint32_t styleIndex, bool second, PropertyRecord *record)
{
    if (styleIndex >= kBuiltinStyleBase && styleIndex < kPseudoStyleBase)
        styleIndex = StyleIndexForStyleId(document, styleIndex - kBuiltinStyleBase, true);
    else if (styleIndex >= kPseudoStyleBase)
        styleIndex = 0;
    if (styleIndex >= document->styles->count())
        return false;
    StyleEntry entry;
    document->styles->getEntry(&entry, styleIndex);
    const uint32_t index = second ? entry.secondFormatting : entry.firstFormatting;
    if (index >= document->properties->count())
        return false;
    document->properties->getEntry(record, index);
    return true;
}

// The character record of the paragraph style at a cp (-1: "Normal").
bool ParagraphStyleCharacters(LumaretDoc *document, int32_t cp, PropertyRecord *record)
{
    uint32_t paragraphStyle = 0;
    if (cp != kNoCp) {
        PropertyRecord paragraph;
        DocRange range{};
        FetchMainTextParaProps(document, cp, &range, &paragraph);
        paragraphStyle = paragraph.props.paraProps.styleIndex;
    }
    return StyleRecord(document, paragraphStyle, true, record);
}

// The record the style of a given index makes: a style atom's new record, or
// with plain the record's own style's.
void TakeStyleRecord(LumaretDoc *document, int32_t cp, PropertyRecord *record, uint32_t styleIndex)
{
    PropertyRecord styled;
    bool found;
    const int32_t propType = record->propType;
    if (propType == kPropChar && styleIndex == 0) {
        found = ParagraphStyleCharacters(document, cp, &styled);
    } else if ((propType == kPropTable || propType == kPropList) && styleIndex == 0) {
        SetDefaultProperties(document, propType, &styled);
        found = true;
    } else if (propType == kPropChapter) {
        SetOwnStyleIndex(record, styleIndex);
        return;
    } else {
        found = StyleRecord(document, styleIndex, false, &styled);
    }
    if (!found || styled.propType != propType) {
        BW_ASSERT_FAILED("properties.styleIndex is wrong");
        SetOwnStyleIndex(record, styleIndex);
        return;
    }
    const uint32_t tableIndex = record->tableIndex;
    *record = styled;
    record->tableIndex = tableIndex;
    // A character style 0 takes the paragraph style's characters, whose own index is 0.
    if (OwnStyleIndex(*record) != uint16_t(styleIndex) && !(propType == kPropChar && styleIndex == 0))
        BW_ASSERT_FAILED("properties.styleIndex is wrong");
}

// A font's face without bold or italic, when the font is such a face.
void DropFontTrait(CharProperties *characters, bool bold)
{
    const FontNameList names = FontNamesSnapshot();
    if (characters->fontIndex >= names->size())
        return;
    const QString face = FontFaceWithoutTrait(names->at(characters->fontIndex), bold);
    if (!face.isEmpty())
        characters->fontIndex = uint16_t(IndexOfFont(face));
}

void ApplyText(uint16_t *field, const uint8_t *value)
{
    uint16_t text[5] = {};
    const uint16_t count = ReadUnaligned<uint16_t>(value);
    if (count != 0 && (count >> 8) == 0) {
        text[0] = uint16_t(count > 4 ? 4 : count);
        for (uint16_t i = 1; i <= text[0]; ++i)
            text[i] = ReadUnaligned<uint16_t>(value + 2 * i);
    } else if (count != 0) {
        // A count byte and one-byte characters.
        const uint8_t byteCount = value[0];
        text[0] = uint16_t(byteCount > 4 ? 4 : byteCount);
        for (uint16_t i = 1; i <= text[0]; ++i) {
            const uint8_t c = value[i];
            if (c == 165)
                text[i] = 0x2022;
            else {
                BW_ASSERT(c < 127, "Need special handling for prefix or suffix?");
                text[i] = c;
            }
        }
    }
    std::memcpy(field, text, sizeof text);
}

void InsertTab(ParaProperties *paragraph, uint32_t at, uint32_t tab)
{
    if (paragraph->tabCount >= kMaxTabs)
        paragraph->tabCount = kMaxTabs - 1;
    if (at > paragraph->tabCount)
        return;
    std::memmove(&paragraph->tabs[at + 1], &paragraph->tabs[at],
                 (paragraph->tabCount - at) * sizeof(uint32_t));
    paragraph->tabs[at] = tab;
    ++paragraph->tabCount;
}

void SetTab(ParaProperties *paragraph, uint32_t tab)
{
    uint32_t at = 0;
    while (at < paragraph->tabCount && TabPosition(paragraph->tabs[at]) < TabPosition(tab))
        ++at;
    if (at < paragraph->tabCount && TabPosition(paragraph->tabs[at]) == TabPosition(tab)) {
        paragraph->tabs[at] = tab;
        return;
    }
    if (at >= kMaxTabs)
        return;
    InsertTab(paragraph, at, tab);
}

void AddTab(ParaProperties *paragraph, uint32_t tab)
{
    uint32_t at = 0;
    while (at < paragraph->tabCount && TabPosition(paragraph->tabs[at]) < TabPosition(tab))
        ++at;
    InsertTab(paragraph, at, tab);
}

void DeleteTabAt(ParaProperties *paragraph, uint32_t tab)
{
    for (uint32_t i = 0; i < paragraph->tabCount; ++i) {
        if (TabPosition(paragraph->tabs[i]) == TabPosition(tab)) {
            DeleteTab(paragraph, i);
            return;
        }
    }
}

void ApplyAtom(LumaretDoc *document, int32_t cp, PropertyRecord *record, const AtomView &atom,
               const AtomDescriptor *descriptor)
{
    const int32_t propType = record->propType;
    const uint32_t id = atom.atomId;
    const bool shortForm = descriptor->width == 4 && atom.length == 4;
    if (shortForm && (descriptor->kind == AtomKind::LineWidth || descriptor->kind == AtomKind::Enum)) {
        const int32_t small = int8_t(atom.value[0]);
        const int32_t value = descriptor->kind == AtomKind::LineWidth ? small * kEmuPerPoint : small;
        std::memcpy(FieldOf(record, descriptor), &value, sizeof value);
        return;
    }
    const bool styled = propType == kPropChar || propType == kPropPara || propType == kPropChapter
                        || propType == kPropTable || propType == kPropList;
    if (id == kAtomStyle && styled) {
        const uint16_t value = ReadUnaligned<uint16_t>(atom.value);
        if (document->opening)
            SetOwnStyleIndex(record, value);
        else
            TakeStyleRecord(document, cp, record, value);
        return;
    }
    if (id == kAtomPlain && (propType == kPropChar || propType == kPropPara)) {
        TakeStyleRecord(document, cp, record, OwnStyleIndex(*record));
        return;
    }
    if (propType == kPropChar) {
        CharProperties &characters = record->props.charProps;
        if ((id == 3 || id == 4) && atom.value[0] == 0)
            DropFontTrait(&characters, id == 3);
        if (id == 10) {
            characters.relativeSize = int8_t(atom.value[0]);
            return;
        }
        if (id == 19) {
            const int32_t step = ReadUnaligned<uint16_t>(atom.value) == 1 ? 1 : -1;
            characters.quarto = int16_t(StepOffsetFontSize(characters.quarto / 4, step) * 4);
            return;
        }
    }
    if (propType == kPropPara) {
        ParaProperties &paragraph = record->props.paraProps;
        switch (id) {
        case 15:
            ApplyText(paragraph.prefix, atom.value);
            return;
        case 16:
            ApplyText(paragraph.suffix, atom.value);
            return;
        case kParaAtomDeleteTab:
            DeleteTabAt(&paragraph, ReadUnaligned<uint32_t>(atom.value));
            return;
        case kParaAtomSetTab:
            SetTab(&paragraph, ReadUnaligned<uint32_t>(atom.value));
            return;
        case kParaAtomAddTab:
            AddTab(&paragraph, ReadUnaligned<uint32_t>(atom.value));
            return;
        case kParaAtomClearTabs:
            paragraph.tabCount = 0;
            std::memset(paragraph.tabs, 0, sizeof paragraph.tabs);
            return;
        default:
            break;
        }
    }
    if (descriptor->kind == AtomKind::NoField)
        return;
    if (shortForm) {
        const int32_t value = int8_t(atom.value[0]);
        std::memcpy(FieldOf(record, descriptor), &value, sizeof value);
    } else if (descriptor->width == 1) {
        *FieldOf(record, descriptor) = atom.value[0];
    } else if (atom.length - 2 >= descriptor->width) {
        std::memcpy(FieldOf(record, descriptor), atom.value, descriptor->width);
    }
}

bool FieldsEqual(const PropertyRecord &a, const PropertyRecord &b, const AtomDescriptor *descriptor)
{
    const uint8_t *left = FieldOf(a, descriptor);
    const uint8_t *right = FieldOf(b, descriptor);
    if (descriptor->kind == AtomKind::Flag) {
        BW_ASSERT(descriptor->width == 1, "Flag not single byte");
        return (left[0] != 0) == (right[0] != 0);
    }
    uint32_t size = descriptor->width;
    if (descriptor->kind == AtomKind::Text) {
        const uint16_t count = ReadUnaligned<uint16_t>(left);
        size = (count > 4 ? 4u : count) * 2u + 2u;
    }
    return std::memcmp(left, right, size) == 0;
}

bool AddTabDifferences(Molecule *molecule, const ParaProperties &a, const ParaProperties &b)
{
    const uint32_t countA = a.tabCount > kMaxTabs ? kMaxTabs : a.tabCount;
    const uint32_t countB = b.tabCount > kMaxTabs ? kMaxTabs : b.tabCount;
    auto contains = [](const uint32_t *tabs, uint32_t count, uint32_t tab) {
        for (uint32_t i = 0; i < count; ++i)
            if (tabs[i] == tab)
                return true;
        return false;
    };
    for (uint32_t i = 0; i < countA; ++i)
        if (!contains(b.tabs, countB, a.tabs[i])
            && !AddAtomToMolecule(molecule, kPropPara, kParaAtomSetTab, &a.tabs[i]))
            return false;
    for (uint32_t i = 0; i < countB; ++i)
        if (!contains(a.tabs, countA, b.tabs[i])
            && !AddAtomToMolecule(molecule, kPropPara, kParaAtomDeleteTab, &b.tabs[i]))
            return false;
    return true;
}

} // namespace

Molecule *EmptyMolecule()
{
    auto *molecule = static_cast<Molecule *>(AllocateMemory(sizeof(Molecule)));
    if (!molecule)
        return nullptr;
    molecule->buffer = static_cast<uint8_t *>(AllocateAndClearMemory(kInitialCapacity));
    if (!molecule->buffer) {
        std::free(molecule);
        return nullptr;
    }
    molecule->atomCount = 0;
    molecule->capacity = kInitialCapacity;
    molecule->usedBytes = 0;
    return molecule;
}

Molecule *NewMolecule(int32_t propType, uint32_t atomId, const void *value)
{
    Molecule *molecule = EmptyMolecule();
    if (molecule && !AddAtomToMolecule(molecule, propType, atomId, value)) {
        FreeMolecule(molecule);
        return nullptr;
    }
    return molecule;
}

uint32_t ReadAtom(const Molecule *molecule, uint32_t offset, AtomView *atom)
{
    const uint16_t header = ReadUnaligned<uint16_t>(molecule->buffer + offset);
    atom->atomId = header & 0xFF;
    atom->propType = (header >> 8) & 0xF;
    atom->length = header >> 12;
    atom->value = molecule->buffer + offset + 2;
    // A damaged length never stalls or overruns the walk.
    const uint32_t length = atom->length < 4 ? 4 : atom->length;
    return offset + ((length + 1) & ~1u);
}

bool AddAtomToMolecule(Molecule *molecule, int32_t propType, uint32_t atomId, const void *value)
{
    const AtomDescriptor *descriptor = AtomDescriptorFor(propType, atomId);
    BW_ASSERT(descriptor, "Bad atom", return false);
    const uint32_t length = EntryLength(descriptor);
    if (length > kMaxEntryLength)
        return false;  // the chapter's text boxes never travel in a molecule
    const bool tab = IsTabAtom(propType, atomId);
    const uint32_t newPosition = tab && value ? TabPosition(ReadUnaligned<uint32_t>(value)) : 0;

    uint32_t offset = 0;
    while (offset < molecule->usedBytes) {
        AtomView atom;
        const uint32_t next = ReadAtom(molecule, offset, &atom);
        if (atom.propType > propType || (atom.propType == propType && atom.atomId > atomId))
            break;
        if (atom.propType == propType && atom.atomId == atomId) {
            if (!tab) {
                WriteValue(molecule->buffer + offset + 2, descriptor, value);
                return true;
            }
            const uint32_t position = TabPosition(ReadUnaligned<uint32_t>(atom.value));
            if (position > newPosition)
                break;
            if (position == newPosition) {
                WriteValue(molecule->buffer + offset + 2, descriptor, value);
                return true;
            }
        }
        offset = next;
    }

    if (molecule->usedBytes + length > molecule->capacity) {
        const uint32_t capacity = molecule->capacity + length + kGrowth;
        auto *buffer = static_cast<uint8_t *>(AllocateAndClearMemory(capacity));
        if (!buffer)
            return false;
        std::memcpy(buffer, molecule->buffer, molecule->usedBytes);
        std::free(molecule->buffer);
        molecule->buffer = buffer;
        molecule->capacity = capacity;
    }
    uint8_t *entry = molecule->buffer + offset;
    std::memmove(entry + length, entry, molecule->usedBytes - offset);
    const uint16_t header = uint16_t(atomId | (uint32_t(propType) << 8) | (length << 12));
    std::memcpy(entry, &header, sizeof header);
    std::memset(entry + 2, 0, length - 2);
    WriteValue(entry + 2, descriptor, value);
    ++molecule->atomCount;
    molecule->usedBytes += length;
    return true;
}

Molecule *CopyMolecule(const Molecule *molecule)
{
    if (!molecule || molecule->atomCount == 0)
        return nullptr;
    auto *copy = static_cast<Molecule *>(AllocateMemory(sizeof(Molecule)));
    if (!copy)
        return nullptr;
    copy->buffer = static_cast<uint8_t *>(AllocateMemory(molecule->usedBytes));
    if (!copy->buffer) {
        std::free(copy);
        return nullptr;
    }
    std::memcpy(copy->buffer, molecule->buffer, molecule->usedBytes);
    copy->atomCount = molecule->atomCount;
    copy->capacity = molecule->usedBytes;
    copy->usedBytes = molecule->usedBytes;
    return copy;
}

void FreeMolecule(Molecule *molecule)
{
    if (!molecule)
        return;
    std::free(molecule->buffer);
    std::free(molecule);
}

void ApplyMoleculeToProps(LumaretDoc *document, int32_t cp, PropertyRecord *record,
                          const Molecule *molecule)
{
    if (!molecule)
        return;
    const uint32_t count = AtomCount(record->propType);
    uint32_t offset = 0;
    while (offset < molecule->usedBytes) {
        AtomView atom;
        const uint32_t next = ReadAtom(molecule, offset, &atom);
        if (atom.propType > record->propType)
            break;
        const bool tooShort = atom.length < 4 || next > molecule->usedBytes;
        if (atom.propType == record->propType && atom.atomId < count && !tooShort)
            ApplyAtom(document, cp, record, atom, AtomDescriptorFor(atom.propType, atom.atomId));
        offset = next;
    }
}

Molecule *MoleculeWithDifferences(const PropertyRecord &a, const PropertyRecord &b)
{
    Molecule *molecule = EmptyMolecule();
    if (!molecule || a.propType == kPropUnused)
        return molecule;
    const int32_t propType = a.propType;
    const uint32_t count = AtomCount(propType);
    for (uint32_t id = 1; id < count; ++id) {
        const AtomDescriptor *descriptor = AtomDescriptorFor(propType, id);
        if (descriptor->width == 0 || descriptor->kind == AtomKind::NoField
            || descriptor->kind == AtomKind::Tab || EntryLength(descriptor) > kMaxEntryLength)
            continue;
        if (FieldsEqual(a, b, descriptor))
            continue;
        if (!AddAtomToMolecule(molecule, propType, id, FieldOf(a, descriptor))) {
            FreeMolecule(molecule);
            return nullptr;
        }
    }
    if (propType == kPropPara
        && !AddTabDifferences(molecule, a.props.paraProps, b.props.paraProps)) {
        FreeMolecule(molecule);
        return nullptr;
    }
    return molecule;
}

int32_t PropertyValueForAtom(const PropertyRecord &record, uint32_t atomId)
{
    const AtomDescriptor *descriptor = AtomDescriptorFor(kPropChar, atomId);
    if (!descriptor || descriptor->kind == AtomKind::NoField)
        return 0;
    const uint8_t *field = FieldOf(record, descriptor);
    switch (descriptor->width) {
    case 1:
        return field[0];
    case 2:
        return int16_t(ReadUnaligned<uint16_t>(field));
    case 4:
        return int32_t(ReadUnaligned<uint32_t>(field));
    default:
        return 0;
    }
}

bool _AddClearAtoms(Molecule *molecule)
{
    const uint8_t off = 0;
    const int32_t none = 0;
    // bold, italic, strike-through, outline, shadow, no leading; then underline none
    for (uint32_t id : {3u, 4u, 9u, 8u, 17u, 21u}) {
        if (!AddAtomToMolecule(molecule, kPropChar, id, &off))
            return false;
    }
    return AddAtomToMolecule(molecule, kPropChar, 5, &none);
}

Molecule *ClearMolecule()
{
    Molecule *molecule = EmptyMolecule();
    if (molecule && !_AddClearAtoms(molecule)) {
        FreeMolecule(molecule);
        return nullptr;
    }
    return molecule;
}
