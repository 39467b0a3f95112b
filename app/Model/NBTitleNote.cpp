/*
 * Keeps a page's name and the words of its title note the same, in both directions. Typing in the
 * title reaches updateText, which gives the page the new words and posts a rename notification. A
 * rename from outside goes through externalRename, which replaces the words and then calls only
 * the base class's updateText, so the name isn't sent back to the page. NewTitleLumx builds the
 * content of a title from a name alone.
 */
#include "Model/NBTitleNote.h"

#include "LBPaneEditor.h"
#include "Model/NBEngineHost.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "NotificationCenter.h"
#include "document/document.h"
#include "edit/insertText.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "lumx/lumxWriter.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"

namespace {

const QString kItemRenameNotification = QStringLiteral("hfquilo.itemRename");

// The engine's change codes that change the title's words: typing, pasting,
// deleting, moving text, replacing.
bool RenamesPage(int32_t changeCode)
{
    switch (changeCode) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 14:
    case 16:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}

// The size is counted in quarters of a point: 24 * 4 = 96.
constexpr int16_t kTitleQuarto = 24 * 4;

} // namespace

std::optional<QString> NewTitleLumx(const QString &name)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    if (!document)
        return std::nullopt;
    SetupLumaretDocument(document.get());
    const QString text = name.isEmpty() ? QStringLiteral("Untitled") : name;
    // The name goes in behind the document's leading knot, not in front of it.
    const int32_t first = KnotLimitCp(document.get(), 0);
    PropertyRecord record{};
    // Starting from the properties found at that place means only the size departs from the
    // document's own look.
    FetchCharProps(document.get(), first, nullptr, &record);
    record.props.charProps.quarto = kTitleQuarto;
    DocRange at{document.get(), first, first};
    if (!InsertNewText(&at, ViewlessPane(document.get()), reinterpret_cast<const char16_t *>(text.utf16()),
                       int32_t(text.size()), record.props.charProps, 0, false))
        return std::nullopt;
    return LumxFromDoc(document.get(), nullptr);
}

NBTitleNote::NBTitleNote(const QString &guid) : NBTextNote(guid, kNoteTypeTitle) {}

std::shared_ptr<NBElement> NBTitleNote::copy() const
{
    // The copy carries the same guid as the original.
    auto note = std::make_shared<NBTitleNote>(guid());
    copyTextNoteInto(*note);
    return note;
}

std::optional<QString> NBTitleNote::fallbackLumx()
{
    const auto page = std::dynamic_pointer_cast<NBPage>(parent());
    return NewTitleLumx(page ? page->name() : QString());
}

void NBTitleNote::updateText(int32_t changeCode, Pane *)
{
    NBTextNote::updateText(changeCode, nullptr);
    // Changes that leave the words alone stop here, as do changes to a note that is neither ready
    // nor floating, or that has no document.
    if (!RenamesPage(changeCode) || (!isReady() && !floatingNote()) || !document())
        return;
    const auto page = std::dynamic_pointer_cast<NBPage>(parent());
    if (!page)
        return;
    page->setName(plainTextString());
    auto *owner = dynamic_cast<NBNotebook *>(notebook());
    platform::NotificationCenter::defaultCenter().postNotification(
        kItemRenameNotification, owner ? owner->windowController() : nullptr,
        QVariantMap{{QStringLiteral("renamedItem"), page->guid()}});
}

void NBTitleNote::externalRename(const QString &name)
{
    NBLumaretDocument *document = instantiateDocument();
    if (!document)
        return;
    LumaretDoc *doc = document->lumaretDoc();
    // The name replaces the words; the leading knots of the text stay.
    document->documentWillChange();
    // The earlier setting is put back afterwards, so a caller that had already suppressed undo
    // keeps it suppressed.
    const bool suppressed = document->suppressUndo();
    document->setSuppressUndo(true);
    const int32_t first = KnotLimitCp(doc, 0);
    LBPaneEditor editor = document->activeEditor();
    // The second argument is a length: 10 characters with the text starting at 2 select 8, and a
    // text without words selects nothing.
    editor.setSelection(first, std::max(0, document->userLength() - first));
    editor.insert(name, true, true);
    document->setSuppressUndo(suppressed);
    document->documentDidChange();
    setFromTemplate(false);
    NBTextNote::updateText(0, nullptr);
}

int32_t NBTitleNote::resolveConflict(NBSyncRecord &, NBSyncRecord &master, NBSyncRecord &, int32_t conflictType)
{
    if (conflictType != kSyncConflict)
        return conflictType;
    const NBElement *other = master.element.get();
    // The later modification time wins. On equal times, or when the master record has no element,
    // this note counts as the newer.
    return other && modificationTime() < other->modificationTime() ? kSyncOtherNewer : kSyncThisNewer;
}
