#include "bwPropertyList.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "bwBase64.h"
#include "bwHtmlEscaping.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

enum Element : int32_t {
    kPlistElement = 1,
    kDictElement,
    kArrayElement,
    kKeyElement,
    kStringElement,
    kIntegerElement,
    kRealElement,
    kTrueElement,
    kFalseElement,
    kDataElement,
    kDateElement,
};

const QString kPlist = QStringLiteral("plist");
const QString kDict = QStringLiteral("dict");
const QString kArray = QStringLiteral("array");
const QString kKey = QStringLiteral("key");
const QString kString = QStringLiteral("string");
const QString kInteger = QStringLiteral("integer");
const QString kReal = QStringLiteral("real");
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");
const QString kData = QStringLiteral("data");
const QString kDate = QStringLiteral("date");

const BWXmlKeyTable &ElementTable()
{
    static const BWXmlKeyTable table{
        {kPlist, kPlistElement},     {kDict, kDictElement},   {kArray, kArrayElement},
        {kKey, kKeyElement},         {kString, kStringElement}, {kInteger, kIntegerElement},
        {kReal, kRealElement},       {kTrue, kTrueElement},   {kFalse, kFalseElement},
        {kData, kDataElement},       {kDate, kDateElement},
    };
    return table;
}

// A date is written in the four-digit years of its standard text form, which
// other readers take from year 1 on.
bool IsWritableDate(const QDateTime &date)
{
    if (!date.isValid())
        return false;
    const int year = date.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

bool IsValueAtDepth(const QVariant &value, int depth)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QDateTime:
        return IsWritableDate(value.toDateTime());
    case QMetaType::QStringList:
        return depth < kPropertyListMaxDepth;
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap: {
        if (depth >= kPropertyListMaxDepth)
            return false;
        const QVariantList elements =
            value.typeId() == QMetaType::QVariantMap ? value.toMap().values() : value.toList();
        return std::all_of(elements.cbegin(), elements.cend(),
                           [depth](const QVariant &element) { return IsValueAtDepth(element, depth + 1); });
    }
    default:
        return false;
    }
}

// The shortest text that reads back as the same number.
QString ShortestText(double number)
{
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, number);
    return QString::fromLatin1(text, result.ptr - text);
}

class Writer
{
public:
    QByteArray write(const QVariant &value)
    {
        m_encoder.addAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        m_encoder.openTag(kPlist);
        writeValue(value);
        m_encoder.closeTag(kPlist);
        return utf8Bytes(m_encoder.xml());
    }

private:
    // A leaf holding text that is already escaped; an empty one stands as <tag/>.
    void writeLeaf(const QString &tag, const QString &escaped)
    {
        if (escaped.isEmpty())
            m_encoder.openAndCloseTag(tag);
        else
            m_encoder.openTag(tag, escaped, true);
    }

    void writeText(const QString &tag, const QString &text)
    {
        writeLeaf(tag, createEscapedStringForHtml(text));
    }

    void writeArray(const QVariantList &elements)
    {
        m_encoder.openTag(kArray);
        for (const QVariant &element : elements)
            writeValue(element);
        m_encoder.closeTag(kArray);
    }

    void writeValue(const QVariant &value)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            m_encoder.openAndCloseTag(value.toBool() ? kTrue : kFalse);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            writeLeaf(kInteger, QString::number(value.toLongLong()));
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            writeLeaf(kInteger, QString::number(value.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            // A float is written as the double it equals exactly.
            writeLeaf(kReal, ShortestText(value.toDouble()));
            break;
        case QMetaType::QString:
            writeText(kString, value.toString());
            break;
        case QMetaType::QByteArray:
            writeLeaf(kData, NewBase64StringFromData(value.toByteArray()).value_or(QString()));
            break;
        case QMetaType::QDateTime:
            writeLeaf(kDate, value.toDateTime().toUTC().toString(Qt::ISODate));
            break;
        case QMetaType::QStringList:
            writeArray(QVariant(value.toStringList()).toList());
            break;
        case QMetaType::QVariantList:
            writeArray(value.toList());
            break;
        default: {
            const QVariantMap dictionary = value.toMap();
            m_encoder.openTag(kDict);
            for (auto entry = dictionary.cbegin(); entry != dictionary.cend(); ++entry) {
                writeText(kKey, entry.key());
                writeValue(entry.value());
            }
            m_encoder.closeTag(kDict);
            break;
        }
        }
    }

    BWXmlEncoder m_encoder;
};

bool IsXmlSpace(QStringView text)
{
    for (const QChar character : text) {
        if (character != u' ' && character != u'\t' && character != u'\n' && character != u'\r')
            return false;
    }
    return true;
}

// The whole text as a number of the type; none for anything else.
template <typename Number>
std::optional<Number> NumberFromText(const QByteArray &text)
{
    Number number{};
    const char *end = text.constData() + text.size();
    const std::from_chars_result result = std::from_chars(text.constData(), end, number);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return number;
}

std::optional<QVariant> IntegerFromText(const QString &text)
{
    const QByteArray digits = text.trimmed().toLatin1();
    if (const std::optional<qlonglong> number = NumberFromText<qlonglong>(digits))
        return QVariant(*number);
    if (const std::optional<qulonglong> number = NumberFromText<qulonglong>(digits))
        return QVariant(*number);
    return std::nullopt;
}

std::optional<QVariant> DataFromText(QString text)
{
    text.remove(u' ');
    text.remove(u'\t');
    if (!IsBase64Text(text))
        return std::nullopt;
    const std::optional<QByteArray> data = NewDataFromBase64String(text);
    if (!data)
        return std::nullopt;
    return QVariant(*data);
}

