#include "LBDocument.h"

#include "formatMolecules.h"
#include "formatValues.h"

#include "bwLog.h"
#include "edit/undoRecord.h"
#include "host/LumaretHost.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "layout/draftLayout.h"
#include "lists/list.h"
#include "panes/display.h"
#include "panes/selectionShow.h"
#include "properties/formatKeys.h"
#include "properties/property.h"

namespace {

constexpr uint32_t kFirstMarkerAtom = 5;

const KeyForm kListKeys[] = {
    {"showall", ValueForm::Flag},
    {"flush", ValueForm::Flag},
    {"indent", ValueForm::Measure},
};

uint16_t FirstUnit(const QString &text)
{
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

// The list at the selection's start and its properties; false outside a list.
bool SelectedList(LumaretDoc *document, KnotInfo *list, PropertyRecord *record)
{
    const int32_t cp = CurrentPane(document)->selectState.firstCp;
    DocRange range{document, cp, cp};
    return CpIsWithinKnot(document, cp, kKnotList, &range, false) && FetchList(document, cp, list, record)
           && record->propType == kPropList;
}

} // namespace

void LBDocument::applyListFormat(const QString &key, const QVariant &value)
{
    if (m_blockChanges || isLocked())
        return;
    int atomId = 0;
    const KeyForm *form = FindKey(kListKeys, key, &atomId);
    if (!form)
        return;
    KnotInfo list{};
    PropertyRecord record;
    if (!SelectedList(m_lumaretDoc, &list, &record))
        return;
    const MoleculePtr molecule = MoleculeForValue(kPropList, uint32_t(atomId), form->form, value);
    if (!molecule)
        return;
    ApplyMoleculeToProps(m_lumaretDoc, -1, &record, molecule.get());
    changeListKink(list, uint32_t(atomId), [&] { return IndexForProperties(m_lumaretDoc, record); });
}

void LBDocument::changeListMarkers(uint32_t level, const std::function<void(ListProperties *)> &change)
{
    if (m_blockChanges || isLocked())
        return;
    KnotInfo list{};
    PropertyRecord record;
    if (!SelectedList(m_lumaretDoc, &list, &record))
        return;
    change(&record.props.listProps);
    changeListKink(list, kFirstMarkerAtom + level, [&] { return IndexForProperties(m_lumaretDoc, record); });
}

void LBDocument::addListMarker(uint32_t level)
{
    BW_ASSERT(level < kListLevels - 1, "Bad level", return);
    changeListMarkers(level, [level](ListProperties *list) {
        ListMarker *markers = list->markers;
        if (markers[level].markerType == 0) {
            markers[level] = ListMarker{kBulletMarker, 0, kBulletCharacter, 0};
            return;
        }
        for (uint32_t i = kListLevels - 1; i > level; --i)
            markers[i] = markers[i - 1];
    });
}

void LBDocument::deleteListMarker(uint32_t level)
{
    BW_ASSERT(level < kListLevels, "Bad level", return);
    changeListMarkers(level, [level](ListProperties *list) {
        for (uint32_t i = level; i + 1 < kListLevels; ++i)
            list->markers[i] = list->markers[i + 1];
        list->markers[kListLevels - 1] = ListMarker{};
    });
}

void LBDocument::changeListMarker(uint32_t level, int32_t type, const QString &prefix, const QString &suffix,
                                  int32_t format)
{
    BW_ASSERT(level < kListLevels, "Bad level", return);
    changeListMarkers(level, [&](ListProperties *list) {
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

void LBDocument::changeList(const KnotInfo &list, uint32_t atomId, uint32_t propertyIndex)
{
    changeListKink(list, atomId, [propertyIndex] { return propertyIndex; });
}

// The record is stored once the undo step is open, so that undo takes the
// new record back out of the property table as well.
void LBDocument::changeListKink(const KnotInfo &list, uint32_t atomId, const std::function<uint32_t()> &storedIndex)
{
    const DocRange range{m_lumaretDoc, list.firstCp, list.limitCp};
    const bool newStep = beginFormatStep(int32_t(atomId), kDomainList, range, kUndoFormat, kUndoNameListFormat);
    const uint32_t propertyIndex = storedIndex();
    if (propertyIndex == kNoPropertyIndex) {
        endFormatStep(newStep, nullptr, kUndoNameListFormat);
        return;
    }
    SetPropsOnKink(m_lumaretDoc, list.kinkIndex, propertyIndex);
    // The markers are counted again with the new properties.
    InvalListCache(range);
    InvalText(range, true);
    InvalAfterEdit(m_lumaretDoc);
    endFormatStep(newStep, &range, kUndoNameListFormat);
    notifyStyleForDomain(kDomainList);
}
