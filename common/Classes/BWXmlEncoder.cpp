/*
 * Builds XML or SVG text by appending to one string, with the nesting level giving the number of
 * tabs before an element. Attributes gather in a list that the next start tag writes and empties,
 * so they must be added before their tag. Opening a container raises the level and closeTag lowers
 * it. To add elements at an earlier place, saveInsertionPoint pushes the text length and level on
 * a stack, beginInsertion cuts the text there, and endInsertion puts the cut part back behind what
 * was written.
 */
#include "BWXmlEncoder.h"

#include "bwHtmlEscaping.h"
#include "bwLog.h"
#include "bwMemory.h"
#include "bwStrings.h"

#include <algorithm>

namespace {

constexpr QLatin1String kDeclaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
constexpr QLatin1String kSvgNamespace(" xmlns=\"http://www.w3.org/2000/svg\"");

} // namespace

BWXmlEncoder::BWXmlEncoder(uint64_t capacity)
{
    if (capacity > 0) {
        // The capacity counts UTF-16 units, hence the multiplication below for bytes. Reserving
        // comes first so that the advice applies to the buffer about to be filled.
        m_xml.reserve(qsizetype(capacity));
        AdviseLargePages(m_xml.data(), capacity * sizeof(char16_t));
    }
    m_xml += kDeclaration;
}

BWXmlEncoder BWXmlEncoder::forSvg()
{
    BWXmlEncoder encoder;
    // The constructor has already written the XML declaration; clearing it makes the SVG text
    // start with its root tag.
    encoder.m_xml.clear();
    encoder.m_svg = true;
    return encoder;
}

void BWXmlEncoder::addAttribute(const QString &name, const QString &value)
{
    BW_ASSERT(!value.isEmpty(), "Nil or zero-length string attribute", return);
    m_attributes << name << value;
}

void BWXmlEncoder::addAttribute(const QString &name, int64_t number)
{
    m_attributes << name << numberString(number);
}

void BWXmlEncoder::writeIndentation()
{
    static const QString tabs(64, u'\t');
    // Tabs are copied in blocks of up to 64: level 70 appends 64, then 6.
    for (uint64_t left = m_level; left > 0;) {
        const qsizetype count = qsizetype(std::min<uint64_t>(left, uint64_t(tabs.size())));
        m_xml += QStringView(tabs).first(count);
        left -= uint64_t(count);
    }
}

void BWXmlEncoder::writeStartTag(const QString &tag)
{
    // Whatever starts here is content of the open element, so that element can no longer collapse
    // onto one line. The tag is left without its closing bracket, which the caller adds.
    m_pendingChild = false;
    writeIndentation();
    m_xml += u'<';
    m_xml += tag;
    // Once an element or raw text is written m_empty is false, so later tags get no namespace.
    // Callers therefore clear it only after this call.
    if (m_svg && m_empty) {
        BW_ASSERT(tag == QLatin1String("svg"), "Root tag must be SVG");
        m_xml += kSvgNamespace;
    }
    for (qsizetype i = 0; i + 1 < m_attributes.size(); i += 2) {
        m_xml += u' ';
        m_xml += m_attributes.at(i);
        m_xml += QLatin1String("=\"");
        appendEscapedAttributeForHtml(m_xml, m_attributes.at(i + 1));
        m_xml += u'"';
    }
    m_attributes.clear();
}

void BWXmlEncoder::writeEndOfLeaf(const QString &tag)
{
    m_xml += QLatin1String("</");
    m_xml += tag;
    m_xml += QLatin1String(">\n");
    m_empty = false;
}

// The value picks the form: null leaves the element open and raises the level, an empty string
// gives a self-closed tag, and other text gives a leaf on one line. With safe set the value is not
// escaped, so it must hold no markup characters.
void BWXmlEncoder::openTag(const QString &tag, const QString &value, bool safe)
{
    writeStartTag(tag);
    if (value.isNull()) {
        m_xml += QLatin1String(">\n");
        ++m_level;
    } else if (value.isEmpty()) {
        m_xml += QLatin1String("/>\n");
    } else {
        m_xml += u'>';
        if (safe)
            m_xml += value;
        else
            appendEscapedStringForHtml(m_xml, value);
        writeEndOfLeaf(tag);
    }
    m_empty = false;
}

void BWXmlEncoder::addAsciiTag(const QString &tag, QByteArrayView value)
{
    if (value.isEmpty()) {
        openTag(tag, QStringLiteral(""), true);
        return;
    }
    writeStartTag(tag);
    m_xml += u'>';
    m_xml += QLatin1StringView(value.data(), value.size());
    writeEndOfLeaf(tag);
}

