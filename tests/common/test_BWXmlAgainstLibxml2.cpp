// Our reader and writer checked against libxml2, an independent parser.

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// What the test compares of one element: its name, its attributes sorted by
// name, and the text of a leaf (an element without child elements).
struct Element {
    QString name;
    QStringList attributes;  // "name=value", sorted
    QString text;            // null unless a leaf with text
    bool operator==(const Element &) const = default;
};

void PrintTo(const Element &element, std::ostream *stream)
{
    *stream << element.name.toStdString() << " {" << element.attributes.join(u", ").toStdString()
            << "} [" << element.text.toStdString() << "]";
}

struct XmlDocDeleter {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

QString FromXml(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

QString TakeXml(xmlChar *text)
{
    const QString string = FromXml(text);
    xmlFree(text);
    return string;
}

QString QualifiedName(const xmlChar *name, const xmlNs *ns)
{
    return ns && ns->prefix ? FromXml(ns->prefix) + u':' + FromXml(name) : FromXml(name);
}

// Every element of a libxml2 tree in document order.
void CollectLibxml2(xmlDoc *doc, xmlNode *node, QList<Element> &elements)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        Element element;
        element.name = QualifiedName(node->name, node->ns);
        for (const xmlNs *ns = node->nsDef; ns; ns = ns->next)
            element.attributes << (ns->prefix ? QStringLiteral("xmlns:") + FromXml(ns->prefix)
                                              : QStringLiteral("xmlns")) +
                                      u'=' + FromXml(ns->href);
        for (xmlAttr *attribute = node->properties; attribute; attribute = attribute->next)
            element.attributes << QualifiedName(attribute->name, attribute->ns) + u'=' +
                                      TakeXml(xmlNodeListGetString(doc, attribute->children, 1));
        element.attributes.sort();
        bool hasChildElement = false;
        for (xmlNode *child = node->children; child; child = child->next)
            hasChildElement |= child->type == XML_ELEMENT_NODE;
        if (!hasChildElement && node->children)
            element.text = TakeXml(xmlNodeGetContent(node));
        elements << element;
        CollectLibxml2(doc, node->children, elements);
    }
}

QList<Element> ReadWithLibxml2(const QByteArray &xml)
{
    XmlDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
    if (!doc)
        return {};
    QList<Element> elements;
    CollectLibxml2(doc.get(), xmlDocGetRootElement(doc.get()), elements);
    return elements;
}

QList<Element> ReadWithOurs(BWXmlDecoder &decoder)
{
    QList<Element> elements;
    while (decoder.getNextTag()) {
        if (!decoder.startTag())
            continue;
        Element element;
        element.name = decoder.xmlTag();
        for (const BWXmlAttribute &attribute : decoder.attributes())
            element.attributes << attribute.name + u'=' + attribute.value;
        element.attributes.sort();
        if (decoder.endTag() && !decoder.value().isEmpty())
            element.text = decoder.value();
        elements << element;
    }
    EXPECT_TRUE(decoder.error().isNull()) << decoder.error().toStdString();
    return elements;
}

} // namespace

// A large file written by others: the shared MIME database, with a DOCTYPE
// holding an internal subset, comments, namespaces, xml:lang attributes,
// references in attributes and text in many scripts.
TEST(BWXmlAgainstLibxml2, ReadsTheSharedMimeDatabaseAlike)
{
    QFile file(QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "install shared-mime-info (scripts/install-deps.sh)";
    const QByteArray xml = file.readAll();

    const QList<Element> expected = ReadWithLibxml2(xml);
    ASSERT_GT(expected.size(), 10000);
    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(xml);
    ASSERT_TRUE(decoder);
    const QList<Element> ours = ReadWithOurs(*decoder);
    ASSERT_EQ(ours.size(), expected.size());
    qsizetype differences = 0;
    for (qsizetype i = 0; i < ours.size() && differences < 10; ++i) {
        if (ours.at(i) != expected.at(i)) {
            ++differences;
            ADD_FAILURE() << "element " << i << ": " << testing::PrintToString(ours.at(i))
                          << " != " << testing::PrintToString(expected.at(i));
        }
    }
}

// Whatever text the values hold, the writer's output is well-formed XML that
// libxml2 reads to the same values as our reader. Carriage returns are left
// out: libxml2 turns them into line feeds, and in attributes tabs and line
// feeds into spaces, as XML asks of a parser that normalises. So is U+FEFF:
// libxml2 drops it where it opens a value.
TEST(BWXmlAgainstLibxml2, WrittenValuesReadTheSameInBothReaders)
{
    const char16_t pool[] = {u'a', u'Z', u' ', u'&', u'<', u'>', u'"', u'\'', u';', u'#', u'x', u'\t',
                             u'\n', u'\r', 0x01, 0x0B, 0x7F, 0x85, 0xAD, 0x200D, 0xFFFE, 0xFFFF,
                             0xD83D, 0xDE00, 0xDC00, 0xE9, 0x4E2D, u']', u'!', u'-'};
    std::mt19937 random(20240601);
    for (int document = 0; document < 50; ++document) {
        BWXmlEncoder encoder;
        encoder.openTag(QStringLiteral("root"));
        for (int i = 0; i < 20; ++i) {
            QString value;
            const int length = int(random() % 12) + 1;
            for (int j = 0; j < length; ++j)
                value += QChar(pool[random() % std::size(pool)]);
            // Tabs, line feeds and carriage returns too, which a reader
            // normalises unless they are written as references.
            encoder.addAttribute(QStringLiteral("v"), value);
            encoder.addTag(QStringLiteral("text"), value);
        }
        encoder.closeTag(QStringLiteral("root"));
        const QByteArray bytes = encoder.xml().toUtf8();

        const QList<Element> expected = ReadWithLibxml2(bytes);
        ASSERT_FALSE(expected.isEmpty()) << "libxml2 refused:\n" << bytes.toStdString();
        std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(bytes);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(ReadWithOurs(*decoder), expected) << bytes.toStdString();
    }
}
