#include "BWXmlDecoder.h"
#include "BWXmlMarkup.h"

#include "bwCharacters.h"
#include "bwLog.h"

#include <algorithm>

namespace {

using namespace BWXmlMarkup;

constexpr uint32_t kNoClosing = UINT32_MAX;

// Appends a piece of mixed content, with one space between pieces that have
// no white space where they meet.
void AppendPiece(QString &text, const QString &piece)
{
    if (piece.isEmpty())
        return;
    if (!text.isEmpty() && TypeOfChar(text.back().unicode()) != kCharSpace &&
        TypeOfChar(piece.front().unicode()) != kCharSpace)
        text += u' ';
    text += piece;
}

} // namespace

// The tags are found as an element's end has always been looked for: at each
// "<" a start or end tag of a name, comments and CDATA sections passed over,
// quoted values passed over inside start tags; an empty element is neither
// opened nor closed. Each name's tags are numbered in text order; with depth(k)
// the number of its end tags minus its start tags among the first k, closing[k]
// is the least t > k with depth(t) = depth(k) + 1: the content that starts at
// tag k ends with tag t - 1. kNoClosing when it never does.
void BWXmlDecoder::buildEndTagIndex()
{
    m_endTags.byName.clear();
    m_endTags.built = true;
    m_endTags.numericTags = m_allowNumericTags;
    const QStringView text(m_textStore);
    QHash<QStringView, std::vector<int8_t>> steps;
    auto add = [&](QStringView name, qsizetype lessThan, int8_t step) {
        m_endTags.byName[name].positions.push_back(lessThan);
        steps[name].push_back(step);
    };
    for (qsizetype p = 0;;) {
        const qsizetype lessThan = text.indexOf(u'<', p);
        if (lessThan < 0)
            break;
        const QStringView rest = text.sliced(lessThan);
        if (rest.startsWith(kCommentStart) || rest.startsWith(kCDataStart)) {
            const bool comment = rest.startsWith(kCommentStart);
            const QLatin1String close = comment ? kCommentEnd : kCDataEnd;
            const qsizetype end = text.indexOf(close, lessThan + (comment ? kCommentStart.size()
                                                                          : kCDataStart.size()));
            if (end < 0)
                break;
            p = end + close.size();
            continue;
        }
        const bool isEndTag = at(lessThan + 1) == u'/';
        const qsizetype nameStart = lessThan + (isEndTag ? 2 : 1);
        const qsizetype end = nameEnd(nameStart);
        if (end == nameStart) {
            p = lessThan + 1;
            continue;
        }
        const QStringView name = text.sliced(nameStart, end - nameStart);
        if (isEndTag) {
            add(name, lessThan, 1);
            p = end;
            continue;
        }
        // A start tag: find its ">" outside quoted values.
        qsizetype q = end;
        while (q >= 0 && q < m_size && m_text[q] != u'>') {
            if (m_text[q] == u'"' || m_text[q] == u'\'')
                q = text.indexOf(QChar(m_text[q]), q + 1);
            if (q >= 0)
                ++q;
        }
        if (q < 0 || q >= m_size)
            break;
        if (m_text[q - 1] != u'/')
            add(name, lessThan, -1);
        p = q + 1;
    }
    for (auto tags = m_endTags.byName.begin(); tags != m_endTags.byName.end(); ++tags) {
        const std::vector<int8_t> &step = steps[tags.key()];
        const size_t count = step.size();
        // Depths lie in [-count, count]; latest[d + count] is the least index
        // after the current one at which depth d was seen.
        std::vector<int64_t> depths(count + 1, 0);
        for (size_t k = 0; k < count; ++k)
            depths[k + 1] = depths[k] + step[k];
        std::vector<uint32_t> latest(2 * count + 2, kNoClosing);
        std::vector<uint32_t> &closing = tags.value().closing;
        closing.assign(count + 1, kNoClosing);
        for (size_t k = count + 1; k-- > 0;) {
            const size_t slot = size_t(depths[k] + int64_t(count));
            closing[k] = latest[slot + 1];
            latest[slot] = uint32_t(k);
        }
    }
}

qsizetype BWXmlDecoder::matchingEndTag(QStringView name, qsizetype from)
{
    if (!m_endTags.built || m_endTags.numericTags != m_allowNumericTags)
        buildEndTagIndex();
    const auto tags = m_endTags.byName.constFind(name);
    if (tags == m_endTags.byName.constEnd())
        return -1;
    const std::vector<qsizetype> &positions = tags->positions;
    const size_t first = size_t(std::lower_bound(positions.begin(), positions.end(), from) - positions.begin());
    const uint32_t closing = tags->closing[first];
    return closing == kNoClosing ? -1 : positions[closing - 1];
}

