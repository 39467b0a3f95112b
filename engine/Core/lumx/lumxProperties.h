#pragma once

#include "properties/molecule.h"
#include "properties/propertyRecords.h"

class BWXmlDecoder;
class BWXmlEncoder;

// Property records in the engine's text format: each atom of a molecule is one
// element named by the atom's tag.

// Writes one element per atom into the encoder's current element.
void SaveMoleculeToXml(const Molecule *molecule, BWXmlEncoder &encoder);

// The decoder stands on the start of the element that holds the properties;
// fills the record (base properties of the type plus the elements read) and
// leaves the decoder on that element's end.
void ReadPropsFromXml(BWXmlDecoder &decoder, PropertyRecord *record, int32_t propType);

// Makes a list record ready to be written: a first marker when it has none and
// copies in the gaps below the last defined marker; base becomes the record
// to compare it with, so that every defined marker is written.
void PrepareListRecordForSave(ListProperties *list, ListProperties *base);
