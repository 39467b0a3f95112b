#include "lumx/lumxProperties.h"

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "host/engineState.h"
#include "properties/atoms.h"
#include "bwBase64.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxXml.h"
#include "properties/property.h"

#include "bwUnaligned.h"

#include <cstring>

namespace {

constexpr uint32_t kCharAtomCount = 23;
constexpr uint8_t kUnderlineAtom = 5;
constexpr uint32_t kTabPositionBits = 0x1FFFFFF;
constexpr int32_t kStoredMarkerNumber = 3;
constexpr int32_t kStoredMarkerBullet = 1;
constexpr int32_t kStoredMarkerPicture = 4;
constexpr int32_t kStoredMarkerNeverStored = 5;

QString TagAt(const QStringList &tags, int64_t index)
{
    return index >= 0 && index < tags.size() ? tags.at(index) : tags.at(0);
}

QString Base64OfUnits(const void *units, uint32_t count)
{
    return NewBase64StringFromBytes(units, count * 2).value_or(QString());
}

// The first UTF-16 unit of a Base64 text; 0 when it holds none.
uint16_t FirstUnitOfBase64(const QString &text)
{
    if (text.isEmpty() || !IsBase64Text(text))
        return 0;
    const QByteArray data = NewDataFromBase64String(text).value_or(QByteArray());
    return data.size() >= 2 ? ReadUnaligned<uint16_t>(reinterpret_cast<const uint8_t *>(data.constData())) : 0;
}

void WriteMarker(const uint8_t *value, BWXmlEncoder &encoder)
{
    ListMarker marker;
    std::memcpy(&marker, value, sizeof marker);
    if (marker.markerType == kStoredMarkerPicture)
        BW_ASSERT_FAILED("Unimplemented code: picture index needs to be remapped");
    encoder.addAttribute(QStringLiteral("type"), TagAt(g_markerTypeTags, marker.markerType));
    if (marker.markerType == kStoredMarkerBullet) {
        encoder.addAttribute(QStringLiteral("prefix"), Base64OfUnits(&marker.prefix, 1));
    } else if (marker.markerType == kStoredMarkerNumber) {
        if (marker.prefix)
            encoder.addAttribute(QStringLiteral("prefix"), Base64OfUnits(&marker.prefix, 1));
        if (marker.suffix)
            encoder.addAttribute(QStringLiteral("suffix"), Base64OfUnits(&marker.suffix, 1));
        encoder.addAttribute(QStringLiteral("nof"), TagAt(g_numberFormatTags, marker.numberFormat));
    }
    encoder.openAndCloseTag(QStringLiteral("mark"));
}

void WriteTab(const QString &tag, uint32_t tab, BWXmlEncoder &encoder)
{
    encoder.addAttribute(QStringLiteral("x"), int64_t(tab & kTabPositionBits));
    encoder.addAttribute(QStringLiteral("align"), TagAt(g_tabAlignTags, tab >> 29));
    const uint32_t leader = (tab >> 26) & 7;
    if (leader != 0)
        encoder.addAttribute(QStringLiteral("lead"), TagAt(g_tabLeaderNames, leader).toLower());
    encoder.openAndCloseTag(tag);
}

QString CharFormatText(int32_t value)
{
    if (value == kUnderlineAtom)
        return QStringLiteral("underline");
    const AtomDescriptor *atom = AtomDescriptorFor(kPropChar, uint32_t(value));
    if (atom && atom->description)
        return QString::fromLatin1(atom->description);
    return QString::number(value);
}

void WriteAtom(const AtomView &atom, const AtomDescriptor *descriptor, BWXmlEncoder &encoder)
{
    if (descriptor->kind == AtomKind::Marker) {
        WriteMarker(atom.value, encoder);
        return;
    }
    const int32_t code = descriptor->tag ? LumxKeyForTag(QString::fromLatin1(descriptor->tag)) : 0;
    if (code == 0)
        return;
    const QString tag = g_keyEncoder.value(code);
    BW_ASSERT(!tag.isEmpty(), "Bad key", return);
    int32_t value = 0;
    if (descriptor->width == 1 || descriptor->width == 2)
        value = ReadUnaligned<int16_t>(atom.value);
    else if (descriptor->width == 4 || descriptor->width == 8)
        value = ReadUnaligned<int32_t>(atom.value);
    BW_ASSERT(descriptor->width != 8, "Unexpected 64-bit value");

    switch (descriptor->kind) {
    case AtomKind::CharFormatRef:
        encoder.addTag(tag, CharFormatText(value));
        break;
    case AtomKind::Flag:
        encoder.addTag(tag, value != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case AtomKind::Font:
    case AtomKind::Height:
    case AtomKind::Measure:
    case AtomKind::LineWidth:
    case AtomKind::Integer:
    case AtomKind::Size:
    case AtomKind::RelativeSize:
    case AtomKind::Multiple:
        encoder.addTag(tag, int64_t(value));
        break;
    case AtomKind::Index:
        if (value == -1)
            encoder.openAndCloseTag(tag);
        else
            encoder.addTag(tag, int64_t(value));
        break;
    case AtomKind::Colour:
        encoder.addTag(tag, NewKolorString(Kolor(uint32_t(value))));
        break;
    case AtomKind::Enum:
        if (const QStringList *values = EnumAtomStringTableXml(atom.propType, atom.atomId)) {
            if (value >= 0 && value < values->size())
                encoder.addTag(tag, values->at(value).toLower());
        }
        break;
    case AtomKind::Text: {
        const uint32_t count = std::min<uint32_t>(ReadUnaligned<uint16_t>(atom.value), 4);
        if (count == 0)
            encoder.openAndCloseTag(tag);
        else
            encoder.addTag(tag, Base64OfUnits(atom.value + 2, count));
        break;
    }
    case AtomKind::Tab:
        if (atom.atomId != kParaAtomSetTab)
            BW_ASSERT_FAILED("Unexpected delete tab");
        WriteTab(tag, uint32_t(value), encoder);
        break;
    default:
        break;
    }
}

// The first atom of the type whose tag has the element's key.
const AtomDescriptor *AtomForKey(int32_t propType, int32_t key)
{
    const uint32_t count = AtomCount(propType);
    for (uint32_t id = 0; id < count; ++id) {
        const AtomDescriptor *descriptor = AtomDescriptorFor(propType, id);
        if (descriptor->tag && LumxKeyForTag(QString::fromLatin1(descriptor->tag)) == key)
            return descriptor;
    }
    return nullptr;
}

void StoreNumber(PropertyRecord *record, const AtomDescriptor *descriptor, int64_t value)
{
    uint8_t *field = record->props.bytes + descriptor->fieldOffset;
    switch (descriptor->width) {
    case 1:
        *field = uint8_t(value);
        break;
    case 2: {
        const uint16_t narrow = uint16_t(value);
        std::memcpy(field, &narrow, sizeof narrow);
        break;
    }
    case 4: {
        const uint32_t narrow = uint32_t(value);
        std::memcpy(field, &narrow, sizeof narrow);
        break;
    }
    case 8:
        BW_ASSERT_FAILED("Unexpected 64-bit value");
        std::memcpy(field, &value, sizeof value);
        break;
    default:
        BW_ASSERT_FAILED("Unknown numeric value type");
        break;
    }
}

void ReadMarker(const BWXmlDecoder &decoder, ListProperties *list)
{
    for (ListMarker &marker : list->markers) {
        if (marker.markerType != 0)
            continue;
        // A marker keeps only what its type writes, so that it is written
        // back the same: an undefined one nothing, so the next takes its slot.
        const int32_t type = decoder.decodeAttribute(u"type", g_markerTypeTags);
        marker = ListMarker{type, 0, 0, 0};
        if (type == kStoredMarkerBullet || type == kStoredMarkerNumber)
            marker.prefix = FirstUnitOfBase64(decoder.stringAttributeForTag(u"prefix"));
        if (type == kStoredMarkerNumber) {
            marker.numberFormat = decoder.decodeAttribute(u"nof", g_numberFormatTags);
            marker.suffix = FirstUnitOfBase64(decoder.stringAttributeForTag(u"suffix"));
        }
        return;
    }
}

void ReadText(const QString &value, uint16_t *field)
{
    std::memset(field, 0, 5 * sizeof(uint16_t));
    if (value.isEmpty() || !IsBase64Text(value))
        return;
    const QByteArray data = NewDataFromBase64String(value).value_or(QByteArray());
    const uint16_t count = uint16_t(std::min<qsizetype>(data.size() / 2, 4));
    field[0] = count;
    std::memcpy(field + 1, data.constData(), count * sizeof(uint16_t));
}

void ReadTab(const BWXmlDecoder &decoder, ParaProperties *paragraph)
{
    if (paragraph->tabCount >= kMaxTabs)
        return;
    const uint32_t position = uint32_t(decoder.integerAttributeForTag(u"x")) & kTabPositionBits;
    const uint32_t align = uint32_t(decoder.decodeAttribute(u"align", g_tabAlignTags));
    const uint32_t leader = uint32_t(decoder.decodeAttribute(u"lead", g_tabLeaderNames));
    paragraph->tabs[paragraph->tabCount++] = position | (leader & 7) << 26 | (align & 7) << 29;
}

int32_t CharFormatValue(const QString &text, bool *found)
{
    *found = true;
    for (uint32_t id = 0; id < kCharAtomCount; ++id) {
        const AtomDescriptor *atom = AtomDescriptorFor(kPropChar, id);
        if (atom && atom->description
            && text.compare(QLatin1String(atom->description), Qt::CaseInsensitive) == 0)
            return int32_t(id);
    }
    if (text.compare(QLatin1String("underline"), Qt::CaseInsensitive) == 0)
        return kUnderlineAtom;
    *found = false;
    return 0;
}

void ReadAtom(const BWXmlDecoder &decoder, PropertyRecord *record, const AtomDescriptor *descriptor)
{
    uint8_t *field = record->props.bytes + descriptor->fieldOffset;
    switch (descriptor->kind) {
    case AtomKind::Enum:
        if (const QStringList *values = EnumAtomStringTableXml(record->propType, descriptor->atomId))
            StoreNumber(record, descriptor, EnumAtomValueForString(decoder.value(), *values));
        return;
    case AtomKind::CharFormatRef: {
        bool found = false;
        const int32_t id = CharFormatValue(decoder.value(), &found);
        if (found)
            StoreNumber(record, descriptor, id);
        return;
    }
    case AtomKind::Index:
        StoreNumber(record, descriptor, decoder.value().isEmpty() ? -1 : decoder.longValue());
        return;
    case AtomKind::Colour:
        StoreNumber(record, descriptor, KolorFromString(decoder.value()).value());
        return;
    case AtomKind::Marker:
        ReadMarker(decoder, &record->props.listProps);
        return;
    case AtomKind::Text:
        ReadText(decoder.value(), reinterpret_cast<uint16_t *>(field));
        return;
    case AtomKind::Tab:
        ReadTab(decoder, &record->props.paraProps);
        return;
    default:
        break;
    }
    int64_t value = decoder.longValue();
    if (record->propType == kPropTable && descriptor->fieldOffset == offsetof(TableProperties, autoFit)
        && value == 0) {
        BW_ASSERT_FAILED("Non-auto table");
        value = 1;
    }
    StoreNumber(record, descriptor, value);
}

} // namespace

void SaveMoleculeToXml(const Molecule *molecule, BWXmlEncoder &encoder)
{
    if (!molecule)
        return;
    uint32_t offset = 0;
    while (offset < molecule->usedBytes) {
        AtomView atom;
        const uint32_t next = ReadAtom(molecule, offset, &atom);
        const AtomDescriptor *descriptor = AtomDescriptorFor(atom.propType, atom.atomId);
        if (descriptor && descriptor->kind != AtomKind::NoField && next <= molecule->usedBytes)
            WriteAtom(atom, descriptor, encoder);
        offset = next;
    }
}

void ReadPropsFromXml(BWXmlDecoder &decoder, PropertyRecord *record, int32_t propType)
{
    SetBaseProperties(propType, record);
    if (!IsOpenLumxElement(decoder))
        return;
    const int64_t level = decoder.level();
    while (NextLumxChild(decoder, level)) {
        const AtomDescriptor *descriptor = AtomForKey(record->propType, decoder.key());
        const bool open = IsOpenLumxElement(decoder);
        if (descriptor && !open && descriptor->kind != AtomKind::TextBoxes)
            ReadAtom(decoder, record, descriptor);
        SkipLumxContainer(decoder);
    }
}

void PrepareListRecordForSave(ListProperties *list, ListProperties *base)
{
    *base = ListProperties{};
    ListMarker *markers = list->markers;
    if (markers[0].markerType == 0)
        markers[0] = {kStoredMarkerNumber, 0, 0, u'.'};
    int last = 0;
    for (int level = 1; level < kListLevels; ++level) {
        if (markers[level].markerType != 0)
            last = level;
    }
    for (int level = 1; level < last; ++level) {
        if (markers[level].markerType == 0)
            markers[level] = markers[level - 1];
    }
    for (int level = 0; level < kListLevels && markers[level].markerType != 0; ++level)
        base->markers[level].markerType = kStoredMarkerNeverStored;
}