BWXmlSkipState BWXmlDecoder::skipTag()
{
    begin();
    const BWXmlSkipState before{uint64_t(m_charIndex), m_level};
    // A leaf, an empty element or an end tag has nothing left to skip.
    if (!m_error.isNull() || !m_startTag || m_endTag)
        return before;
    const qsizetype end = matchingEndTag(m_xmlTag, m_charIndex);
    if (end < 0) {
        m_charIndex = std::max(m_charIndex, m_length);
        return before;
    }
    m_charIndex = end;
    getNextTag();
    return before;
}

void BWXmlDecoder::unskipTag(const BWXmlSkipState &state)
{
    m_charIndex = qsizetype(std::min(state.index, uint64_t(m_size)));
    m_level = state.level;
    m_forcedDone = false;
}

bool BWXmlDecoder::skipToTag(const QString &name)
{
    if (!begin())
        return false;
    const QString tag = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype found = m_textStore.indexOf(tag, std::min(m_charIndex + 1, m_size));
    if (found < 0)
        return false;
    m_charIndex = found + tag.size();
    m_level = 2;
    m_xmlTag = name;
    m_key = keyForName(name);
    m_value = QString();
    m_startTag = true;
    m_endTag = false;
    m_attributes.clear();
    m_attributeIndex.clear();
    m_orderedAttributes.clear();
    return true;
}

QString BWXmlDecoder::extractTag()
{
    if (!begin() || !m_startTag || m_endTag)
        return QString();
    const qsizetype end = matchingEndTag(m_xmlTag, m_charIndex);
    const qsizetype close = end < 0 ? -1 : m_textStore.indexOf(u'>', end);
    if (close < 0)
        return QString();
    m_charIndex = close + 1;
    --m_level;
    return m_textStore.sliced(m_tagStartIndex, m_charIndex - m_tagStartIndex);
}

QString BWXmlDecoder::currentElementSource()
{
    if (!m_startTag)
        return QString();
    const QString source =
        m_endTag ? m_textStore.sliced(m_tagStartIndex, m_charIndex - m_tagStartIndex) : extractTag();
    if (source.isNull())
        return source;
    qsizetype start = 0;
    while (start < source.size() && source.at(start) != u'<')
        ++start;
    return source.sliced(start);
}

BWXmlDecoder::Event BWXmlDecoder::currentEvent() const
{
    return Event{m_xmlTag, m_key, m_attributes, m_orderedAttributes, m_value, m_startTag, m_endTag};
}

void BWXmlDecoder::restoreEvent(Event event)
{
    m_xmlTag = std::move(event.xmlTag);
    m_key = event.key;
    m_attributes = std::move(event.attributes);
    m_orderedAttributes = std::move(event.orderedAttributes);
    m_value = std::move(event.value);
    m_startTag = event.startTag;
    m_endTag = event.endTag;
}

QString BWXmlDecoder::followingTagWithAttributes(BWXmlAttributes *attributes, QString *value)
{
    if (!begin())
        return QString();
    Event saved = currentEvent();
    const qsizetype charIndex = m_charIndex;
    const qsizetype tagStartIndex = m_tagStartIndex;
    const int64_t level = m_level;
    const bool haveRoot = m_haveRoot;
    const bool svg = m_svg;
    QString name;
    if (getNextTag()) {
        name = m_xmlTag;
        if (attributes)
            *attributes = m_attributes;
        if (value)
            *value = m_value;
    }
    restoreEvent(std::move(saved));
    m_charIndex = charIndex;
    m_tagStartIndex = tagStartIndex;
    m_level = level;
    m_haveRoot = haveRoot;
    m_svg = svg;
    return name;
}

void BWXmlDecoder::coalesceMixedContent()
{
    if (!m_startTag || m_endTag)
        return;
    Event element = currentEvent();
    const int64_t startLevel = m_level;
    QString gathered = m_value.isNull() ? QStringLiteral("") : m_value;
    const bool wasCoalescing = m_coalescing;
    m_coalescing = true;
    bool read = false;
    while ((read = getNextTag())) {
        AppendPiece(gathered, m_value);
        if (m_level < startLevel)
            break;
    }
    m_coalescing = wasCoalescing;
    // A damaged text has its error; an end tag of another key is the caller's surprise.
    BW_ASSERT(!read || m_key == element.key, "Ending tag not the same as starting");
    element.value = std::move(gathered);
    element.startTag = true;
    element.endTag = true;
    restoreEvent(std::move(element));
}
