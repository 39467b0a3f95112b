#pragma once

#include "BWError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Tag name -> integer key, so that readers switch on numbers.
using BWXmlKeyTable = QHash<QString, int32_t>;

struct BWXmlAttribute {
    QString name;
    QString value;  // references decoded
};
using BWXmlAttributes = QList<BWXmlAttribute>;

// Where a skip started: unskipTag returns there.
struct BWXmlSkipState {
    uint64_t index = 0;
    int64_t level = 0;
};

// The key of a text run, reported only while mixed content is gathered; no
// key table may give it to a tag.
inline constexpr int32_t kXmlTextRunKey = 55555;

// A pull reader of the system's XML dialect (what BWXmlEncoder writes, and XML
// or SVG from elsewhere) over one text in memory. The caller asks for one tag
// event at a time:
//     while (decoder->getNextTag()) switch (decoder->key()) { ... }
// A leaf element is one event with both startTag and endTag set; a container
// gives a start event (the level rises after it) and later an end event (the
// level falls); an empty element is one event with both flags and no value.
//
// It is lenient: comments and declarations are skipped, end tags are matched by
// key rather than by name, and only character references and a few named
// entities are decoded. Whatever the input, it reads only inside its text,
// keeps no stack, allocates in proportion to the text's size and takes time in
// proportion to it (skips and extractions included): a damaged text ends
// reading with error() set.
class BWXmlDecoder
{
public:
    // None when the text, after leading white space, comments and declarations,
    // starts neither with "<?xml" nor with "<svg".
    static std::unique_ptr<BWXmlDecoder> create(const QString &text);
    // The data decoded as UTF-8 first (a leading byte order mark is dropped);
    // none when it is not UTF-8.
    static std::unique_ptr<BWXmlDecoder> create(const QByteArray &data);
    // The file read as UTF-8. A file that cannot be read gives the system's
    // error; one that is not XML (or not UTF-8) the status error "I don't
    // understand the file format", unless the caller's error already holds one.
    static std::unique_ptr<BWXmlDecoder> createWithFile(const QString &path,
                                                        std::optional<BWError> *error);

    BWXmlDecoder(const BWXmlDecoder &) = delete;
    BWXmlDecoder &operator=(const BWXmlDecoder &) = delete;

    // Reads the next event: true when one was read; false at the end or on an
    // error (error() set).
    bool getNextTag();
    // True once the position reached the end of the text, or after an error.
    bool isDone() const;
    void forceDone();

    // The current event.
    const QString &xmlTag() const { return m_xmlTag; }  // "?" for a text run
    int32_t key() const { return m_key; }             // 0 for a name no table knows
    const BWXmlAttributes &attributes() const { return m_attributes; }
    // In SVG mode: name, value, name, value... in document order; else empty.
    const QStringList &orderedAttributes() const { return m_orderedAttributes; }
    const QString &value() const { return m_value; }   // null when none
    bool startTag() const { return m_startTag; }
    bool endTag() const { return m_endTag; }
    int64_t level() const { return m_level; }
    bool tagHasAttributes() const { return !m_attributes.isEmpty(); }
    // The value read as a signed decimal (saturating, 0 without digits).
    int32_t integerValue() const;
    int64_t longValue() const;
    // Null when the attribute is absent; 0 when absent for the integer.
    QString stringAttributeForTag(QStringView name) const;
    int32_t integerAttributeForTag(QStringView name) const;

    // Enumerated values. decodeValue answers the key the table gives to the
    // value's text (0 when unknown); the others answer the index of the value
    // among the strings, compared ignoring case (0 when absent: see below).
    int32_t decodeValue() const;
    int32_t decodeValueFromValues(const QStringList &values) const;
    int32_t decodeAttribute(QStringView name, const QStringList &values) const;
    // The shared rule: an empty value answers 0; an unknown one asserts
    // "Unknown value string" (unless allowUnknownValues) and answers 0.
    static int32_t decodeValue(const QString &value, const QStringList &values);

    // Navigation.
    // Moves to the end of the element just started (nested elements of the
    // same name included) and reads that end tag as the current event; at the
    // end of the text without one, moves to the end. Answers the state before.
    BWXmlSkipState skipTag();
    void unskipTag(const BWXmlSkipState &state);
    // Moves past the next "<name>" (a start tag without attributes) after the
    // read position: the current event becomes that tag at level 2. False,
    // with nothing changed, when there is none.
    bool skipToTag(const QString &name);
    // For an open start event: the element's source text from where the
    // event's reading began through its end tag, undecoded; moves past it.
    // Null for any other event or when the end tag is missing.
    QString extractTag();
    // The current element's source text, undecoded and without the white
    // space before it: for an open start event the whole element, moving past
    // it as extractTag does; for a leaf or empty element its own text. Null for
    // an end event or when the end tag is missing.
    QString currentElementSource();
    // Reads the next event without consuming it: its name (null when none),
    // attributes and value; getNextTag then reads the same event.
    QString followingTagWithAttributes(BWXmlAttributes *attributes, QString *value);
    // For an open start event: gathers the element's whole content, text of
    // children included, into value() and makes the event look like a leaf.
    void coalesceMixedContent();

