#include "formatMolecules.h"

#include "formatValues.h"

#include "bwLog.h"
#include "properties/atoms.h"
#include "properties/fontNames.h"

#include <QFont>

#include <cstring>

// Adds an atom whose value is a number of the atom's width.
bool AddNumberAtom(Molecule *molecule, int32_t propType, uint32_t atomId, int64_t number)
{
    const AtomDescriptor *descriptor = AtomDescriptorFor(propType, atomId);
    BW_ASSERT(descriptor, "Unknown key", return false);
    uint8_t bytes[8] = {};
    for (uint32_t i = 0; i < descriptor->width && i < sizeof bytes; ++i)
        bytes[i] = uint8_t(uint64_t(number) >> (8 * i));
    return AddAtomToMolecule(molecule, propType, atomId, descriptor->width ? bytes : nullptr);
}

// The molecule for one key and value; null when the value states nothing or
// memory runs out.
MoleculePtr MoleculeForValue(int32_t propType, uint32_t atomId, ValueForm form, const QVariant &value)
{
    MoleculePtr molecule(form == ValueForm::Clear ? ClearMolecule() : EmptyMolecule());
    if (!molecule || form == ValueForm::Clear)
        return molecule;
    bool added = false;
    switch (form) {
    case ValueForm::Integer:
        added = AddNumberAtom(molecule.get(), propType, atomId, value.toInt());
        break;
    case ValueForm::Byte:
        added = AddNumberAtom(molecule.get(), propType, atomId, uint8_t(value.toInt()));
        break;
    case ValueForm::Flag:
        added = AddNumberAtom(molecule.get(), propType, atomId, value.toBool() ? 1 : 0);
        break;
    case ValueForm::Measure:
        if (value.toInt() == kNoMeasure)
            return nullptr;
        added = AddNumberAtom(molecule.get(), propType, atomId, value.toInt());
        break;
    case ValueForm::Colour:
        added = AddNumberAtom(molecule.get(), propType, atomId, KolorForValue(value).value());
        break;
    case ValueForm::Text: {
        const QString text = value.toString().left(4);
        uint16_t units[5] = {uint16_t(text.size())};
        std::memcpy(units + 1, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        added = AddAtomToMolecule(molecule.get(), propType, atomId, units);
        break;
    }
    case ValueForm::Font: {
        const QFont font = value.value<QFont>();
        added = AddNumberAtom(molecule.get(), propType, atomId, IndexOfFont(font.family()))
                && AddNumberAtom(molecule.get(), propType, atomId + 1, QuartoForPoints(font.pointSizeF()));
        break;
    }
    case ValueForm::Size:
        added = AddNumberAtom(molecule.get(), propType, atomId, QuartoForPoints(value.toInt()));
        break;
    case ValueForm::Step:
        added = AddNumberAtom(molecule.get(), propType, atomId, value.toInt() == 1 ? 1 : -1);
        break;
    case ValueForm::NoValue:
        added = AddAtomToMolecule(molecule.get(), propType, atomId, nullptr);
        break;
    case ValueForm::Clear:
    case ValueForm::Plain:
        break;
    }
    return added ? std::move(molecule) : nullptr;
}