void BWXmlEncoder::openTag(const QString &tag)
{
    openTag(tag, QString(), false);
    // Set after the call, because writeStartTag clears the flag.
    m_pendingChild = true;
}

void BWXmlEncoder::closeTag(const QString &tag)
{
    // Nothing is open: an end tag here would only break the document.
    BW_ASSERT(m_level > 0, "No open tag to close", return);
    // An element with nothing inside stands on one line, unless a saved
    // insertion point lies at its end, where inserted elements still belong
    // inside it.
    const bool collapse = m_pendingChild && m_xml.endsWith(u'\n') &&
                          !insertionPointAtOrAfter(uint64_t(m_xml.size()));
    m_pendingChild = false;
    --m_level;
    // Without its line break the start tag is followed directly by the end tag. Otherwise the end
    // tag is indented at the level just lowered, in line with its start tag.
    if (collapse)
        m_xml.chop(1);
    else
        writeIndentation();
    m_xml += QLatin1String("</");
    m_xml += tag;
    m_xml += QLatin1String(">\n");
}

void BWXmlEncoder::addRawElement(QStringView element)
{
    writeIndentation();
    addRawText(element);
    m_xml += u'\n';
}

void BWXmlEncoder::addRawText(QStringView text)
{
    m_pendingChild = false;
    m_xml += text;
    m_empty = false;
}

void BWXmlEncoder::openAndCloseTag(const QString &tag)
{
    // The empty literal matters: a null string would leave the element open.
    openTag(tag, QStringLiteral(""), false);
}

void BWXmlEncoder::addTag(const QString &tag, const QString &value)
{
    BW_ASSERT(!tag.isNull(), "No tag specified", return);
    BW_ASSERT(!value.isNull(), "No string given, tag will not be closed", return);
    openTag(tag, value, false);
}

void BWXmlEncoder::addTag(const QString &tag, int64_t number)
{
    openTag(tag, numberString(number), true);
}

void BWXmlEncoder::addTagWithLongNumber(const QString &tag, int64_t number)
{
    openTag(tag, longNumberString(number), true);
}

void BWXmlEncoder::saveInsertionPoint()
{
    if (!m_insertionStack)
        m_insertionStack = BWArray::create(sizeof(InsertionPoint));
    BW_ASSERT(m_insertionStack, "Cannot create the insertion stack", return);
    // The level is kept with the length so that inserted elements are indented for this place, not
    // for where writing has got to.
    const InsertionPoint point{m_level, uint64_t(m_xml.size())};
    m_insertionStack->addEntry(&point);
}

BWXmlEncoder::InsertionPoint BWXmlEncoder::topInsertionPoint() const
{
    InsertionPoint point;
    m_insertionStack->getEntry(&point, m_insertionStack->count() - 1);
    return point;
}

bool BWXmlEncoder::insertionPointAtOrAfter(uint64_t length) const
{
    const uint64_t count = m_insertionStack ? m_insertionStack->count() : 0;
    for (uint64_t i = 0; i < count; ++i) {
        InsertionPoint point;
        m_insertionStack->getEntry(&point, i);
        if (point.length >= length)
            return true;
    }
    return false;
}

void BWXmlEncoder::beginInsertion()
{
    BW_ASSERT(m_savedLevel == kBWNotFound, "Insertion already in progress", return);
    BW_ASSERT(m_insertionStack && m_insertionStack->count() > 0, "saveInsertionPoint not called",
              return);
    const InsertionPoint point = topInsertionPoint();
    // The caller may have cut the text back below the saved point.
    if (point.length < uint64_t(m_xml.size())) {
        // With a point at 100 and a text of 150, the last 50 characters are set aside; inserting
        // 20 gives 120, and endInsertion brings the text to 170.
        m_savedTail = m_xml.mid(qsizetype(point.length));
        m_xml.truncate(qsizetype(point.length));
    }
    // A saved level other than kBWNotFound also marks an insertion as in progress.
    m_savedLevel = m_level;
    m_level = point.level;
}

void BWXmlEncoder::endInsertion()
{
    BW_ASSERT(m_savedLevel != kBWNotFound, "No insertion", return);
    m_level = m_savedLevel;
    m_savedLevel = kBWNotFound;
    // This pops the newest point, so points saved during the insertion must be used up or
    // cancelled before it ends.
    cancelInsertion();
    m_xml += m_savedTail;
    m_savedTail.clear();
}

void BWXmlEncoder::cancelInsertion()
{
    BW_ASSERT(m_insertionStack && m_insertionStack->count() > 0, "saveInsertionPoint not called",
              return);
    m_insertionStack->deleteEntryAtIndex(m_insertionStack->count() - 1);
}
