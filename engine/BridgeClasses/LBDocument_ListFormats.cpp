/*
 * Changes the properties of the list at the pane's selection. Each edit fetches the list's record
 * into a local copy, alters it, and passes it to changeListKink, which stores it, points the
 * list's kink at it and lays the list out again within a format step. Single keys go through
 * applyListFormat, markers through changeListMarkers. Locked documents and blocked changes are
 * turned away before anything is read.
 */
#include "LBDocument.h"

#include "formatMolecules.h"
#include "formatValues.h"

#include "bwLog.h"
#include "edit/editChange.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "lists/list.h"
#include "properties/formatKeys.h"
#include "properties/property.h"
#include "styles/style.h"

namespace {

// A level is added to this to name the changed marker in the format step, so level 2 is atom 7.
constexpr uint32_t kFirstMarkerAtom = 5;

const KeyForm kListKeys[] = {
    {"showall", ValueForm::Flag},
    {"flush", ValueForm::Flag},
    {"indent", ValueForm::Measure},
};

// Takes one UTF-16 unit; empty text gives 0, which listProperties treats as no prefix or suffix.
uint16_t FirstUnit(const QString &text)
{
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

// The list at the start of the pane's selection and its properties; false
// outside a list.
bool SelectedList(LumaretDoc *document, const Pane *pane, KnotInfo *list, PropertyRecord *record)
{
    const int32_t cp = pane->selectState.firstCp;
    DocRange range{document, cp, cp};
    return CpIsWithinKnot(document, cp, kKnotList, &range, false) && FetchList(document, cp, list, record)
           && record->propType == kPropList;
}

} // namespace

void LBDocument::applyListFormat(Pane *pane, const QString &key, const QVariant &value)
{
    if (m_blockChanges || isLocked())
        return;
    int atomId = 0;
    const KeyForm *form = FindKey(kListKeys, key, &atomId);
    if (!form)
        return;
    KnotInfo list{};
    PropertyRecord record;
    if (!SelectedList(m_lumaretDoc, pane, &list, &record))
        return;
    const MoleculePtr molecule = MoleculeForValue(kPropList, uint32_t(atomId), form->form, value);
    if (!molecule)
        return;
    // Only the local record changes here; the document is untouched until changeListKink runs.
    ApplyMoleculeToProps(m_lumaretDoc, -1, &record, molecule.get());
    changeListKink(pane, list, uint32_t(atomId), [&] { return IndexForProperties(m_lumaretDoc, record); });
}

// The callback edits the copied properties in place and must stay within the marker array, since
// only its callers check the level.
void LBDocument::changeListMarkers(Pane *pane, uint32_t level, const std::function<void(ListProperties *)> &change)
{
    if (m_blockChanges || isLocked())
        return;
    KnotInfo list{};
    PropertyRecord record;
    if (!SelectedList(m_lumaretDoc, pane, &list, &record))
        return;
    change(&record.props.listProps);
    changeListKink(pane, list, kFirstMarkerAtom + level, [&] { return IndexForProperties(m_lumaretDoc, record); });
}

void LBDocument::addListMarker(Pane *pane, uint32_t level)
{
    BW_ASSERT(level < kListLevels - 1, "Bad level", return);
    changeListMarkers(pane, level, [level](ListProperties *list) {
        ListMarker *markers = list->markers;
        if (markers[level].markerType == 0) {
            markers[level] = ListMarker{kBulletMarker, 0, kBulletCharacter, 0};
            return;
        }
        // Copies from the end downward so that no marker is overwritten before it has moved.
        // Adding at level 1 to A, B, C gives A, B, B, C: the new level starts as a copy, and a
        // marker in the last level drops out.
        for (uint32_t i = kListLevels - 1; i > level; --i)
            markers[i] = markers[i - 1];
    });
}

void LBDocument::deleteListMarker(Pane *pane, uint32_t level)
{
    BW_ASSERT(level < kListLevels, "Bad level", return);
    changeListMarkers(pane, level, [level](ListProperties *list) {
        // Deleting level 1 of A, B, C gives A, C; the last level is then cleared, as nothing
        // follows it to move up.
        for (uint32_t i = level; i + 1 < kListLevels; ++i)
            list->markers[i] = list->markers[i + 1];
        list->markers[kListLevels - 1] = ListMarker{};
    });
}

void LBDocument::changeListMarker(Pane *pane, uint32_t level, int32_t type, const QString &prefix,
                                  const QString &suffix, int32_t format)
{
    BW_ASSERT(level < kListLevels, "Bad level", return);
    changeListMarkers(pane, level, [&](ListProperties *list) {
        // Built from nothing, so no old value survives a change of type. Only numbers take a
        // format and suffix, and a bullet with an empty prefix gets the standard character.
        ListMarker marker{type, 0, 0, 0};
        if (type == kNumberMarker) {
            marker.numberFormat = format;
            marker.prefix = FirstUnit(prefix);
            marker.suffix = FirstUnit(suffix);
        } else if (type == kBulletMarker) {
            marker.prefix = prefix.isEmpty() ? kBulletCharacter : FirstUnit(prefix);
        }
        list->markers[level] = marker;
    });
}

// For properties already in the table: the given index is handed back as it is.
void LBDocument::changeList(Pane *pane, const KnotInfo &list, uint32_t atomId, uint32_t propertyIndex)
{
    changeListKink(pane, list, atomId, [propertyIndex] { return propertyIndex; });
}

// The record is stored once the undo step is open, so that undo takes the
// new record back out of the property table as well.
void LBDocument::changeListKink(Pane *pane, const KnotInfo &list, uint32_t atomId,
                                const std::function<uint32_t()> &storedIndex)
{
    const DocRange range{m_lumaretDoc, list.firstCp, list.limitCp};
    const bool newStep = beginFormatStep(pane, int32_t(atomId), kDomainList, range, kUndoFormat, kUndoNameListFormat);
    const uint32_t propertyIndex = storedIndex();
    // Nothing could be stored, so the step is closed without a range and the list keeps its old
    // properties.
    if (propertyIndex == kNoPropertyIndex) {
        endFormatStep(pane, newStep, nullptr, kUndoNameListFormat);
        return;
    }
    // The kink must carry the new index before the cache is dropped and the range laid out, or the
    // old markers would be counted again.
    SetPropsOnKink(m_lumaretDoc, list.kinkIndex, propertyIndex);
    // The markers are counted again with the new properties.
    InvalListCache(range);
    EditChange relaid = RelayChange(range, true);
    relaid.layOut = true;
    FollowEdit(relaid);
    endFormatStep(pane, newStep, &range, kUndoNameListFormat);
    notifyStyleForDomain(kDomainList);
}

// Gives the list properties for a typed list character, starting from the document's normal list
// and replacing only the first marker. For '1' that marker has type 3 and '.' as its suffix. An
// unlisted character gives a record of type kPropNone.
void LBDocument::getDefaultProps(PropertyRecord *record, char16_t listCharacter)
{
    struct AutoList
    {
        char16_t character;
        int32_t markerType;
        uint16_t prefix;
        uint16_t suffix;
    };
    static constexpr AutoList kAutoLists[] = {
        {u'*', 1, 0x2022, 0}, {u'-', 1, u'-', 0}, {u'#', 2, 0, 0}, {u'1', 3, 0, u'.'}};
    for (const AutoList &entry : kAutoLists) {
        if (entry.character != listCharacter)
            continue;
        *record = StoredRecordAt(m_lumaretDoc, m_lumaretDoc->normalListPropIndex);
        // The changed copy no longer matches the stored record, so it must not keep that record's
        // index.
        record->tableIndex = kNoPropertyIndex;
        record->props.listProps.markers[0] = {entry.markerType, 0, entry.prefix, entry.suffix};
        return;
    }
    *record = PropertyRecord();
    record->propType = kPropNone;
    record->tableIndex = kNoPropertyIndex;
}
