#pragma once

#include "bwLog.h"
#include "properties/formatKeys.h"
#include "properties/molecule.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>

// The molecules by which the appliers change formatting: one format key and
// its value become the atom of a property type.

// How an applier reads the value of one key.
enum class ValueForm {
    Integer,
    Byte,
    Flag,
    Measure,
    Colour,
    Text,    // the first four UTF-16 units with their count
    Font,    // a QFont: font index and size
    Size,    // points, stored in quarter points
    Step,    // 1 steps up, anything else down
    Clear,   // the molecule that clears character formatting
    Plain,   // the selection becomes plain text
    NoValue, // the atom alone
};

struct KeyForm
{
    const char *key;
    ValueForm form;
};

// The entry of a key in a table of one family's keys, and the key's atom id;
// null, after reporting "Unknown key", for a key of another family.
template <size_t N>
const KeyForm *FindKey(const KeyForm (&table)[N], const QString &key, int *atomId)
{
    *atomId = AtomIdForFormatKey(key);
    for (const KeyForm &entry : table) {
        if (*atomId > 0 && key == QLatin1String(entry.key))
            return &entry;
    }
    BW_ASSERT_FAILED("Unknown key");
    return nullptr;
}

// Adds an atom whose value is a number of the atom's width.
bool AddNumberAtom(Molecule *molecule, int32_t propType, uint32_t atomId, int64_t number);

// The molecule for one key and value; null when the value states nothing or
// memory runs out.
MoleculePtr MoleculeForValue(int32_t propType, uint32_t atomId, ValueForm form, const QVariant &value);
