#pragma once

#include "bwKolor.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

class BWXmlDecoder;
class BWXmlEncoder;

// Where a tag comes from.
enum NBTagType : int32_t {
    kTagTypeUser = 0,          // the user's own tag, kept in the preferences
    kTagTypeRemoved = 1,       // a user tag the user removed
    kTagTypeFromNotebook = 2,  // met in a notebook's records
    kTagTypeBuiltIn = 3,       // one of the nine built-in tags
};

// The number of tag pictures; a tag's picture index lies below it.
inline constexpr uint64_t kTagImageCount = 75;

// One tag: a small picture with a name and optional text and background
// colours. A tag is known by its GUID; its definition travels in the
// preferences (user tags) and in the records of the notebooks that use it.
// A colour counts only while its opacity byte is 1 to 100: anything else is
// "no colour" and is neither written nor copied.
class NBTag
{
public:
    // A user tag with a fresh GUID, no name, picture 0 and no colours.
    NBTag();

    // The tag of a preference dictionary ("guid", "name", "image", "back",
    // "text"). None, with one log line, for a dictionary without a GUID; a
    // damaged field takes its default and is logged once.
    static std::optional<NBTag> fromDictionary(const QVariantMap &dictionary);
    // The preference form; only user tags belong there ("Only user tags
    // should be saved" otherwise, written all the same).
    QVariantMap dictionary() const;
    // The tag of the record "tag" the decoder stands on (type 2). None, with
    // one log line, for a record without an "id"; the decoder then stands on
    // the record's end either way.
    static std::optional<NBTag> fromXml(BWXmlDecoder &decoder);
    // Writes the record "tag"; built-in tags are not meant to be written
    // ("Default tags should not be saved"), but are.
    void saveToXml(BWXmlEncoder &encoder) const;

    // A copy that keeps only valid colours.
    NBTag copy() const;
    // Same type, picture, name and colours; the GUID is not compared.
    bool isEqual(const NBTag &other) const;
    uint64_t hash() const;
    // Ordering by name: a tag without a name sorts first.
    bool sortsBefore(const NBTag &other) const;
    // Whether the tag is listed on tag menus: never removed tags or tags met
    // in notebooks; built-in tags as the user chose.
    bool showOnMenu(bool showDefaultTags) const;

    int32_t type() const { return m_type; }
    void setType(int32_t type) { m_type = type; }
    bool readFromNotebook() const { return m_readFromNotebook; }
    void setReadFromNotebook(bool read) { m_readFromNotebook = read; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &guid() const { return m_guid; }
    void setGuid(const QString &guid) { m_guid = guid; }
    uint64_t imageIndex() const { return m_imageIndex; }
    void setImageIndex(uint64_t index) { m_imageIndex = index; }
    Kolor textKolor() const { return m_textKolor; }
    void setTextKolor(Kolor kolor) { m_textKolor = kolor; }
    Kolor backKolor() const { return m_backKolor; }
    void setBackKolor(Kolor kolor) { m_backKolor = kolor; }

private:
    struct ColourKeys {
        QString back;
        QString text;
    };
    // Hands over what the settings and the records store of a tag, each field
    // only when it is not the default: name, picture and the valid colours
    // (under the keys given).
    void putStoredFields(const ColourKeys &keys, const std::function<void(const QString &, const QVariant &)> &put) const;

    int32_t m_type = kTagTypeUser;
    bool m_readFromNotebook = false;
    QString m_name;
    QString m_guid;
    uint64_t m_imageIndex = 0;
    Kolor m_textKolor = kNoKolor;
    Kolor m_backKolor = kNoKolor;
};
