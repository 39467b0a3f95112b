/*
 * Finds, creates and stores the styles of a document. StyleIndexForStyleId looks a built-in style
 * up by its id and, when asked to, builds it through CreateStyle, which resolves the base style
 * first and so can come back to StyleIndexForStyleId for a built-in base. CreateStyle adds the
 * entry before its formatting is stored, because the records must carry the index that the entry
 * was given. It then stores the records, writes the finished entry over the first one and puts the
 * style in the list. When a step fails, the caller gets kNoIndex.
 */
#include "styles/style.h"

#include "BWArrayString.h"
#include "properties/PropertyTable.h"
#include "BWAlertService.h"
#include "bwLog.h"
#include "properties/property.h"

#include <cstring>

uint16_t OwnStyleIndex(const PropertyRecord &record)
{
    uint16_t index;
    // The index is taken from the first two bytes of the properties, so one function serves
    // records of different kinds. This holds only while their layouts begin with the style index.
    std::memcpy(&index, record.props.bytes, sizeof index);
    return index;
}

void SetOwnStyleIndex(PropertyRecord *record, uint32_t styleIndex)
{
    // Just the low 16 bits fit in the record: 65536 would be stored as 0.
    const uint16_t index = uint16_t(styleIndex);
    std::memcpy(record->props.bytes, &index, sizeof index);
}

PropertyRecord StoredRecordAt(const LumaretDoc *document, uint32_t index)
{
    PropertyRecord record;
    document->properties->getEntry(&record, index);
    return record;
}

StyleEntry StyleEntryAt(const LumaretDoc *document, uint32_t styleIndex)
{
    StyleEntry entry{};
    // An index past the end reads entry 0, so callers get a real entry for a stale index.
    document->styles->getEntry(&entry, styleIndex < document->styles->count() ? styleIndex : 0);
    return entry;
}

int32_t ListLevelOfStyle(const LumaretDoc *document, uint32_t styleIndex)
{
    const uint32_t id = StyleEntryAt(document, styleIndex).styleId;
    // The level is the id's distance from the first list id, so that id itself gives 0.
    return id >= kFirstListStyleId && id <= kLastListStyleId ? int32_t(id - kFirstListStyleId) : -1;
}

uint32_t StyleIndexForStyleId(LumaretDoc *document, uint32_t styleId, bool create)
{
    BW_ASSERT(styleId < kBuiltinStyleCount, "Bad styleId", return kNoIndex);
    // Id 0 is entry 0 by definition, which is why the search below starts at 1.
    if (styleId == 0)
        return 0;
    const uint64_t count = document->styles->count();
    for (uint64_t i = 1; i < count; ++i) {
        const StyleEntry entry = StyleEntryAt(document, uint32_t(i));
        // An entry of kind kPropNone is passed over even when its id matches.
        if (entry.propType != uint32_t(kPropNone) && entry.styleId == styleId)
            return uint32_t(i);
    }
    if (!create)
        return kNoIndex;
    // Ids 1 to 6 become character styles, ids from 7 up paragraph styles.
    const uint32_t kind = styleId >= 7 ? kPropPara : kPropChar;
    StyleEntry definition;
    PropertyRecord first;
    PropertyRecord second;
    GetBuiltinStyleDef(document, kind, styleId, &definition, &first, &second);
    return CreateStyle(document, QLatin1String(g_builtinStyleNames[styleId]), styleId,
                       definition.basedOn, definition.nextStyle, first, second);
}

uint32_t ResolveBaseStyle(LumaretDoc *document, uint32_t basedOn)
{
    // The ranges are tested from the highest down, since a pseudo style would also pass the
    // built-in test below.
    if (basedOn >= kPseudoStyleBase)
        return 0;
    // A built-in base is given as an offset: kBuiltinStyleBase + 7 means style id 7, which is
    // created here if the document lacks it.
    if (basedOn >= kBuiltinStyleBase)
        return StyleIndexForStyleId(document, basedOn - kBuiltinStyleBase, true);
    return basedOn;
}

int _SetParaStyle(LumaretDoc *document, StyleEntry *entry, PropertyRecord *paragraph,
                  PropertyRecord *characters)
{
    CharProperties &text = characters->props.charProps;
    // These fields are cleared before the lookup, so that two texts differing only in them get the
    // same stored record.
    text.styleIndex = 0;
    text.suppressLink = 0;
    text.marked = 0;
    const uint32_t second = IndexForProperties(document, *characters);
    if (second == kNoPropertyIndex)
        return kStyleStoreFailed;
    paragraph->props.paraProps.checkboxOn = 0;
    const uint32_t first = IndexForProperties(document, *paragraph);
    if (first == kNoPropertyIndex)
        return kStyleStoreFailed;
    // Compared before the entry is overwritten; up to here a failure has left the entry as it was.
    const bool unchanged = entry->firstFormatting == first && entry->secondFormatting == second;
    entry->firstFormatting = first;
    entry->secondFormatting = second;
    return unchanged ? kStyleStoreUnchanged : kStyleStoreChanged;
}

uint32_t CreateStyle(LumaretDoc *document, const QString &name, uint32_t styleId,
                     uint32_t basedOn, uint32_t nextStyle, PropertyRecord first,
                     PropertyRecord second)
{
    BWArrayString *styles = document->styles;
    if (styles->count() >= kMaxStyles) {
        if (BWAlertService *alerts = BWAlertService::sharedService())
            alerts->giveAlertMessage(QStringLiteral("Can't create style."),
                                     QStringLiteral("I can't create the new style. You have exceeded "
                                                    "the limit for the number of styles in a document."));
        return kNoIndex;
    }
    // Resolved before the new entry is added, because this can itself add a style and take the
    // next index.
    const uint32_t base = ResolveBaseStyle(document, basedOn);
    if (base == kNoIndex)
        return kNoIndex;
    StyleEntry entry{styleId, uint32_t(first.propType), base, kNoStyle, kNoStyle,
                     kNoPropertyIndex, kNoPropertyIndex};
    const uint64_t added = styles->addEntry(&entry, name);
    if (added == kBWNotFound)
        return kNoIndex;
    const uint32_t index = uint32_t(added);

    bool stored;
    if (first.propType == kPropPara) {
        // No next style means the style follows itself, a pseudo style becomes 0, and another
        // index is kept as given.
        uint32_t next = nextStyle == kNoStyle ? index : nextStyle < kPseudoStyleBase ? nextStyle : 0;
        BW_ASSERT(next < kBuiltinStyleBase, "Bad nextIndex", next = 0);
        entry.nextStyle = next;
        first.props.paraProps.styleIndex = uint16_t(index);
        stored = _SetParaStyle(document, &entry, &first, &second) != kStyleStoreFailed;
    } else {
        // Only paragraph styles have a second record; here secondFormatting stays
        // kNoPropertyIndex.
        SetOwnStyleIndex(&first, index);
        if (first.propType == kPropChar)
            first.props.charProps.marked = 0;
        entry.firstFormatting = IndexForProperties(document, first);
        stored = entry.firstFormatting != kNoPropertyIndex;
    }
    if (!stored) {
        // The entry was added only to get its index, so it has to go when its formatting could not
        // be stored.
        styles->deleteEntryAtIndex(added);
        return kNoIndex;
    }
    styles->replaceEntryAtIndex(added, &entry);
    AddToStyleList(document, index);
    return index;
}
