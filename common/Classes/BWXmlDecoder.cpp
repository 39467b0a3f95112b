#include "BWXmlDecoder.h"
#include "BWXmlMarkup.h"

#include "bwCharacters.h"
#include "bwLeadingInteger.h"
#include "bwMemory.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace BWXmlMarkup;

constexpr QLatin1String kDeclarationStart("<?xml");
constexpr QLatin1String kSvgStart("<svg");
// A "<" this close to the end is taken as a tag without looking for a comment.
constexpr qsizetype kShortestMarkup = 6;
// A CDATA section is looked for only where this much text remains.
constexpr qsizetype kShortestCData = 14;
// Attribute values are looked for only where this much follows the "=".
constexpr qsizetype kShortestAttributeTail = 5;

bool IsSpace(char16_t unit)
{
    return TypeOfChar(unit) == kCharSpace;
}

bool IsAllSpace(QStringView text)
{
    for (const QChar character : text) {
        if (!IsSpace(character.unicode()))
            return false;
    }
    return true;
}

bool IsAttributeNameChar(char16_t unit)
{
    const QChar character(unit);
    return character.isLetter() || character.isDigit() || unit == u'-' || unit == u':' ||
           unit == u'_';
}

// A value that is neither null nor holds anything: an element read with an
// empty value differs from an empty element, which has none.
const QString &EmptyValue()
{
    static const QString empty = QStringLiteral("");
    return empty;
}

// Large files and texts are held in blocks backed by large pages: page by
// page, faulting in tens of megabytes costs more than reading them.
std::optional<QByteArray> ReadWholeFile(const QString &path, int *errorNumber)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *errorNumber = errno;
        return std::nullopt;
    }
    // Read straight into the block: sized for the whole file and the read that
    // finds its end, and doubled should the file have grown since.
    struct stat status;
    const qsizetype expected = ::fstat(fd, &status) == 0 && status.st_size > 0 ? qsizetype(status.st_size) : 0;
    QByteArray data(std::max<qsizetype>(expected + 1, 65536), Qt::Uninitialized);
    AdviseLargePages(data.data(), uint64_t(data.size()));
    qsizetype size = 0;
    for (;;) {
        if (size == data.size())
            data.resize(2 * size);
        const ssize_t count = ::read(fd, data.data() + size, size_t(data.size() - size));
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            *errorNumber = errno;
            ::close(fd);
            return std::nullopt;
        }
        size += qsizetype(count);
    }
    ::close(fd);
    data.truncate(size);
    return data;
}

// The UTF-8 text as UTF-16 (a leading byte order mark dropped); none when it
// is not UTF-8.
std::optional<QString> DecodeUtf8(const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text(decoder.requiredSpace(data.size()), Qt::Uninitialized);
    AdviseLargePages(text.data(), uint64_t(text.size()) * sizeof(char16_t));
    const QChar *const end = decoder.appendToBuffer(text.data(), data);
    if (decoder.hasError())
        return std::nullopt;
    text.truncate(end - text.constData());
    return text;
}

} // namespace

BWXmlDecoder::BWXmlDecoder(QString text) : m_classKeyDecoder(classKeyDecoder())
{
    m_textStore = std::move(text);
    m_text = reinterpret_cast<const char16_t *>(m_textStore.constData());
    m_size = m_textStore.size();
    m_length = m_size - 1;
}

std::unique_ptr<BWXmlDecoder> BWXmlDecoder::createIfXml(QString text)
{
    std::unique_ptr<BWXmlDecoder> decoder(new BWXmlDecoder(std::move(text)));
    // Leading white space, comments and declarations are dropped.
    if (decoder->skipBetweenTags(false) != Skip::Tag)
        return nullptr;
    if (decoder->m_charIndex > 0)
        decoder.reset(new BWXmlDecoder(decoder->m_textStore.mid(decoder->m_charIndex)));
    const QString &rest = decoder->m_textStore;
    if (rest.startsWith(kSvgStart)) {
        decoder->m_svg = true;
        decoder->m_xmlTag = QStringLiteral("svg");
    } else if (!rest.startsWith(kDeclarationStart)) {
        return nullptr;
    }
    return decoder;
}

std::unique_ptr<BWXmlDecoder> BWXmlDecoder::create(const QString &text)
{
    return createIfXml(text);
}

std::unique_ptr<BWXmlDecoder> BWXmlDecoder::create(const QByteArray &data)
{
    std::optional<QString> text = DecodeUtf8(data);
    if (!text)
        return nullptr;
    return createIfXml(std::move(*text));
}

