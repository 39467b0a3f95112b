#include "BWXmlDecoder.h"

#include "bwCharacters.h"
#include "bwLog.h"

namespace {

constexpr QLatin1String kCommentStart("<!--");
constexpr QLatin1String kCommentEnd("-->");
constexpr QLatin1String kCDataStart("<![CDATA[");
constexpr QLatin1String kCDataEnd("]]>");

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

qsizetype BWXmlDecoder::matchingEndTag(QStringView name, qsizetype from) const
{
    // Counts the elements of the same name opened and closed on the way, so
    // that nested ones and later siblings are not mistaken for the end.
    const QStringView text(m_textStore);
    int64_t depth = 1;
    qsizetype p = from;
    for (;;) {
        const qsizetype lessThan = text.indexOf(u'<', p);
        if (lessThan < 0)
            return -1;
        const QStringView rest = text.sliced(lessThan);
        if (rest.startsWith(kCommentStart) || rest.startsWith(kCDataStart)) {
            const bool comment = rest.startsWith(kCommentStart);
            const QLatin1String close = comment ? kCommentEnd : kCDataEnd;
            const qsizetype end = text.indexOf(close, lessThan + (comment ? kCommentStart.size()
                                                                          : kCDataStart.size()));
            if (end < 0)
                return -1;
            p = end + close.size();
            continue;
        }
        const bool isEndTag = at(lessThan + 1) == u'/';
        const qsizetype nameStart = lessThan + (isEndTag ? 2 : 1);
        const qsizetype end = nameEnd(nameStart);
        if (end == nameStart || text.sliced(nameStart, end - nameStart) != name) {
            p = lessThan + 1;
            continue;
        }
        if (isEndTag) {
            if (--depth == 0)
                return lessThan;
            p = end;
            continue;
        }
        // A start tag of the same name: find its ">" outside quoted values.
        qsizetype q = end;
        while (q < m_size && m_text[q] != u'>') {
            if (m_text[q] == u'"' || m_text[q] == u'\'') {
                q = text.indexOf(QChar(m_text[q]), q + 1);
                if (q < 0)
                    return -1;
            }
            ++q;
        }
        if (q >= m_size)
            return -1;
        if (m_text[q - 1] != u'/')
            ++depth;
        p = q + 1;
    }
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
