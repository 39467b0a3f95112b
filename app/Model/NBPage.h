#pragma once

#include "Model/NBContainerElement.h"
#include "Model/NBNote.h"
#include "Model/NBPageLayout.h"
#include "bwKolor.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class NBSection;
class NBTemplate;

// What the preferences give every page the user adds, and whether new pages
// get a title note (set by the preferences controller; the defaults here
// stand until it does).
struct NBNewPageOptions {
    int32_t ruleLine = 0;
    bool snapToGrid = false;
    bool alignTextToGrid = false;
    bool suppressPrintBackground = false;
    double zoomValue = 1.0;
    Kolor backgroundKolor = kNoKolor;
    bool showTitle = true;
};
NBNewPageOptions &NewPageOptions();

// The canvas every page the user adds starts with, in points.
inline constexpr QSizeF kDefaultPageSize(468, 648);

// A page of a section (element type 3): the canvas on which its zidir lie,
// back to front in its children. Besides the name (its title) it keeps its
// date, size, how it was last looked at, its background and print options.
//
// A page that is not shown (not ready) takes no dirty marks, except during a
// sync: dirtiness comes from editing a shown page.
//
// Opened from its notebook's file, a page reads its zidir when it is first
// used (shown, searched, saved, synchronised...), not when the notebook
// opens: until then it lists them by GUID (see NBElement::children()).
//
// Zidir of a kind this build cannot read, and records that are damaged, stay
// on the page as opaque placeholders and are written back unchanged; the
// user is told once per notebook that something could not be read.
class NBPage : public NBContainerElement, public NBLaidOutPage
{
public:
    explicit NBPage(const QString &guid = QString());

    void setDefaults() override;
    // The new-page options of the preferences.
    void setDefaultOptions();
    std::shared_ptr<NBElement> copy() const override;
    void setDirty(bool dirty) override;
    void markUsedFileRefs() override;
    NBSection *section() const;

    // Zidir.
    // Made by the factory, registered in the notebook, put in front.
    std::shared_ptr<NBNote> createNote(const QString &guid, int32_t noteType);
    // Unregisters the note, deletes its record, takes it off the page.
    void deleteNote(const std::shared_ptr<NBNote> &note);
    std::shared_ptr<NBNote> titleNote() const;
    std::vector<std::shared_ptr<NBNote>> notes() const;
    // Locked zidir stay behind all others, in their order.
    void enforceBackground();
    // Records the step "Lock Page", then sets the page's lock.
    void setLockedForUI(bool locked) override;
    // Gives the page zidir of its own: each is replaced by its copy, parented
    // here, so that a copy of a page that shares its original's zidir can
    // change them without touching the original.
    void copyZidir();
    // After the page changed place; moved and now in the first section, whose
    // first page is the cover, it asks for the cover to be made again.
    void pageMoved(bool moved);

    // Locks and names.
    int32_t lockReason() const;
    QString safeName() const;