std::unique_ptr<BWXmlDecoder> BWXmlDecoder::createWithFile(const QString &path,
                                                           std::optional<BWError> *error)
{
    int errorNumber = 0;
    const std::optional<QByteArray> data = ReadWholeFile(path, &errorNumber);
    if (!data) {
        if (error)
            *error = BWError{BWErrorDomain::Posix, errorNumber, QString(),
                             QString::fromLocal8Bit(std::strerror(errorNumber))};
        return nullptr;
    }
    std::unique_ptr<BWXmlDecoder> decoder = create(*data);
    if (!decoder && error && !error->has_value()) {
        *error = BWError{BWErrorDomain::OSStatus, 0,
                         QStringLiteral("I don't understand the file format"), QString()};
    }
    return decoder;
}

bool BWXmlDecoder::begin()
{
    if (m_started)
        return m_error.isNull();
    m_started = true;
    if (m_textStore.startsWith(kDeclarationStart)) {
        const qsizetype end = m_textStore.indexOf(QLatin1String("?>"));
        if (end < 0)
            return fail(m_size);
        m_charIndex = end + 2;
    }
    return true;
}

bool BWXmlDecoder::fail(qsizetype position)
{
    if (m_error.isNull())
        m_error = QString::asprintf("this is not a valid XML file (offset 0x%x)", uint32_t(position));
    return false;
}

BWXmlDecoder::Skip BWXmlDecoder::skipBetweenTags(bool textRuns)
{
    qsizetype &p = m_charIndex;
    while (p < m_size) {
        const char16_t unit = m_text[p];
        if (IsSpace(unit)) {
            ++p;
        } else if (unit == u'&') {
            // Text starts here where mixed content is gathered (its references
            // belong to the text); elsewhere a reference is passed over.
            const char16_t next = at(p + 1);
            if (textRuns || next == u'<' || IsSpace(next))
                return textRuns ? Skip::TextRun : Skip::Fail;
            const qsizetype semicolon = m_textStore.indexOf(u';', p + 1);
            p = semicolon < 0 ? m_size : semicolon + 1;
        } else if (unit != u'<') {
            return textRuns ? Skip::TextRun : Skip::Fail;
        } else if (p >= m_size - kShortestMarkup || at(p + 1) != u'!') {
            return Skip::Tag;
        } else if (QStringView(m_textStore).sliced(p).startsWith(kCommentStart)) {
            const qsizetype end = m_textStore.indexOf(kCommentEnd, p + kCommentStart.size());
            if (end < 0)
                return Skip::Fail;
            p = end + kCommentEnd.size();
        } else {
            // A declaration, through its matching ">".
            int64_t depth = 0;
            for (; p < m_size; ++p) {
                if (m_text[p] == u'<') {
                    ++depth;
                } else if (m_text[p] == u'>' && --depth == 0) {
                    ++p;
                    break;
                }
            }
        }
    }
    return Skip::End;
}

qsizetype BWXmlDecoder::nameEnd(qsizetype start) const
{
    const QChar first(at(start));
    if (!(first.isLetter() || first == u':' || first == u'_' ||
          (m_allowNumericTags && first.isDigit())))
        return start;
    qsizetype end = start + 1;
    for (; end < m_size; ++end) {
        const QChar character(m_text[end]);
        if (!(character.isLetter() || character.isDigit() || character == u':' ||
              character == u'_' || character == u'-' || character == u'.'))
            break;
    }
    return end;
}

int32_t BWXmlDecoder::keyForName(const QString &name) const
{
    const std::optional<BWXmlKeyTable> &table = m_keyDecoder ? m_keyDecoder : m_classKeyDecoder;
    if (!table || table->isEmpty())
        return 0;
    return table->value(name, 0);
}

void BWXmlDecoder::setTagName(QStringView name)
{
    // Sibling elements mostly share a name: keep the string and its key.
    if (m_key != kXmlTextRunKey && name == m_xmlTag)
        return;
    // Names alternate as often (key, value, key...): the string's own block
    // is written over unless a caller holds a copy.
    if (m_xmlTag.isDetached()) {
        m_xmlTag.resize(0);
        m_xmlTag.append(name);
    } else {
        m_xmlTag = name.toString();
    }
    m_key = keyForName(m_xmlTag);
}

