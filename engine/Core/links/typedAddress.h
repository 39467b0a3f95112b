#pragma once

#include "document/LumaretDoc.h"

#include <cstdint>
#include <optional>

// Web, mail and internal addresses typed as plain text, recognised at the full
// stop or colon they contain.

// Reads a document's units by cp a piece at a time, for scans that look at
// every unit and a few around it.
class UnitReader
{
public:
    explicit UnitReader(const LumaretDoc *document) : m_document(document) {}
    // The unit at cp; cp must lie in the document.
    char16_t at(int32_t cp);

private:
    const LumaretDoc *m_document;
    const char16_t *m_units = nullptr;
    int32_t m_first = 0;
    int32_t m_limit = 0;
};

// Whether the unit is a kink character.
inline bool IsKinkUnit(char16_t unit)
{
    return unit <= 0x0001;
}

struct TypedAddress
{
    int32_t firstCp;
    int32_t limitCp;
    bool addScheme;  // "www." with nothing before it: "http://" goes in front
};

// The address whose full stop (after "www" in any case, standing alone or
// after a scheme's colon) or scheme colon is at cp: the scheme is one of
// "dict", "file", "hfquilo", "http", "https" (each followed by "//"), "mailto",
// "message" and "news", written in lower case and preceded by white space, a
// kink or nothing. The address runs on over URL characters (_IsValidUrlChar)
// to the first other unit. None when cp is no such place. Character
// properties are not looked at.
std::optional<TypedAddress> AddressAt(const LumaretDoc *document, UnitReader &units, int32_t cp);
