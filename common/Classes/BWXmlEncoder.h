#pragma once

#include "BWArray.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Writes the system's XML dialect as one text in memory: the declaration line,
// then one element per line indented by one tab per level, attributes queued
// before the element they belong to, leaf values on the element's own line.
// Every file format written through it depends on this byte layout.
//
// Values and attribute values pass the one escaping rule of the system
// (createEscapedStringForHtml, and createEscapedAttributeForHtml, which also
// keeps tabs and line feeds of attribute values from other readers'
// normalisation), so whatever text they hold the output stays well-formed and
// reads back the same. Tag and attribute names are the caller's constants and
// are written as given.
//
// Insertion points let a writer go back and put elements ahead of content it
// has already written (a list known only at the end):
//     saveInsertionPoint(); ...write B...; beginInsertion(); ...write A...; endInsertion();
// leaves A before B.
class BWXmlEncoder
{
public:
    // XML mode: the text starts with the declaration line. The capacity is the
    // expected length in characters (0: no reservation).
    explicit BWXmlEncoder(uint64_t capacity = 0);
    // SVG mode: no declaration; the first element must be "svg" and carries the
    // SVG namespace.
    static BWXmlEncoder forSvg();

    BWXmlEncoder(BWXmlEncoder &&) = default;
    BWXmlEncoder &operator=(BWXmlEncoder &&) = default;

    // Queue an attribute for the next element written. A null or empty value
    // asserts and queues nothing; numbers are written with "%d" (low 32 bits).
    void addAttribute(const QString &name, const QString &value);
    void addAttribute(const QString &name, int64_t number);

    // A container element: its start tag now, its end tag at closeTag. An
    // element closed with nothing inside stands on one line.
    void openTag(const QString &tag);
    void closeTag(const QString &tag);
    // An empty element, "<tag/>" with the queued attributes.
    void openAndCloseTag(const QString &tag);
    // A leaf element with the escaped value; an empty value writes an empty
    // element, a null tag or value asserts and writes nothing.
    void addTag(const QString &tag, const QString &value);
    // A leaf element of ASCII text that needs no escaping (Base64 of large
    // data, say), appended as it is without a string of its own; empty
    // writes an empty element.
    void addAsciiTag(const QString &tag, QByteArrayView value);
    // Leaf elements holding "%d" of the low 32 bits, or all 64 bits.
    void addTag(const QString &tag, int64_t number);
    void addTagWithLongNumber(const QString &tag, int64_t number);
    // The primitive behind all of the above: a null value opens a container, an
    // empty one writes an empty element, any other a leaf (as given when safe,
    // escaped otherwise).
    void openTag(const QString &tag, const QString &value, bool safe);

    // Writes an element kept as it was read (BWXmlDecoder::currentElementSource),
    // unchanged, on its own line at the present level.
    void addRawElement(QStringView element);
    // Writes the text exactly as it stands.
    void addRawText(QStringView text);

    void saveInsertionPoint();
    void beginInsertion();
    void endInsertion();
    void cancelInsertion();

    // True until the first element is written.
    bool isEmpty() const { return m_empty; }
    // The text written so far. Callers may cut it back to an earlier length to
    // drop a record that failed.
    QString &xml() { return m_xml; }
    const QString &xml() const { return m_xml; }
    const QString &savedTail() const { return m_savedTail; }
    void setSavedTail(const QString &tail) { m_savedTail = tail; }

private:
    // The start tag with the queued attributes, its closing ">" left out.
    void writeStartTag(const QString &tag);
    // "</tag>" and the line's end after a leaf's value.
    void writeEndOfLeaf(const QString &tag);

    struct InsertionPoint {
        uint64_t level;
        uint64_t length;
    };

    void writeIndentation();
    InsertionPoint topInsertionPoint() const;
    bool insertionPointAtOrAfter(uint64_t length) const;

    QString m_xml;
    QStringList m_attributes;  // name, value, name, value... (escaped when written)
    uint64_t m_level = 0;
    bool m_pendingChild = false;
    bool m_empty = true;
    bool m_svg = false;
    QString m_savedTail;
    uint64_t m_savedLevel = kBWNotFound;
    std::unique_ptr<BWArray> m_insertionStack;
};