bool BWXmlDecoder::endOfText()
{
    // The end of the text inside an element means it was cut short.
    if (!m_forcedDone && (!m_haveRoot || m_level > 0))
        return fail(m_size);
    m_charIndex = std::max(m_charIndex, m_length);
    return false;
}

bool BWXmlDecoder::getNextTag()
{
    if (!begin())
        return false;
    if (m_charIndex >= m_length)
        return endOfText();
    m_tagStartIndex = m_charIndex;
    const Skip skip = skipBetweenTags(m_coalescing);
    m_value = QString();
    m_attributes.clear();
    m_attributeIndex.clear();
    m_orderedAttributes.clear();
    switch (skip) {
    case Skip::Fail:
        return fail(m_charIndex);
    case Skip::End:
        // White space or comments after the root.
        return endOfText();
    case Skip::TextRun:
        m_xmlTag = QStringLiteral("?");
        m_key = kXmlTextRunKey;
        m_startTag = false;
        m_endTag = false;
        return readValue() != ValueEnd::Fail;
    case Skip::Tag:
        break;
    }
    const bool isEndTag = at(m_charIndex + 1) == u'/';
    const qsizetype nameStart = m_charIndex + (isEndTag ? 2 : 1);
    const qsizetype end = nameEnd(nameStart);
    if (end == nameStart)
        return fail(nameStart);
    setTagName(QStringView(m_textStore).sliced(nameStart, end - nameStart));
    m_charIndex = end;
    m_startTag = !isEndTag;
    m_endTag = isEndTag;
    if (!m_haveRoot) {
        m_haveRoot = true;
        if (m_xmlTag == QLatin1String("svg"))
            m_svg = true;
    }
    // A tag that runs into the end of the text was cut short.
    if (m_charIndex >= (isEndTag ? m_size : m_length))
        return fail(m_charIndex);
    if (isEndTag) {
        // The ">" is passed over unchecked.
        ++m_charIndex;
        --m_level;
        return true;
    }
    return readStartTagRest();
}

bool BWXmlDecoder::readStartTagRest()
{
    while (m_charIndex < m_length && IsSpace(m_text[m_charIndex]))
        ++m_charIndex;
    if (m_charIndex >= m_length)
        return fail(m_charIndex);
    const char16_t unit = m_text[m_charIndex];
    if (unit == u'/') {
        if (at(m_charIndex + 1) != u'>')
            return fail(m_charIndex);
        m_charIndex += 2;
        m_endTag = true;
        return true;
    }
    if (unit == u'>') {
        ++m_charIndex;
    } else if (QChar(unit).isLetter()) {
        bool emptyElement = false;
        if (!readAttributes(&emptyElement))
            return fail(m_charIndex);
        if (emptyElement) {
            m_endTag = true;
            return true;
        }
    } else {
        return fail(m_charIndex);
    }
    switch (readValue()) {
    case ValueEnd::Fail:
        return false;
    case ValueEnd::Leaf:
        m_endTag = true;
        return true;
    case ValueEnd::Open:
        ++m_level;
        return true;
    }
    return false;
}

bool BWXmlDecoder::readAttributes(bool *emptyElement)
{
    qsizetype &p = m_charIndex;
    for (;;) {
        while (p < m_size && IsSpace(m_text[p]))
            ++p;
        qsizetype nameEnd = p;
        while (nameEnd < m_size &&
               (m_allowSpaceInAttr ? m_text[nameEnd] != u'/' && m_text[nameEnd] != u'=' &&
                                         m_text[nameEnd] != u'>'
                                   : IsAttributeNameChar(m_text[nameEnd])))
            ++nameEnd;
        if (nameEnd == p)
            break;
        const qsizetype nameStart = p;
        // No white space around "=", and a quoted value. A failure is reported
        // where the "=" should be, or at it.
        p = nameEnd;
        const qsizetype equals = nameEnd;
        if (at(equals) != u'=' || m_size - (equals + 1) < kShortestAttributeTail)
            return false;
        const char16_t quote = at(equals + 1);
        if (quote != u'"' && quote != u'\'')
            return false;
        const qsizetype valueStart = equals + 2;
        const qsizetype valueEnd = m_textStore.indexOf(QChar(quote), valueStart);
        if (valueEnd < 0 || valueEnd + 1 >= m_size)
            return false;
        QString value = EmptyValue();
        appendDecoded(QStringView(m_textStore).sliced(valueStart, valueEnd - valueStart), value);
        storeAttribute(m_textStore.sliced(nameStart, nameEnd - nameStart), std::move(value));
        p = valueEnd + 1;
    }
    if (at(p) == u'>') {
        p += 1;
        *emptyElement = false;
    } else if (at(p) == u'/' && at(p + 1) == u'>') {
        p += 2;
        *emptyElement = true;
    } else {
        return false;
    }
    return true;
}

