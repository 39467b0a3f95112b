#include "layout/unitAdvances.h"

#include <QChar>

namespace {

constexpr int32_t kUnknown = INT32_MIN;  // an advance not learned yet
constexpr int kCommon = 0;
constexpr int kLatin = 1;

// A script's advances, or -1 for a script whose text is not measured here.
int ScriptIndex(QChar::Script script)
{
    switch (script) {
    case QChar::Script_Common:
        return kCommon;
    case QChar::Script_Latin:
        return kLatin;
    case QChar::Script_Greek:
        return 2;
    case QChar::Script_Cyrillic:
        return 3;
    default:
        return -1;
    }
}

// The script the typesetter shapes the text in (where it takes the text as
// one item, of letters of one script at most, the others common to all); -1
// where it does not or the script is not measured here.
int ScriptOf(QStringView text)
{
    int script = kCommon;
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        int own = kCommon;
        if (code < 0x80) {
            // Latin letters; the rest of ASCII is common to every script.
            if ((code | 0x20) < u'a' || (code | 0x20) > u'z')
                continue;
            own = kLatin;
        } else {
            own = unit.isSurrogate() ? -1 : ScriptIndex(unit.script());
            if (own == kCommon)
                continue;
            if (own < 0)
                return -1;
        }
        if (script == kCommon)
            script = own;
        else if (own != script)
            return -1;
    }
    return script;
}

} // namespace

bool GlyphsAdvanceAlone(const QRawFont &face)
{
    // The shaper's layout tables (OpenType, the legacy kerning table, the
    // metamorphosis, kerning and tracking tables of the other kind) and
    // those of the other shaper it may be built with.
    for (const char *tag : {"GSUB", "GPOS", "kern", "morx", "mort", "kerx", "trak", "Silf"}) {
        if (!face.fontTable(tag).isEmpty())
            return false;
    }
    return face.isValid();
}

UnitAdvances::UnitAdvances(int32_t space) : m_space(space) {}

bool UnitAdvances::unitX(QStringView text, std::vector<int32_t> *x) const
{
    const int script = ScriptOf(text);
    if (script < 0)
        return false;
    const Pages &pages = m_scripts[static_cast<std::size_t>(script)];
    const qsizetype length = text.size();
    x->resize(static_cast<std::size_t>(length) + 1);
    int32_t *unitX = x->data();
    int32_t pen = 0;  // where the next unit starts
    for (qsizetype at = 0; at < length; ++at) {
        const char16_t unit = text[at].unicode();
        unitX[at] = pen;
        if (unit == u' ') {
            pen += m_space;
            continue;
        }
        const Page *page = pages[unit >> 8].get();
        const int32_t advance = page ? (*page)[unit & 0xFF] : kUnknown;
        if (advance == kUnknown)
            return false;
        pen += advance;
    }
    unitX[length] = pen;
    return true;
}

bool UnitAdvances::learn(QStringView text, const std::vector<int32_t> &x)
{
    const int script = ScriptOf(text);
    if (script < 0)
        return true;
    if (x.front() != 0)
        return false;
    Pages &pages = m_scripts[static_cast<std::size_t>(script)];
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        const int32_t advance = x[static_cast<std::size_t>(at + 1)] - x[static_cast<std::size_t>(at)];
        if (unit == u' ') {
            if (advance != m_space)
                return false;
            continue;
        }
        std::unique_ptr<Page> &page = pages[unit >> 8];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(kUnknown);
        }
        int32_t &known = (*page)[unit & 0xFF];
        if (known == kUnknown)
            known = advance;
        else if (known != advance)
            return false;
    }
    return true;
}
