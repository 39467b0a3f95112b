#include "links/typedAddress.h"

#include "document/textFetch.h"
#include "links/link.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct Scheme
{
    std::u16string_view name;
    bool slashes;  // "//" must follow the colon
};

constexpr std::array<Scheme, 8> kSchemes{{
    {u"dict", true},
    {u"file", true},
    {u"hfquilo", true},
    {u"http", true},
    {u"https", true},
    {u"mailto", false},
    {u"message", false},
    {u"news", false},
}};

constexpr int32_t kLongestScheme = 7;
constexpr int32_t kShortestScheme = 4;

bool IsSchemeUnit(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
           || unit == u'+' || unit == u'-' || unit == u'.';
}

bool EndsScheme(char16_t unit)
{
    return IsKinkUnit(unit) || QChar::isSpace(unit);
}

// The first cp of the scheme before the colon at cp; kNoCp when what stands
// there is no scheme of the table (or the slashes it needs are missing).
int32_t SchemeStart(const LumaretDoc *document, UnitReader &units, int32_t colon)
{
    std::u16string name;
    int32_t cp = colon;
    while (cp > 0) {
        const char16_t unit = units.at(cp - 1);
        if (EndsScheme(unit))
            break;
        if (!IsSchemeUnit(unit) || int32_t(name.size()) == kLongestScheme)
            return kNoCp;
        name.insert(name.begin(), unit);
        --cp;
    }
    if (int32_t(name.size()) < kShortestScheme)
        return kNoCp;
    const auto scheme = std::find_if(kSchemes.begin(), kSchemes.end(),
                                     [&name](const Scheme &entry) { return entry.name == name; });
    if (scheme == kSchemes.end())
        return kNoCp;
    if (scheme->slashes
        && (colon + 5 >= document->documentLength || units.at(colon + 1) != u'/' || units.at(colon + 2) != u'/'))
        return kNoCp;
    return cp;
}

bool IsW(char16_t unit)
{
    return unit == u'w' || unit == u'W';
}

} // namespace

char16_t UnitReader::at(int32_t cp)
{
    if (cp < m_first || cp >= m_limit) {
        int32_t limit = m_document->documentLength;
        m_units = DocumentTextPtr(m_document, cp, &limit);
        m_first = cp;
        m_limit = std::min(limit, m_document->documentLength);
    }
    return m_units[cp - m_first];
}

std::optional<TypedAddress> AddressAt(const LumaretDoc *document, UnitReader &units, int32_t cp)
{
    const int32_t length = document->documentLength;
    if (cp < 0 || cp + 3 >= length)
        return std::nullopt;
    const char16_t unit = units.at(cp);
    int32_t first = kNoCp;
    bool addScheme = false;
    if (unit == u'.') {
        if (cp < 3 || !IsW(units.at(cp - 1)) || !IsW(units.at(cp - 2)) || !IsW(units.at(cp - 3)))
            return std::nullopt;
        const char16_t before = cp >= 4 ? units.at(cp - 4) : kKinkInLine;
        if (EndsScheme(before)) {
            first = cp - 3;
            addScheme = true;
        } else if (before == u':') {
            first = SchemeStart(document, units, cp - 4);
        }
    } else if (unit == u':') {
        first = SchemeStart(document, units, cp);
    }
    if (first == kNoCp || !_IsValidUrlChar(units.at(cp + 1)))
        return std::nullopt;
    int32_t limit = cp + 2;
    while (limit < length && _IsValidUrlChar(units.at(limit)))
        ++limit;
    if (limit < cp + 3)
        return std::nullopt;
    return TypedAddress{first, limit, addScheme};
}