    // Settings.
    bool allowNumericTags() const { return m_allowNumericTags; }
    void setAllowNumericTags(bool allow) { m_allowNumericTags = allow; }
    bool allowSpaceInAttr() const { return m_allowSpaceInAttr; }
    void setAllowSpaceInAttr(bool allow) { m_allowSpaceInAttr = allow; }
    // This reader's own key table; without one the class-wide table serves.
    const std::optional<BWXmlKeyTable> &keyDecoder() const { return m_keyDecoder; }
    void setKeyDecoder(const BWXmlKeyTable &table);
    const QString &error() const { return m_error; }
    void setError(const QString &error) { m_error = error; }

    // The class-wide key table, registered at start-up and read by every
    // reader that has no table of its own; readers take it when created.
    static std::optional<BWXmlKeyTable> classKeyDecoder();
    static void setClassKeyDecoder(std::optional<BWXmlKeyTable> table);
    // Adds one name to the class-wide table: asserts "Set the key decoder
    // dictionary first" without one, "Duplicate tag" for a name it holds (the
    // new key replaces the old).
    static void addDecoderKey(uint32_t key, const QString &tag);
    // Silences the "Unknown value string" assertion, process-wide.
    static void allowUnknownValues(bool allow);

    // The text with its references decoded, each once: "&#x...;" and "&#...;"
    // (the full code point; a value past U+10FFFF gives U+FFFD), "&quot;",
    // "&lt;", "&gt;", "&apos;", "&nbsp;" (a plain space) and "&amp;"; other
    // named references are removed.
    static QString decodeEscapes(const QString &text);

private:
    // The state of one event, saved and restored by followingTagWithAttributes.
    struct Event {
        QString xmlTag;
        int32_t key = 0;
        BWXmlAttributes attributes;
        QStringList orderedAttributes;
        QString value;
        bool startTag = false;
        bool endTag = false;
    };
    // Where the end tags of each name are, for skips and extractions: built
    // over the whole text on first use (again when the name rule changes), so
    // that each look-up is a search rather than a scan to the end of the text.
    struct EndTagIndex {
        struct Tags {
            std::vector<qsizetype> positions;  // of the "<" of each start and end tag
            std::vector<uint32_t> closing;     // see buildEndTagIndex
        };
        QHash<QStringView, Tags> byName;  // views into the text
        bool built = false;
        bool numericTags = false;
    };
    enum class Skip { Tag, TextRun, End, Fail };
    enum class ValueEnd { Leaf, Open, Fail };

    explicit BWXmlDecoder(QString text);
    static std::unique_ptr<BWXmlDecoder> createIfXml(QString text);

    char16_t at(qsizetype index) const { return index >= 0 && index < m_size ? m_text[index] : 0; }
    bool begin();
    bool fail(qsizetype position);
    bool endOfText();
    Skip skipBetweenTags(bool textRuns);
    qsizetype nameEnd(qsizetype start) const;
    int32_t keyForName(const QString &name) const;
    void setTagName(QStringView name);
    bool readStartTagRest();
    bool readAttributes(bool *emptyElement);
    ValueEnd readValue();
    bool nextIsEndTagOfKey(qsizetype lessThan, qsizetype *after) const;
    void buildEndTagIndex();
    qsizetype matchingEndTag(QStringView name, qsizetype from);
    void storeAttribute(QString name, QString value);
    static void appendDecoded(QStringView text, QString &out);
    Event currentEvent() const;
    void restoreEvent(Event event);

    QString m_textStore;
    const char16_t *m_text = nullptr;
    qsizetype m_size = 0;
    qsizetype m_length = 0;   // the size minus one: reading is over at this position
    qsizetype m_charIndex = 0;
    qsizetype m_tagStartIndex = 0;
    int64_t m_level = 0;
    QString m_error;
    QString m_xmlTag;
    int32_t m_key = 0;
    BWXmlAttributes m_attributes;
    QHash<QString, qsizetype> m_attributeIndex;  // for tags with many attributes
    QStringList m_orderedAttributes;
    QString m_value;
    bool m_startTag = false;
    bool m_endTag = false;
    bool m_haveRoot = false;
    bool m_svg = false;
    bool m_started = false;
    bool m_forcedDone = false;
    bool m_coalescing = false;
    bool m_allowNumericTags = false;
    bool m_allowSpaceInAttr = false;
    std::optional<BWXmlKeyTable> m_keyDecoder;
    std::optional<BWXmlKeyTable> m_classKeyDecoder;  // taken at creation
    EndTagIndex m_endTags;
};
