#pragma once

#include "Model/NBNote.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class NBLumaretDocument;
class NBNotebook;
struct LumaretDoc;
struct Pane;

// What became of the last reading of a note's stored text.
enum class NBTextSource {
    kNotRead,     // nothing read yet
    kRead,        // read (or the note never had a stored text)
    kUnreadable,  // stored, but it could not be read: no password, a read error, damaged text
};

// A rectangle of rich text on a page (note type 8; tables are made as text
// zidir). The text lives in one of three forms and moves between them lazily:
// the engine document (made on first use and edited by the note's view), the
// engine's text format Lumx (what the note stores), and, for zidir of older
// notebooks until they are first converted, RTF.
//
// The note writes its text into the notebook's container as a data element of
// its own (enciphered under its section's password), apart from its record,
// and keeps both up to date as the text changes. A text that is stored but
// cannot be read is never written over and never purged: the note shows an
// empty text, and its stored data stays as it is until the user changes it.
class NBTextNote : public NBNote
{
public:
    // Changed on both sides, a different text makes a conflict page.
    bool seriousConflictWith(NBNote &other, uint64_t lastSync) override;

    NBTextNote(const QString &guid, int32_t noteType);
    ~NBTextNote() override;

    void setDefaults() override;
    // The border of a new text note: a single grey line 4 points out.
    void setDefaultBorder();
    std::shared_ptr<NBElement> copy() const override;
    void setDirty(bool dirty) override;
    // The document's lock follows the note's.
    void setLocked(bool locked) override;
    // Drops the document first, so that it is made again from the restored text.
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook) override;

    // The engine document, made on first use; null when the text cannot be
    // made (an unreadable stored text gives an empty document).
    NBLumaretDocument *instantiateDocument();
    NBLumaretDocument *document() const { return m_document.get(); }
    void setDocument(std::unique_ptr<NBLumaretDocument> document);
    // A new document of the note's text; null when there is no text at all or
    // it cannot be read ("Text import (%@) failed for %@: %@").
    static std::unique_ptr<NBLumaretDocument> lumaretDocumentFromNote(NBTextNote &note);
    // Makes the document; false without one. A text note with an empty text
    // that does not allow emptiness is marked for purge and answers false.
    bool ensureDataLoaded() override;

    // The text as Lumx (converting RTF on first use); empty when there is none.
    QString lumx();
    // A copy of the text as Lumx, for writing elsewhere; none when there is no
    // text. A note whose text is known to be empty is then purged; one whose
    // stored text cannot be read is kept as it is.
    std::optional<QString> copyLumx();
    // A new text, written into the container with the note's next record.
    void setLumx(const QString &lumx);
    // The Lumx of a new text holding the string in the font (the user's default
    // font when none) and the user's default colour; none for a null string
    // or when the template cannot be read ("Can't load template LUMX: %@").
    static std::optional<QString> lumxFromString(const QString &string, const QFont *font = nullptr);
    const QString &rtf() const { return m_rtf; }
    void setRtf(const QString &rtf) { m_rtf = rtf; }
    // Converts the changed document to Lumx and writes it and the record
    // (unless suppressLaggingSave). A text converted while the write was held
    // back is written by the next call that may write.
    void ensureChangesAreSaved();
    // Reads the stored text of the note's file reference from the container.
    NBTextSource loadSourceFromFileRef();
    NBTextSource textSource() const { return m_textSource; }

    // The visible plain text, without the leading knots and the final mark.
    QString plainTextString();
    // Whether the note's working document holds text of its own.
    bool documentHoldsText() const;
    int32_t effectiveTabWidth() const;
    // After every change of the document: the change code (the engine's undo
    // descriptor, 0 for none) and the pane the change was typed in, at whose
    // caret arithmetic before "=" may run (null: none runs).
    virtual void updateText(int32_t changeCode, Pane *typedIn);
    // Where a printed sheet that starts at top (page points) and was to end
    // at proposedEnd can end between the note's lines (see LineBreakOfNote);
    // none when the text has no lines.
    std::optional<double> breakByLine(double top, double proposedEnd);
    // A copy of the whole text; a text note (not a title) with its border.
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    // Registers every picture of the engine document as a file reference.
    void scanForNewImages(LumaretDoc *document, NBNotebook &notebook);
    // Marks the file references of the pictures in the text used and gives
    // them their GUIDs of the save; the text is rewritten when any changed.
    bool recordEmbeddedImagesAndLinks(QString &lumx, SaveInfo &saveInfo);
    // After a paste that gave its elements new GUIDs: a picture of the text
    // stored under oldGuid is named newGuid, and links whose address holds
    // oldGuid lead to the copies the map names. Nothing unless the notebook
    // holds an element under newGuid.
    void remapEmbeddedImagesAndLinks(const GuidMap &guidMap, const QString &oldGuid, const QString &newGuid);

    const QStringList &embeddedTagGuids() const { return m_embeddedTagGuids; }
    void addCustomTagGuids(QSet<QString> &guids) const override;
    int32_t defaultTabWidth() const { return m_defaultTabWidth; }
    void setDefaultTabWidth(int32_t width) { m_defaultTabWidth = width; }
    bool suppressSpelling() const { return m_suppressSpelling; }
    void setSuppressSpelling(bool suppress) { m_suppressSpelling = suppress; }
    bool hideBookmarks() const { return m_hideBookmarks; }
    void setHideBookmarks(bool hide) { m_hideBookmarks = hide; }
    bool floatingNote() const { return m_floatingNote; }
    void setFloatingNote(bool floating) { m_floatingNote = floating; }
    bool needImageScan() const { return m_needImageScan; }
    void setNeedImageScan(bool scan) { m_needImageScan = scan; }
    bool allowEmpty() const { return m_allowEmpty; }
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }
    bool delayedSourceUpdate() const { return m_delayedSourceUpdate; }
    bool dirtyElement() const { return m_dirtyElement; }
    void setDirtyElement(bool dirty) { m_dirtyElement = dirty; }
    bool tablesCorrected() const { return m_tablesCorrected; }
    // Shown by a view: tables that loading resized are written back once,
    // except for a print view, which never writes.
    void setReadyForPageView(bool printView);
    // The last calculation inserted a result.
    bool calculated() const { return m_calculated; }

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    bool hasData() const override { return true; }

    // The text a note without any stored text shows; none for a text note.
    virtual std::optional<QString> fallbackLumx() { return std::nullopt; }
    // Whether the note registers the pictures of its text and calculates.
    virtual bool isTitleText() const { return false; }
    void copyTextNoteInto(NBTextNote &copy) const;

