#include "editSeams.h"

#include "LumaretHost.h"
#include "display.h"
#include "moleculeRange.h"
#include "undoRecord.h"

void OpenEditUndo(const DocRange &range, int32_t action, int32_t descriptor, uint32_t undoID)
{
    if (LumaretHost *host = CurrentLumaretHost())
        host->SetUndo({range.lumaretDoc, range.firstCp, range.limitCp, -1}, action, descriptor, undoID);
}

void CloseEditUndo(const DocRange *range)
{
    CommitUndoForRange(range);
}

void SelectTextRange(LumaretDoc *document, int32_t first, int32_t limit)
{
    Pane *pane = CurrentPane(document);
    if (!pane)
        return;
    SelectState &selection = pane->selectState;
    selection.frameIndex = kTextSelection;
    selection.firstCp = first;
    selection.limitCp = limit;
    selection.units = 0;
    if (LumaretHost *host = CurrentLumaretHost())
        host->NoteSelectionChanged(document);
}

bool ApplyCharMoleculeToRange(DocRange *range, const Molecule *molecule)
{
    return ApplyMoleculeToRange(*range, molecule, 0, true);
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
    const auto *name = dynamic_cast<const NameObject *>(object);
    return name ? name->name() : QString();
}