std::optional<QVariant> ScalarValue(int32_t element, const QString &text)
{
    switch (element) {
    case kStringElement:
        return QVariant(text.isNull() ? QStringLiteral("") : text);
    case kIntegerElement:
        return IntegerFromText(text);
    case kRealElement:
        if (const std::optional<double> number = NumberFromText<double>(text.trimmed().toLatin1()))
            return QVariant(*number);
        return std::nullopt;
    case kTrueElement:
    case kFalseElement:
        if (!text.isEmpty())
            return std::nullopt;
        return QVariant(element == kTrueElement);
    case kDataElement:
        return DataFromText(text);
    case kDateElement: {
        const QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QVariant(date);
    }
    default:
        return std::nullopt;
    }
}

// Reads the events of one property list, keeping the open arrays and
// dictionaries on a stack of its own.
class Reader
{
public:
    explicit Reader(BWXmlDecoder &decoder) : m_decoder(decoder) {}

    std::optional<QVariant> read()
    {
        if (!m_decoder.getNextTag() || m_decoder.key() != kPlistElement || m_decoder.endTag() ||
            !IsXmlSpace(m_decoder.value())) {
            fail(QStringLiteral("no plist element"));
            return std::nullopt;
        }
        while (!m_closed && m_decoder.getNextTag()) {
            if (!readEvent())
                return std::nullopt;
        }
        if (m_closed && m_decoder.getNextTag())
            fail(QStringLiteral("more after the plist element"));
        else if (!m_decoder.error().isNull())
            fail(m_decoder.error());
        else if (!m_closed)
            fail(QStringLiteral("the plist element is not closed"));
        if (!m_error.isNull())
            return std::nullopt;
        return m_root;
    }

    const QString &error() const { return m_error; }

private:
    struct Container {
        bool dictionary = false;
        QVariantMap entries;
        QVariantList elements;
        std::optional<QString> key;
    };

    bool fail(const QString &reason)
    {
        m_error = reason;
        return false;
    }

    bool failUnexpected()
    {
        return fail(QStringLiteral("unexpected <%1%2>")
                        .arg(m_decoder.startTag() ? QString() : QStringLiteral("/"),
                             m_decoder.xmlTag()));
    }

    bool readEvent()
    {
        const int32_t element = m_decoder.key();
        if (!m_decoder.startTag())
            return closeContainer(element);
        if (!m_open.empty() && m_open.back().dictionary && !m_open.back().key) {
            if (element != kKeyElement || !m_decoder.endTag())
                return failUnexpected();
            m_open.back().key = m_decoder.value().isNull() ? QStringLiteral("") : m_decoder.value();
            return true;
        }
        if (element == kDictElement || element == kArrayElement) {
            // Only white space may stand before the first element inside.
            if (!IsXmlSpace(m_decoder.value()))
                return failUnexpected();
            if (int(m_open.size()) >= kPropertyListMaxDepth)
                return fail(QStringLiteral("nested too deeply"));
            if (m_decoder.endTag())
                return place(element == kDictElement ? QVariant(QVariantMap()) : QVariant(QVariantList()));
            m_open.push_back(Container{element == kDictElement, {}, {}, {}});
            return true;
        }
        if (!m_decoder.endTag())
            return failUnexpected();
        const std::optional<QVariant> value = ScalarValue(element, m_decoder.value());
        if (!value)
            return fail(QStringLiteral("unreadable <%1>").arg(m_decoder.xmlTag()));
        return place(*value);
    }

    bool closeContainer(int32_t element)
    {
        if (m_open.empty()) {
            if (element != kPlistElement || !m_root)
                return failUnexpected();
            m_closed = true;
            return true;
        }
        Container &open = m_open.back();
        if (element != (open.dictionary ? kDictElement : kArrayElement) || open.key)
            return failUnexpected();
        QVariant value = open.dictionary ? QVariant(std::move(open.entries))
                                         : QVariant(std::move(open.elements));
        m_open.pop_back();
        return place(std::move(value));
    }

    bool place(QVariant value)
    {
        if (m_open.empty()) {
            if (m_root)
                return fail(QStringLiteral("more than one value in the plist element"));
            m_root = std::move(value);
            return true;
        }
        Container &open = m_open.back();
        if (open.dictionary) {
            // Writers put keys in order: each new one then goes at the end
            // without a search (a repeated key still takes the last value).
            const bool last = open.entries.isEmpty() || open.entries.lastKey() < *open.key;
            open.entries.insert(last ? open.entries.cend() : open.entries.lowerBound(*open.key), *open.key,
                                std::move(value));
            open.key.reset();
        } else {
            open.elements.append(std::move(value));
        }
        return true;
    }

    BWXmlDecoder &m_decoder;
    std::vector<Container> m_open;
    std::optional<QVariant> m_root;
    bool m_closed = false;
    QString m_error;
};

} // namespace

bool IsPropertyListValue(const QVariant &value)
{
    return IsValueAtDepth(value, 0);
}

std::optional<QByteArray> NewPropertyListData(const QVariant &value)
{
    BW_ASSERT(IsPropertyListValue(value), "Not a property list value", return std::nullopt);
    return Writer().write(value);
}

std::optional<QVariant> PropertyListFromData(const QByteArray &data, QString *error)
{
    std::optional<QVariant> value;
    QString reason = QStringLiteral("not UTF-8 XML");
    if (const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(data)) {
        decoder->setKeyDecoder(ElementTable());
        Reader reader(*decoder);
        value = reader.read();
        reason = reader.error();
    }
    if (!value && error)
        *error = reason;
    return value;
}