void BWXmlDecoder::storeAttribute(QString name, QString value)
{
    if (m_svg)
        m_orderedAttributes << name << value;
    // A repeated name keeps its last value. Start tags hold a few attributes;
    // past a handful, look names up in a table so that no tag costs more than
    // its length.
    constexpr qsizetype kLinearSearchLimit = 16;
    if (m_attributes.size() < kLinearSearchLimit) {
        for (BWXmlAttribute &attribute : m_attributes) {
            if (attribute.name == name) {
                attribute.value = std::move(value);
                return;
            }
        }
    } else {
        if (m_attributeIndex.isEmpty()) {
            for (qsizetype i = 0; i < m_attributes.size(); ++i)
                m_attributeIndex.insert(m_attributes.at(i).name, i);
        }
        const auto found = m_attributeIndex.constFind(name);
        if (found != m_attributeIndex.constEnd()) {
            m_attributes[found.value()].value = std::move(value);
            return;
        }
        m_attributeIndex.insert(name, m_attributes.size());
    }
    m_attributes.append(BWXmlAttribute{std::move(name), std::move(value)});
}

bool BWXmlDecoder::nextIsEndTagOfKey(qsizetype lessThan, qsizetype *after) const
{
    if (at(lessThan + 1) != u'/')
        return false;
    const qsizetype nameStart = lessThan + 2;
    const qsizetype end = nameEnd(nameStart);
    if (end == nameStart || end >= m_size)
        return false;
    const QStringView name = QStringView(m_textStore).sliced(nameStart, end - nameStart);
    // End tags are matched by key, not by name: two unknown names match.
    if (m_key == kXmlTextRunKey || (name != m_xmlTag && keyForName(name.toString()) != m_key))
        return false;
    *after = end + 1;
    return true;
}

BWXmlDecoder::ValueEnd BWXmlDecoder::readValue()
{
    m_value = EmptyValue();
    qsizetype p = m_charIndex;
    for (;;) {
        const qsizetype lessThan = m_textStore.indexOf(u'<', p);
        if (lessThan < 0) {
            fail(m_size);
            return ValueEnd::Fail;
        }
        const QStringView piece = QStringView(m_textStore).sliced(p, lessThan - p);
        if (m_size - lessThan >= kShortestCData &&
            QStringView(m_textStore).sliced(lessThan).startsWith(kCDataStart)) {
            const qsizetype contentStart = lessThan + kCDataStart.size();
            const qsizetype contentEnd = m_textStore.indexOf(kCDataEnd, contentStart);
            if (contentEnd < 0) {
                if (m_error.isNull())
                    m_error = QString::asprintf("malformed CDATA at offset 0x%x", uint32_t(lessThan));
                return ValueEnd::Fail;
            }
            appendDecoded(piece, m_value);
            m_value += QStringView(m_textStore).sliced(contentStart, contentEnd - contentStart);
            p = contentEnd + kCDataEnd.size();
            continue;
        }
        qsizetype after = 0;
        if (nextIsEndTagOfKey(lessThan, &after)) {
            appendDecoded(piece, m_value);
            m_charIndex = after;
            return ValueEnd::Leaf;
        }
        // A child follows. SVG keeps no white space that only lays out children.
        if (!(m_svg && IsAllSpace(piece)))
            appendDecoded(piece, m_value);
        m_charIndex = lessThan;
        return ValueEnd::Open;
    }
}

bool BWXmlDecoder::isDone() const
{
    return !m_error.isNull() || m_charIndex >= m_length;
}

void BWXmlDecoder::forceDone()
{
    m_started = true;
    m_forcedDone = true;
    m_charIndex = std::max(m_charIndex, m_length);
}

int32_t BWXmlDecoder::integerValue() const
{
    return LeadingInteger(m_value);
}

int64_t BWXmlDecoder::longValue() const
{
    return LeadingLongInteger(m_value);
}

QString BWXmlDecoder::stringAttributeForTag(QStringView name) const
{
    for (const BWXmlAttribute &attribute : m_attributes) {
        if (attribute.name == name)
            return attribute.value;
    }
    return QString();
}

int32_t BWXmlDecoder::integerAttributeForTag(QStringView name) const
{
    return LeadingInteger(stringAttributeForTag(name));
}
