#pragma once

#include "LBDocument.h"

#include <cstdint>
#include <memory>

class NBTextNote;

// The engine document of one text or title note: the engine's document with
// the policies of a note. It answers the engine's questions about locking,
// spelling, link detection, automatic lists, undo IDs and function-key text
// from its note, the note's notebook and the preferences, and keeps the
// nesting of change notices.
//
// The engine record carries the owner note (bridgeContext) for the host
// functions, which find the note only through TextNoteOfOwner: a context that
// no live document registered is no note.
class NBLumaretDocument : public LBDocument
{
public:
    // A new document in the note settings (no selection shown while another
    // view has the focus, margins ignored, US Letter paper); null when the
    // engine document cannot be made.
    static std::unique_ptr<NBLumaretDocument> create();
    ~NBLumaretDocument() override;

    NBTextNote *note() const { return m_note; }
    // The owner note (not owned); null releases it.
    void setNote(NBTextNote *note);

    // Change notices nest: only the outermost pair counts. An unbalanced
    // did-change asserts "Lock mismatch" and changes nothing.
    void documentWillChange() override;
    void documentDidChange() override;
    void documentWillClose() override;
    // The notebook's current undo ID + 1, stored back.
    uint32_t newUndoID() override;
    // Function keys 1 to 12 insert their text from the preferences.
    void handleFkey(LBPaneEditor &editor, uint64_t keyCode, uint64_t modifiers) override;
    bool autoCreateList() override;
    // Locked itself, or the note's page, section or notebook is.
    bool isLocked() const override;
    bool shouldFindLinks() override;
    bool shouldCheckSpelling() override;
    bool shouldCorrectSpelling() override;
    // An automatic list takes the list look of the preferences document.
    void getDefaultProps(PropertyRecord *record, char16_t listCharacter) override;
    // The page showing the note then shows find marks.
    void recordFoundText(int32_t firstCp, int32_t limitCp) override;
    // The note takes the corrected text.
    void autoCorrect(DocRange range, const QString &word) override;
    // Names the latest undo step of the notebook after the engine's descriptor.
    void setLastUndoName(int32_t nameCode) override;

protected:
    NBLumaretDocument() = default;
    bool init() override;

private:
    NBTextNote *m_note = nullptr;
};

// The text note whose document carries the owner (bridgeContext), or null.
NBTextNote *TextNoteOfOwner(uint64_t owner);
NBTextNote *TextNoteOfDocument(const LumaretDoc *document);