    // The record (NBPage_Record.cpp).
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    // Reads a nested or stored page record: the "id" becomes the page's GUID.
    bool loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo);
    bool loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo, bool suppressTitle);
    // One "note" of a record, made on the page and read; none when the note
    // cannot be read (an opaque placeholder then keeps it). type receives the
    // kind in every case.
    std::shared_ptr<NBNote> loadNoteFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo, bool suppressTitle,
                                            int32_t &type);
    // The page archive; none when the page cannot be written.
    std::optional<QString> archive();
    // Reads a page archive into this page (a new GUID and now as its dates
    // when no notebook is given); false when any of it cannot be read.
    bool loadArchive(const QString &archive, NBNotebookRegistry *notebook, int32_t archiveSource);
    // Adds the zidir of a zidir archive after the page's own (new GUIDs and
    // now as their dates when no notebook is given), titles left out when
    // the page has one, and saves them and the page. All or nothing: when
    // any note cannot be read the page stays as it was and false comes back.
    bool loadZidirFromArchive(const QString &archive, NBNotebookRegistry *notebook);

    // Merge sync (NBPage_Sync.cpp): the page made on the side that lacks it;
    // the newer copy's settings and background, then the zidir merged; a
    // page changed on one side and deleted on the other kept as a conflict copy.
    bool copySyncElement(NBSyncRecord &from, NBSyncRecord &to) override;
    bool sync(NBSyncRecord &mine, NBSyncRecord &other) override;
    using NBContainerElement::resolveConflict;
    int32_t resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                            int32_t conflictType) override;
    // After a paste that gave elements new GUIDs (old -> new): pictures and
    // links in the page's text and link notes name the copies, not the originals.
    void remapEmbeddedImagesAndLinks(const GuidMap &pasteGuids);
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook) override;

    uint64_t pageTime() const { return m_pageTime; }
    void setPageTime(uint64_t time) { m_pageTime = time; }
    const QSizeF &size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }
    const QPointF &scrollPosition() const { return m_scrollPosition; }
    void setScrollPosition(const QPointF &position) { m_scrollPosition = position; }
    double zoomValue() const { return m_zoomValue; }
    // A zoom of 0 would hang the page view: it is stored as 1.
    void setZoomValue(double zoom);
    double lastTextX() const { return m_lastTextX; }
    void setLastTextX(double x) { m_lastTextX = x; }
    uint64_t indent() const { return m_indent; }
    void setIndent(uint64_t indent) { m_indent = indent; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool snap) { m_snapToGrid = snap; }
    bool alignTextToGrid() const { return m_alignTextToGrid; }
    void setAlignTextToGrid(bool align) { m_alignTextToGrid = align; }
    bool suppressPrintBackground() const { return m_suppressPrintBackground; }
    void setSuppressPrintBackground(bool suppress) { m_suppressPrintBackground = suppress; }
    bool noPrint() const { return m_noPrint; }
    void setNoPrint(bool noPrint) { m_noPrint = noPrint; }
    // Taken and written as stored: kinds outside 0 to 8 mean nothing here.
    int32_t ruleLine() const { return m_ruleLine; }
    void setRuleLine(int32_t kind) { m_ruleLine = kind; }
    Kolor backgroundKolor() const { return m_backgroundKolor; }
    void setBackgroundKolor(Kolor kolor) { m_backgroundKolor = kolor; }
    // The background picture: its file reference in the notebook (none when
    // the notebook holds none under the GUID), its GUID and its file name as
    // the record names them.
    std::shared_ptr<NBElement> backgroundFileRef();
    const QString &backgroundGuid() const { return m_backgroundGuid; }
    const QString &backgroundFile() const { return m_backgroundFile; }
    void setBackground(const QString &guid, const QString &file);
    uint64_t backgroundOpacity() const { return m_backgroundOpacity; }
    void setBackgroundOpacity(uint64_t opacity) { m_backgroundOpacity = opacity; }
    uint64_t backgroundScaling() const { return m_backgroundScaling; }
    void setBackgroundScaling(uint64_t scaling) { m_backgroundScaling = scaling; }
    bool tileBackground() const { return m_tileBackground; }
    void setTileBackground(bool tile) { m_tileBackground = tile; }
    bool backgroundFromTemplate() const { return m_backgroundFromTemplate; }
    void setBackgroundFromTemplate(bool fromTemplate) { m_backgroundFromTemplate = fromTemplate; }
    bool preserveBackground() const { return m_preserveBackground; }
    void setPreserveBackground(bool preserve) { m_preserveBackground = preserve; }
    bool forceReload() const { return m_forceReload; }
    void setForceReload(bool reload) { m_forceReload = reload; }
    // Set on a copy being printed: its zidir' views take their printed form.
    bool forPrinting() const { return m_forPrinting; }
    void setForPrinting(bool printing) { m_forPrinting = printing; }
    bool isReady() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }
    // The page picker's thumbnail, kept in memory only (never stored with
    // the page) while the picker shows.
    const QImage &previewImage() const { return m_previewImage; }
    void setPreviewImage(const QImage &image) { m_previewImage = image; }
    const QString &templatePageTitle() const { return m_templatePageTitle; }
    void setTemplatePageTitle(const QString &title) { m_templatePageTitle = title; }

    // Fitting the page to its zidir (NBPage_Fit.cpp).
    // The extent the zidir need: each counts at least 100 by 16 points (an
    // undefined side counts as that much), in single precision.
    QSizeF sizeOfZidir() const;
    // The page takes the template's zidir, picture and options in place of
    // those of its previous template, as one undo step; the zidir the user
    // made, the page's dates and a picture of its own stay. None takes the
    // previous template away. False, with nothing changed, when the
    // template's page cannot be found (NBPage_Template.cpp).
    bool applyTemplate(NBTemplate *pageTemplate);
    // Gives a repaired note frame to the note's view; false when the note has
    // none (the note then takes the frame itself).
    using NoteFrameSetter = std::function<bool(NBNote &note, const QRectF &frame)>;
    // Shrinks (or grows) the page to its zidir, an empty page to the default
    // size; with checkTallZidir first repairs the zidir' frames and saves the
    // zidir repaired. With recordUndo it records "Shrink Page": with the
    // zidir when a frame was repaired (the page is then left to the caller
    // to save), else on the page alone when its size changes.
    void shrinkToFit(bool recordUndo, bool checkTallZidir, const NoteFrameSetter &setViewFrame = {});

    // How the page cuts into printed sheets (NBPage_Layout.cpp).
    NBPageBreaks &pageBreaks() override { return m_pageBreaks; }
    NBPageGrid pageGrid() const override;
    std::vector<NBLayoutNote> layoutNotes() const override;

