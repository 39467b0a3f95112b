#pragma once

#include "Model/NBContainerElement.h"
#include "Model/NBNotebookParts.h"
#include "bwKolor.h"

#include <cstdint>
#include <memory>
#include <optional>

class NBNotebook;
class NBPage;
class NBTemplate;

// Section colour indices: 0 to 7 the palette, 9 the custom colour, -1 none;
// 10 asks for automatic assignment and is never stored.
inline constexpr int64_t kSectionColorNone = -1;
inline constexpr int64_t kSectionColorPaletteSize = 8;
inline constexpr int64_t kSectionColorCustom = 9;
inline constexpr int64_t kSectionColorAutomatic = 10;

// The version of the section record written; a later one is refused.
inline constexpr int32_t kSectionRecordVersion = 5;

// What the preferences give a new section (set by the preferences
// controller; automatic until it does).
struct NBSectionColorOptions {
    int64_t colorIndex = kSectionColorAutomatic;
    Kolor kolor = kNoKolor;
};
NBSectionColorOptions &SectionColorOptions();

// A section of a notebook (element type 2): the named container of its pages,
// in navigator order, with its tab colour, default page template, its own
// "Locked" option, collapsed and no-print flags and, optionally, a password of
// its own. With a password the names of its pages and the text of its zidir
// are enciphered with it, while its own name stays readable.
class NBSection : public NBContainerElement
{
public:
    explicit NBSection(const QString &guid = QString());

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;
    // Setting it stops searches, stamps time and modifier, marks the notebook.
    void setDirty(bool dirty) override;
    void markUsedFileRefs() override;

    // Locks and passwords.
    bool isLocked() const;
    int32_t lockReason() const;
    QString openPassword() const override;
    QString savePassword() const override;

    // Pages.
    std::vector<std::shared_ptr<NBPage>> pages() const;
    // A page under the GUID (a new one when empty), registered, its parent
    // this section. A new page not asked to go at the end follows the
    // notebook's current page when that is one of this section's.
    std::shared_ptr<NBPage> createPage(const QString &guid, const QString &name, bool atEnd);
    // A new page at the end read from the page archive with new GUIDs; none,
    // and no page left behind, when the archive cannot be read.
    std::shared_ptr<NBPage> loadPageFromArchive(const QString &archive, int32_t archiveSource);
    // Moves the page here (from a section of this notebook that keeps another
    // page) or else copies it, to the index (the not-found index: 0). The
    // page ends in exactly one place: a move that has to go through the
    // archive reads it here before it leaves its section. Answers the page
    // now at the index; none when nothing changed.
    std::shared_ptr<NBPage> copyPage(const std::shared_ptr<NBPage> &page, size_t index, bool forceCopy);
    // A page "Untitled" after the notebook's current page, with the new-page
    // options and, when titles are shown, a title note, as one step "Add
    // Page"; its index among the pages.
    int64_t makeNewBlankPage();
    // A new page from the template's page, placed after the notebook's
    // current page when that is one of this section's, as one step "Add
    // Page"; a template without GUID makes a blank page. The page's index, or
    // -1 (and no step) when the template's page cannot be found.
    int64_t makeNewPageFromTemplate(NBTemplate &pageTemplate);
    // Deletes the page as one step "Delete Page".
    void deletePageWithUndo(const std::shared_ptr<NBPage> &page);
    // Deletes the page's zidir, then the page, from the notebook and its file.
    void deletePage(const std::shared_ptr<NBPage> &page);
    // Records the step "Lock Section", then sets the user's lock.
    void setLockedForUI(bool locked) override;
    // After the section changed place among the notebook's sections.
    void sectionMoved(bool first);
    // Registers the page and its zidir with the undo step just opened, so
    // that undo removes and redo re-creates them.
    static void registerPageForUndo(NBNotebook &owner, const NBPage &page);

    // Colour.
    // With a colour: the custom colour (index 9); else the index.
    void changeColor(std::optional<Kolor> kolor, int64_t colorIndex);
    // A new section's colour from the preferences; automatic: the palette
    // colour the other sections use least (the lowest among equals).
    void assignColor();

    // The template GUID; an older stored path is turned into its GUID once.
    std::optional<QString> defaultTemplateGuid();
    void setDefaultTemplateGuid(const QString &guid) { m_defaultTemplateGuid = guid; }
    const QString &defaultTemplatePath() const { return m_defaultTemplatePath; }
    void setDefaultTemplatePath(const QString &path) { m_defaultTemplatePath = path; }

    // The record (NBSection_Record.cpp).
    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    // Reads the record the decoder stands on ("section"); a section that
    // fails is taken out of the notebook again.
    bool loadFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo, bool verifyGuids);
    // The section archive; none for a section locked by its password.
    std::optional<QString> archive();
    bool loadArchive(const QString &archive, NBNotebookRegistry *notebook);

    // Merge sync (NBSection_Sync.cpp): the section made on the side that
    // lacks it; the newer copy's settings, then the pages merged; a section
    // changed on one side and deleted on the other kept as a conflict copy.
    bool copySyncElement(NBSyncRecord &from, NBSyncRecord &to) override;
    bool sync(NBSyncRecord &mine, NBSyncRecord &other) override;
    using NBContainerElement::resolveConflict;
    int32_t resolveConflict(NBSyncRecord &local, NBSyncRecord &master, NBSyncRecord &copyFrom,
                            int32_t conflictType) override;
    bool unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook) override;

    int64_t colorIndex() const { return m_colorIndex; }
    void setColorIndex(int64_t index) { m_colorIndex = index; }
    Kolor kolor() const { return m_kolor; }
    void setKolor(Kolor kolor) { m_kolor = kolor; }
    bool isClosed() const { return m_closed; }
    void setClosed(bool closed) { m_closed = closed; }
    bool noPrint() const { return m_noPrint; }
    void setNoPrint(bool noPrint) { m_noPrint = noPrint; }
    bool userLocked() const { return m_userLocked; }
    void setUserLocked(bool locked) { m_userLocked = locked; }

private:
    bool readRecordChild(BWXmlDecoder &decoder, OpenInfo &openInfo, bool verifyGuids, bool &cipheredHash,
                         bool &stay);
    bool readPageList(BWXmlDecoder &decoder, OpenInfo &openInfo);
    // Makes the file references of the "files" the decoder stands on.
    void loadFileRefs(BWXmlDecoder &decoder, NBNotebook &notebook);
    bool loadPagePlaceholders(OpenInfo &openInfo);
    void addUntitledPage(bool withTitle);
    void saveAll();
    // Opens the step "Rearrange Pages" on the source and this section; false
    // when none was opened.
    bool openMoveStep(const NBSection &source);
    void leaveNotebook();
    NBNotebookStorage *storage();

    int64_t m_colorIndex = kSectionColorNone;
    Kolor m_kolor = kNoKolor;
    QString m_defaultTemplateGuid;
    QString m_defaultTemplatePath;
    bool m_closed = false;
    bool m_noPrint = false;
    bool m_userLocked = false;
};

// The reader the notebook uses for its sections' records.
class NBSectionXmlReader : public NBSectionReader
{
public:
    std::shared_ptr<NBElement> readSection(const QString &guid, const QString &record, OpenInfo &openInfo) override;
};
