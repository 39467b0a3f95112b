/*
 * Converts a tag between memory and its two stored forms, a preference dictionary and an XML
 * record, and compares, hashes and orders tags. Both readers start from a default NBTag and
 * collect damage in one flag, so a bad field costs only that field, while a missing GUID rejects
 * the whole tag. Both writers go through putStoredFields, which leaves defaults out; the readers
 * depend on this, taking an absent field as its default rather than as damage.
 */
#include "Model/NBTag.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QHash>

namespace {

// A colour text as stored; a text that does not read back to itself is
// damaged and gives no colour.
Kolor KolorFromStoredText(const QString &text, bool &damaged)
{
    // Writing the parsed colour out again is the test: only the exact spelling that NewKolorString
    // produces is accepted, so a text that parses but is spelled differently is damaged too.
    const Kolor kolor = KolorFromString(text);
    if (NewKolorString(kolor) != text) {
        damaged = true;
        return kNoKolor;
    }
    return kolor;
}

// A picture index as stored; one outside the table is damaged and gives 0.
uint64_t ImageIndexFromStored(int64_t index, bool &damaged)
{
    if (index < 0 || uint64_t(index) >= kTagImageCount) {
        damaged = true;
        return 0;
    }
    return uint64_t(index);
}

// Folds every invalid colour to 0, so that isEqual and hash treat two different invalid values as
// the same absence of colour.
uint32_t KolorHashValue(Kolor kolor)
{
    return KolorIsValid(kolor) ? kolor.value() : 0;
}

} // namespace

NBTag::NBTag() : m_guid(guidString()) {}

std::optional<NBTag> NBTag::fromDictionary(const QVariantMap &dictionary)
{
    const QVariant guid = dictionary.value(QStringLiteral("guid"));
    if (guid.typeId() != QMetaType::QString || guid.toString().isEmpty()) {
        LogString("Tag setting without a GUID skipped");
        return std::nullopt;
    }
    NBTag tag;
    tag.m_guid = guid.toString();
    bool damaged = false;
    const QVariant name = dictionary.value(QStringLiteral("name"));
    if (name.isValid()) {
        damaged |= name.typeId() != QMetaType::QString;
        tag.m_name = name.typeId() == QMetaType::QString ? name.toString() : QString();
    }
    const QVariant image = dictionary.value(QStringLiteral("image"));
    if (image.isValid()) {
        bool isNumber = false;
        const int64_t index = image.toLongLong(&isNumber);
        damaged |= !isNumber || image.typeId() == QMetaType::QString;
        tag.m_imageIndex = isNumber ? ImageIndexFromStored(index, damaged) : 0;
    }
    // A missing key leaves the flag alone, since putStoredFields omits invalid colours; a value
    // that is not a string is damage and leaves the colour at kNoKolor.
    const auto readKolor = [&](const QString &key, Kolor &kolor) {
        const QVariant text = dictionary.value(key);
        if (!text.isValid())
            return;
        if (text.typeId() != QMetaType::QString) {
            damaged = true;
            return;
        }
        kolor = KolorFromStoredText(text.toString(), damaged);
    };
    readKolor(QStringLiteral("back"), tag.m_backKolor);
    readKolor(QStringLiteral("text"), tag.m_textKolor);
    if (damaged)
        LogString(QStringLiteral("Damaged tag setting %1 read with defaults").arg(tag.m_guid));
    return tag;
}

QVariantMap NBTag::dictionary() const
{
    if (m_type != kTagTypeUser)
        LogString("Only user tags should be saved");
    QVariantMap dictionary;
    dictionary.insert(QStringLiteral("guid"), m_guid);
    putStoredFields({QStringLiteral("back"), QStringLiteral("text")},
                    [&](const QString &key, const QVariant &value) { dictionary.insert(key, value); });
    return dictionary;
}

