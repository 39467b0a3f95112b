#include "bwHtmlNesting.h"

#include <QByteArrayAlgorithms>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::array<QByteArrayView, 14> kVoidElements = {"area", "base", "br",    "col",   "embed",  "hr",    "img",
                                                          "input", "link", "meta", "param", "source", "track", "wbr"};
constexpr std::array<QByteArrayView, 15> kOptionalEndElements = {
    "p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup", "thead", "tbody", "tfoot", "colgroup", "rt", "rp"};
constexpr std::array<QByteArrayView, 4> kRawTextElements = {"script", "style", "textarea", "title"};

// Element names are compared without regard to case.
bool SameName(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

template <size_t Count>
bool IsOneOf(const std::array<QByteArrayView, Count> &names, QByteArrayView name)
{
    return std::any_of(names.begin(), names.end(), [name](QByteArrayView listed) { return SameName(listed, name); });
}

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':';
}

// The index just past the ">" that ends the tag going on at from, quoted
// attribute values passed over; the end of the text when none does.
qsizetype TagEnd(QByteArrayView html, qsizetype from)
{
    char quote = 0;
    for (qsizetype i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

// The index just past the marker's next occurrence, or the end of the text.
qsizetype PastMarker(QByteArrayView html, qsizetype from, QByteArrayView marker)
{
    const qsizetype at = html.indexOf(marker, from);
    return at < 0 ? html.size() : at + marker.size();
}

// The index just past the end tag of a raw-text element, whose content holds
// no elements; the end of the text when it is not closed.
qsizetype PastRawText(QByteArrayView html, qsizetype from, QByteArrayView name)
{
    for (qsizetype at = html.indexOf("</", from); at >= 0; at = html.indexOf("</", at + 2)) {
        if (SameName(html.sliced(at + 2, std::min(name.size(), html.size() - at - 2)), name))
            return TagEnd(html, at + 2 + name.size());
    }
    return html.size();
}

} // namespace

bool HtmlNestsDeeperThan(QByteArrayView html, int limit)
{
    // The names of the open elements, innermost last; never more than the limit.
    std::vector<QByteArrayView> open;
    qsizetype at = 0;
    while ((at = html.indexOf('<', at)) >= 0 && at + 1 < html.size()) {
        const char next = html[at + 1];
        if (next == '!' || next == '?') {
            at = html.sliced(at).startsWith("<!--") ? PastMarker(html, at + 4, "-->") : TagEnd(html, at + 2);
            continue;
        }
        const bool endTag = next == '/';
        const qsizetype nameStart = at + (endTag ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && IsNameCharacter(html[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart) {
            ++at;  // a "<" of the text
            continue;
        }
        const QByteArrayView name = html.sliced(nameStart, nameEnd - nameStart);
        at = TagEnd(html, nameEnd);
        const auto named = [name](QByteArrayView element) { return SameName(element, name); };
        if (endTag) {
            const auto match = std::find_if(open.rbegin(), open.rend(), named);
            if (match != open.rend())
                open.erase(std::prev(match.base()), open.end());
            continue;
        }
        const bool selfClosed = at - nameEnd >= 2 && html[at - 1] == '>' && html[at - 2] == '/';
        if (selfClosed || IsOneOf(kVoidElements, name))
            continue;
        if (IsOneOf(kRawTextElements, name)) {
            at = PastRawText(html, at, name);
            continue;
        }
        if (IsOneOf(kOptionalEndElements, name)) {
            // Closed by this start tag when only such elements lie between.
            for (auto inner = open.rbegin(); inner != open.rend() && IsOneOf(kOptionalEndElements, *inner); ++inner) {
                if (named(*inner)) {
                    open.erase(std::prev(inner.base()), open.end());
                    break;
                }
            }
        }
        if (int(open.size()) >= limit)
            return true;
        open.push_back(name);
    }
    return false;
}