private:
    bool readRecordChild(BWXmlDecoder &decoder, OpenInfo &openInfo, bool &suppressTitle);
    void readNoteList(BWXmlDecoder &decoder, OpenInfo &openInfo, bool suppressTitle);
    // Makes the background picture's file reference when the notebook has none.
    void takeBackgroundFileRef(OpenInfo &openInfo);
    void loadNotePlaceholders(OpenInfo &openInfo);
    // Keeps the placeholders until the zidir are first used, when the
    // record was read from the notebook's own file; false when they are to
    // be read now.
    bool deferNotePlaceholders(const OpenInfo &openInfo);
    void readChildrenNow() override;
    void saveAll(NBNotebookRegistry *notebook);
    // Takes the note off the page and out of the notebook's registry.
    void dropNote(const std::shared_ptr<NBNote> &note);

    uint64_t m_pageTime = 0;
    QSizeF m_size{0, 0};
    QPointF m_scrollPosition;
    double m_zoomValue = 1.0;
    double m_lastTextX = 0;
    uint64_t m_indent = 0;
    bool m_snapToGrid = false;
    bool m_alignTextToGrid = false;
    bool m_suppressPrintBackground = false;
    bool m_noPrint = false;
    int32_t m_ruleLine = 0;
    Kolor m_backgroundKolor = kNoKolor;
    QString m_backgroundGuid;
    QString m_backgroundFile;
    uint64_t m_backgroundOpacity = 1000;
    uint64_t m_backgroundScaling = 1000;
    bool m_tileBackground = false;
    bool m_backgroundFromTemplate = false;
    bool m_preserveBackground = false;
    bool m_forceReload = false;
    bool m_forPrinting = false;
    bool m_ready = false;
    QString m_templatePageTitle;
    QImage m_previewImage;
    NBPageBreaks m_pageBreaks;
    // The password hash the page's record was read with, kept for reading
    // its zidir on first use.
    QString m_deferredPassword;
};

// Whether the page, its section or its notebook is locked: what keeps the
// page's zidir from being changed.
bool PageOrContainerLocked(NBElement &page);

// The note a page lists by GUID until its record is read.
class NBNotePlaceholder : public NBNote
{
public:
    explicit NBNotePlaceholder(const QString &guid) : NBNote(guid, 0) {}
};