private:
    // A flag of the note set for one call and put back after it.
    class FlagScope
    {
    public:
        FlagScope(bool &flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
        ~FlagScope() { m_flag = m_saved; }
        FlagScope(const FlagScope &) = delete;
        FlagScope &operator=(const FlagScope &) = delete;

    private:
        bool &m_flag;
        bool m_saved;
    };

    std::unique_ptr<NBLumaretDocument> newWorkingDocument();
    // The document takes the window of the note's notebook, or none.
    void showInNotebookWindow();
    bool documentLocked() const;
    // Hands the text to the container under the note's file reference.
    void saveTextNoteData();
    // The note's store reference, made when it has none.
    const std::shared_ptr<NBElement> &ensureFileRef();
    bool calculateAtCaret(Pane *pane);
    NBNotebook *owningNotebook();
    // Converts the changed document to Lumx; false when it can't be.
    bool convertChangedText();

    std::unique_ptr<NBLumaretDocument> m_document;
    QString m_rtf;
    QString m_lumx;
    QStringList m_embeddedTagGuids;
    int32_t m_defaultTabWidth = 0;
    NBTextSource m_textSource = NBTextSource::kNotRead;
    bool m_suppressSpelling = false;
    bool m_hideBookmarks = false;
    bool m_floatingNote = false;
    bool m_floaterDeletePending = false;
    bool m_needImageScan = false;
    bool m_allowEmpty = false;
    bool m_delayedSourceUpdate = false;
    bool m_lumxUnstored = false;  // lumx converted since it was last handed to the container
    bool m_suppressLaggingSave = false;
    bool m_tablesCorrected = false;
    bool m_suppressUndoBreak = false;
    bool m_dirtyElement = false;
    bool m_calculated = false;
};
