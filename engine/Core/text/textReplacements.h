#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

// The user's text replacements: typed shorthand and what it stands for. The
// table (g_textReplacements) is the application's own, in the user's order,
// and starts empty; any thread may set or read it.

// Replaces the table (key, replacement).
void SetUserTextReplacements(const QList<QPair<QString, QString>> &replacements);

// The replacement for a typed abbreviation, adapted to how it was typed: the
// first key of the same length that matches it ignoring case. A key that holds
// capitals is replaced as it stands; an abbreviation typed in capitals (more
// than one) gives the replacement in capitals, one typed with only its first
// letter a capital gives it a capital first letter. None when no key matches.
std::optional<QString> ExpandSystemShorthand(const char16_t *characters, int32_t count);
