#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <memory>

// A property change: sorted atoms, each setting one field of one property
// type. An atom is a 16-bit header (bits 0-7 the atom id, 8-11 the property
// type, 12-15 the entry length in bytes) followed by its value, least
// significant byte first. Atoms sort by type, then id; tab atoms of one id by
// tab position.
struct Molecule
{
    uint32_t atomCount;
    uint32_t capacity;   // bytes allocated for buffer
    uint32_t usedBytes;  // bytes of buffer in use
    uint8_t *buffer;
};

// A molecule without atoms and a 256-byte buffer; null when memory runs out.
Molecule *EmptyMolecule();

// An empty molecule with one atom; null when memory runs out.
Molecule *NewMolecule(int32_t propType, uint32_t atomId, const void *value);

// Adds an atom in sort order, or replaces the value of the same atom (for tab
// atoms: of the same tab position). With a null value the atom is added (or
// found) without one. False only when the buffer cannot grow or the value does
// not fit an atom.
bool AddAtomToMolecule(Molecule *molecule, int32_t propType, uint32_t atomId, const void *value);

// A copy whose capacity is its used size; null for a molecule without atoms or
// when memory runs out.
Molecule *CopyMolecule(const Molecule *molecule);

void FreeMolecule(Molecule *molecule);

// Owns a molecule and frees it with FreeMolecule.
struct MoleculeFree
{
    void operator()(Molecule *molecule) const { FreeMolecule(molecule); }
};
using MoleculePtr = std::unique_ptr<Molecule, MoleculeFree>;

// Applies the atoms of the record's type to it; cp (or -1) names the paragraph
// whose style a character record without a style of its own takes.
void ApplyMoleculeToProps(LumaretDoc *document, int32_t cp, PropertyRecord *record,
                          const Molecule *molecule);

// The molecule that turns b into a (records of the same type); null when
// memory runs out.
Molecule *MoleculeWithDifferences(const PropertyRecord &a, const PropertyRecord &b);

// The value of a character atom's field as a number.
int32_t PropertyValueForAtom(const PropertyRecord &record, uint32_t atomId);

// Adds the atoms that turn bold, italic, strike-through, outline, shadow and
// no leading off and underline to none; false when the molecule cannot grow.
bool _AddClearAtoms(Molecule *molecule);

// A molecule that turns bold, italic, strike-through, outline, shadow and no
// leading off and underline to none; null when memory runs out.
Molecule *ClearMolecule();

// One atom of a molecule as read from its buffer.
struct AtomView
{
    int32_t propType;
    uint32_t atomId;
    uint32_t length;       // entry length in bytes
    const uint8_t *value;  // length - 2 bytes
};

// The atom at a byte offset of the buffer; answers the offset of the next one.
uint32_t ReadAtom(const Molecule *molecule, uint32_t offset, AtomView *atom);
