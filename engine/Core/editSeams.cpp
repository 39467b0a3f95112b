/*
 * Forwards undo records, change notices and selections of edits to the host, applies character
 * formatting run by run, and wraps a string in an object that can be stored as a LumaretObject. An
 * edit calls OpenEditUndo before it touches the text and CloseEditUndo afterwards with the range
 * of the result. The calls that need a host or a pane look it up themselves and skip that step
 * when there is none.
 */
#include "editSeams.h"

#include "BWArrayCP.h"
#include "LumaretHost.h"
#include "property.h"
#include "display.h"
#include "replaceRange.h"
#include "style.h"

void OpenEditUndo(const DocRange &range, int32_t action, int32_t descriptor)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->SetUndo({range.lumaretDoc, range.firstCp, range.limitCp, -1}, action, descriptor,
                      kNewUndoID);
}

void CloseEditUndo(const DocRange *range)
{
    if (!range)
        return;
    if (LumaretHost *host = CurrentLumaretHost())
        host->DocumentWasChanged(range->lumaretDoc->bridgeContext, 0);
}

void SelectTextRange(LumaretDoc *document, int32_t first, int32_t limit)
{
    Pane *pane = CurrentPane(document);
    if (!pane)
        return;
    SelectState &selection = pane->selectState;
    // Nothing is clamped here, so the caller passes cps that lie in the text, with first not above
    // limit.
    selection.frameIndex = kTextSelection;
    selection.firstCp = first;
    selection.limitCp = limit;
    selection.units = 0;
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
}

bool ApplyCharMoleculeToRange(DocRange *range, const Molecule *molecule)
{
    if (range->limitCp <= range->firstCp)
        return true;
    LumaretDoc *document = range->lumaretDoc;
    DocRange split = *range;
    uint64_t limitIndex = 0;
    // Splitting at both ends of the range makes whole entries cover it, so the loop changes no
    // text outside the range.
    const int64_t firstIndex = SplitRuns(*range, &split, kPropChar, &limitIndex, kNoPropertyIndex);
    if (firstIndex < 0)
        return false;
    BWArrayCP *runs = document->charRuns;
    for (uint64_t i = uint64_t(firstIndex); i < limitIndex && i < runs->count(); ++i) {
        uint32_t index;
        const int32_t cp = runs->cpGetEntry(&index, i);
        // The record is a local copy: other runs that share the old property index keep their
        // formatting, as only entry i gets the new index.
        PropertyRecord record = StoredRecordAt(document, index);
        ApplyMoleculeToProps(document, cp, &record, molecule);
        const uint32_t changed = IndexForProperties(document, record);
        if (changed == kNoPropertyIndex)
            return false;
        runs->replaceEntryAtIndex(i, &changed);
    }
    InvalText(*range, false);
    return true;
}

namespace {

class NameObject : public LumaretObject
{
public:
    explicit NameObject(QString name) : m_name(std::move(name)) {}
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

}  // namespace

LumaretObject *NewNameObject(const QString &name)
{
    return new NameObject(name);
}

QString NameObjectText(const LumaretObject *object)
{
    // dynamic_cast gives null for a null object as well as for another class, so one test covers
    // both.
    const auto *name = dynamic_cast<const NameObject *>(object);
    return name ? name->name() : QString();
}
