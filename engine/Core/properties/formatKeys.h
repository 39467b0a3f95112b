#pragma once

#include <QHash>
#include <QString>

// The format keys: short names by which the inspector, the commands and the
// bridge name a property, each mapped to the atom id of the property it names.
// Ids are per property kind; the kind comes from the operation, never from the map.

extern const QString g_boldCharPropKey;
extern const QString g_italicCharPropKey;
extern const QString g_outlineCharPropKey;
extern const QString g_shadowCharPropKey;
extern const QString g_strikeCharPropKey;
extern const QString g_underlineCharPropKey;

// The process-wide map, filled on first use and never changed afterwards.
const QHash<QString, int> &FormatKeyMap();

// The atom id of a key; -1 when the map has no such key.
int AtomIdForFormatKey(const QString &key);

// Registers one key; a key already present asserts "Duplicate key" and takes the new id.
void _AddFormatKey(QHash<QString, int> *map, const QString &key, int atomId);