std::optional<NBTag> NBTag::fromXml(BWXmlDecoder &decoder)
{
    NBTag tag;
    tag.m_type = kTagTypeFromNotebook;
    tag.m_guid = decoder.stringAttributeForTag(u"id");
    bool damaged = false;
    if (!decoder.endTag()) {
        const int64_t level = decoder.level();
        // Runs until the level drops below the one the record opened at. Input that stops early
        // ends the loop as well, and the fields read so far are kept.
        while (decoder.getNextTag() && decoder.level() >= level) {
            if (!decoder.startTag())
                continue;
            switch (decoder.key()) {
            case kNBKeyBackground:
                tag.m_backKolor = KolorFromStoredText(decoder.value(), damaged);
                break;
            case kNBKeyColor:
                tag.m_textKolor = KolorFromStoredText(decoder.value(), damaged);
                break;
            case kNBKeyImage:
                tag.m_imageIndex = ImageIndexFromStored(decoder.longValue(), damaged);
                break;
            case kNBKeyName:
                tag.m_name = decoder.value().isNull() ? QString() : decoder.value();
                break;
            default:
                LogString("Unknown tag node");
                // Skipping the unknown element with its content keeps a nested name or color from
                // being taken for a field of this tag.
                if (!decoder.endTag())
                    decoder.skipTag();
                break;
            }
        }
    }
    // Checked only after the loop, so that the children of a rejected record are consumed and
    // readTags can go on with the next record.
    if (tag.m_guid.isEmpty()) {
        LogString("Tag record without an id skipped");
        return std::nullopt;
    }
    if (damaged)
        LogString(QStringLiteral("Damaged tag record %1 read with defaults").arg(tag.m_guid));
    return tag;
}

void NBTag::saveToXml(BWXmlEncoder &encoder) const
{
    if (m_type == kTagTypeBuiltIn)
        LogString("Default tags should not be saved");
    encoder.addAttribute(QStringLiteral("id"), m_guid);
    encoder.openTag(QStringLiteral("tag"));
    putStoredFields({QStringLiteral("background"), QStringLiteral("color")},
                    [&](const QString &key, const QVariant &value) {
                        if (value.typeId() == QMetaType::QString)
                            encoder.addTag(key, value.toString());
                        else
                            encoder.addTag(key, int64_t(value.toLongLong()));
                    });
    encoder.closeTag(QStringLiteral("tag"));
}

// The type is not handed over, because each reader sets it by source: a built-in tag written to a
// notebook is read back as type 2, and registerTag then prefers the built-in tag it already knows.
void NBTag::putStoredFields(const ColourKeys &keys, const std::function<void(const QString &, const QVariant &)> &put) const
{
    if (!m_name.isEmpty())
        put(QStringLiteral("name"), m_name);
    if (m_imageIndex != 0)
        put(QStringLiteral("image"), qlonglong(m_imageIndex));
    if (KolorIsValid(m_backKolor))
        put(keys.back, NewKolorString(m_backKolor));
    if (KolorIsValid(m_textKolor))
        put(keys.text, NewKolorString(m_textKolor));
}

NBTag NBTag::copy() const
{
    NBTag tag = *this;
    if (!KolorIsValid(tag.m_textKolor))
        tag.m_textKolor = kNoKolor;
    if (!KolorIsValid(tag.m_backKolor))
        tag.m_backKolor = kNoKolor;
    return tag;
}

bool NBTag::isEqual(const NBTag &other) const
{
    return m_type == other.m_type && m_imageIndex == other.m_imageIndex && m_name == other.m_name &&
           KolorHashValue(m_backKolor) == KolorHashValue(other.m_backKolor) &&
           KolorHashValue(m_textKolor) == KolorHashValue(other.m_textKolor);
}

// Uses only fields that isEqual compares, so equal tags hash alike; the GUID must stay out for
// that reason. Type 3 with picture 4 contributes 768 | 16384 = 17152. Different tags can share a
// hash, for instance when text and background colour are the same and cancel in the XOR, so
// isEqual has to decide.
uint64_t NBTag::hash() const
{
    const uint64_t mixed = uint64_t(qHash(m_name)) | (m_imageIndex << 12) | (uint64_t(uint32_t(m_type)) << 8);
    return mixed ^ KolorHashValue(m_textKolor) ^ KolorHashValue(m_backKolor);
}

// Two unnamed tags are not before each other, which keeps this a valid sort order. Names compare
// case-sensitively by character code, so "Zebra" comes before "apple".
bool NBTag::sortsBefore(const NBTag &other) const
{
    if (m_name.isEmpty() || other.m_name.isEmpty())
        return m_name.isEmpty() && !other.m_name.isEmpty();
    return m_name.compare(other.m_name) < 0;
}

bool NBTag::showOnMenu(bool showDefaultTags) const
{
    switch (m_type) {
    case kTagTypeRemoved:
    case kTagTypeFromNotebook:
        return false;
    case kTagTypeBuiltIn:
        return showDefaultTags;
    // User tags land here, as does any value outside the enum, since setType takes a plain
    // int32_t.
    default:
        return true;
    }
}
