/*
 * A section of the notebook: its pages as children, its colour, locks, passwords and default
 * template. Page operations open an undo step first, then change the list of children, the page's
 * parent and the GUIDs registered in the notebook together, and save the section last; a failed
 * read takes its changes and its undo step back. A section can stand without a notebook or
 * storage, and then undo, registration and saving are passed over. Passwords are looked up from
 * the section towards its parents. NBSectionXmlReader builds a section from a stored record.
 */
#include "Model/NBSection.h"

#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "BWXmlDecoder.h"
#include "Core/xmlFileKeys.h"
#include "Core/template.h"
#include "NotificationCenter.h"
#include "bwLog.h"

#include <QVariant>

#include <algorithm>
#include <array>

namespace {

void PostNavigatorUpdate(NBNotebook *notebook)
{
    if (notebook)
        notebook->updateNavigator();
}

} // namespace

// One object for the whole process: what is set through the reference decides the colours
// assignColor gives from then on.
NBSectionColorOptions &SectionColorOptions()
{
    static NBSectionColorOptions options;
    return options;
}

NBSection::NBSection(const QString &guid) : NBContainerElement(guid)
{
    setElementType(kElementSection);
    setDefaults();
    // Qualified so that only the flag is set, without the edit stamp NBSection::setDirty adds;
    // readSection clears the flag again for stored sections.
    NBElement::setDirty(true);
}

void NBSection::setDefaults()
{
    m_colorIndex = kSectionColorNone;
    m_kolor = kNoKolor;
    m_userLocked = false;
    m_noPrint = false;
    m_defaultTemplateGuid.clear();
    m_defaultTemplatePath.clear();
    NBContainerElement::setDefaults();
}

std::shared_ptr<NBElement> NBSection::copy() const
{
    // The copy carries this section's GUID, so the two are separate objects under one identity.
    auto section = std::make_shared<NBSection>(guid());
    copyContainerInto(*section);
    section->m_colorIndex = m_colorIndex;
    section->m_kolor = m_kolor;
    section->m_defaultTemplateGuid = m_defaultTemplateGuid;
    section->m_defaultTemplatePath = m_defaultTemplatePath;
    return section;
}

void NBSection::setDirty(bool dirty)
{
    NBElement::setDirty(dirty);
    // Only becoming dirty counts as an edit; clearing the flag after a save leaves the stamp
    // alone.
    if (dirty)
        stampEdit();
}

void NBSection::markUsedFileRefs()
{
    // For a conflict section the pages are not asked, so nothing is marked on their behalf.
    if (conflict())
        return;
    for (const std::shared_ptr<NBElement> &page : children())
        page->markUsedFileRefs();
}

bool NBSection::isLocked() const
{
    // Looks at this section alone: the user's lock, or a password not yet unlocked. A lock on the
    // notebook shows up in lockReason, not here.
    return m_userLocked || (!password().isEmpty() && !passwordUnlocked());
}

int32_t NBSection::lockReason() const
{
    // The notebook's reason goes first, so this can name a reason while isLocked answers false.
    if (const auto *owner = dynamic_cast<const NBNotebook *>(parent().get()))
        if (owner->lockReason() != kLockReasonNone)
            return owner->lockReason();
    if (m_userLocked)
        return kLockReasonSectionLocked;
    // The user's lock is ruled out by now, so a true isLocked can only mean the password.
    return isLocked() ? kLockReasonSectionPassword : kLockReasonNone;
}

QString NBSection::openPassword() const
{
    // While a password changes, existing text is still enciphered under the old hash, so reading
    // prefers that one; savePassword goes straight to the new one. With neither set here, the
    // parent is asked.
    if (!oldPassword().isEmpty())
        return oldPassword();
    if (!password().isEmpty())
        return password();
    const std::shared_ptr<NBElement> owner = parent();
    return owner ? owner->openPassword() : QString();
}

QString NBSection::savePassword() const
{
    if (!password().isEmpty())
        return password();
    const std::shared_ptr<NBElement> owner = parent();
    return owner ? owner->savePassword() : QString();
}

NBNotebookStorage *NBSection::storage()
{
    NBNotebook *owner = owningNotebook();
    return owner ? owner->storage() : nullptr;
}

std::vector<std::shared_ptr<NBPage>> NBSection::pages() const
{
    std::vector<std::shared_ptr<NBPage>> pages;
    // Children of another type are left out, so positions in this list need not match those in
    // children().
    for (const std::shared_ptr<NBElement> &child : children())
        if (auto page = std::dynamic_pointer_cast<NBPage>(child))
            pages.push_back(std::move(page));
    return pages;
}

// Makes the page, registers it and places it, but saves nothing: makeNewBlankPage saves its page
// itself.
std::shared_ptr<NBPage> NBSection::createPage(const QString &guid, const QString &name, bool atEnd)
{
    auto page = std::make_shared<NBPage>(guid);
    page->setName(name);
    NBNotebook *owner = owningNotebook();
    if (owner)
        owner->registerElement(page);
    page->setParent(shared_from_this());
    // The end is the default place. Only a page without a given GUID may go after the last page
    // instead: with pages A, B, C and B last, it lands between B and C. If that page is in another
    // section, the end stands.
    auto place = children().end();
    if (guid.isEmpty() && !atEnd && owner) {
        const auto current = std::find_if(children().begin(), children().end(),
                                          [&](const auto &child) { return child->guid() == owner->lastPage(); });
        if (current != children().end())
            place = current + 1;
    }
    children().insert(place, page);
    return page;
}

std::shared_ptr<NBPage> NBSection::loadPageFromArchive(const QString &archive, int32_t archiveSource)
{
    std::shared_ptr<NBPage> page = createPage(QString(), QString(), true);
    if (!page->loadArchive(archive, nullptr, archiveSource)) {
        // A half-read page is no page: callers drop their undo step.
        NBNotebook *owner = owningNotebook();
        // Notes read before the failure may be registered already. They are unregistered while the
        // page still lists them, so that the notebook does not keep GUIDs of a dropped page.
        for (const std::shared_ptr<NBElement> &note : page->children())
            if (owner)
                owner->unregisterGuid(note->guid());
        if (owner)
            owner->unregisterGuid(page->guid());
        page->setParent(nullptr);
        std::erase(children(), page);
        return nullptr;
    }
    if (NBNotebookStorage *store = storage())
        store->saveElement(shared_from_this());
    return page;
}

// Ends in one of three ways: a move through an archive when the source has a password, a plain
// move of the same object, or a copy. The result can therefore be another object than the page
// passed in, and callers should go on with the returned one. Null means that the page could not be
// archived or read.
std::shared_ptr<NBPage> NBSection::copyPage(const std::shared_ptr<NBPage> &page, size_t index, bool forceCopy)
{
    if (!page)
        return nullptr;
    NBNotebook *owner = owningNotebook();
    const std::shared_ptr<NBSection> source = std::dynamic_pointer_cast<NBSection>(page->parent());
    // A move needs both sections in the same notebook and at least two children in the source, so
    // it never empties a section. The only page of a section is copied instead, and the original
    // stays.
    const bool move = !forceCopy && source && source->owningNotebook() == owner && source->children().size() >= 2;
    const auto placeAt = [&](const std::shared_ptr<NBPage> &moved) {
        std::erase(children(), moved);
        // The page is taken out first, so the index counts the remaining ones: moving A in A, B, C
        // to index 2 gives B, C, A. An index of -1 means the front, and one past the end is
        // lowered to the end.
        const size_t at = std::min(index == size_t(-1) ? 0 : index, children().size());
        children().insert(children().begin() + qsizetype(at), moved);
        moved->setParent(shared_from_this());
    };

    std::shared_ptr<NBPage> result;
    if (move && !source->savePassword().isEmpty()) {
        // Enciphered under the source's password: the page is read here from
        // its archive, under the same GUIDs, before it leaves the source, so
        // that a failed read leaves it where it was.
        const std::optional<QString> archive = page->archive();
        if (!archive)
            return nullptr;
        // Opened only once the archive exists, so the early return above leaves no step behind.
        const bool undoable = openMoveStep(*source);
        auto moved = std::make_shared<NBPage>(page->guid());
        moved->setParent(shared_from_this());
        if (!moved->loadArchive(*archive, owner, kArchiveSourceClipboard)) {
            // The failed read may have registered its own objects under these GUIDs, so the
            // original page and notes take their entries back.
            if (owner) {
                owner->registerElement(page);
                for (const std::shared_ptr<NBElement> &note : page->children())
                    owner->registerElement(note);
                if (undoable)
                    owner->popUndo();
            }
            return nullptr;
        }
        // The source changes only from here on, when the new page has been read completely.
        std::erase(source->children(), page);
        page->setParent(nullptr);
        // Two objects have shared this GUID; the notebook must now find the one that stays.
        if (owner)
            owner->registerElement(moved);
        placeAt(moved);
        if (NBNotebookStorage *store = source->storage())
            store->saveElement(source);
        result = moved;
    } else if (move) {
        // Opened while the page is still in the source. The move goes ahead even if no step could
        // be opened.
        openMoveStep(*source);
        std::erase(source->children(), page);
        if (NBNotebookStorage *store = source->storage())
            store->saveElement(source);
        placeAt(page);
        result = page;
    } else {
        const std::optional<QString> archive = page->archive();
        if (!archive)
            return nullptr;
        // Names this section only, since a copy leaves the source as it was.
        const bool undoable = owner && owner->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameCopyPage, {guid()});
        result = loadPageFromArchive(*archive, kArchiveSourceClipboard);
        // loadPageFromArchive has already removed the half-read page, so only the undo step is
        // left to drop.
        if (!result) {
            if (undoable)
                owner->popUndo();
            return nullptr;
        }
        // The GUIDs of the copy are known only after the read, so they join the step opened before
        // it.
        if (undoable)
            registerPageForUndo(*owner, *result);
        // The page was added at the end by loadPageFromArchive; this brings it to the requested
        // index.
        placeAt(result);
    }
    if (NBNotebookStorage *store = storage())
        store->saveElement(shared_from_this());
    PostNavigatorUpdate(owner);
    return result;
}

// Lists both sections, because a move changes the children of each. False without a notebook, or
// when setUndo opens no step; the caller must then not pop one.
bool NBSection::openMoveStep(const NBSection &source)
{
    NBNotebook *owner = owningNotebook();
    return owner && owner->setUndo(NIL_UNDO_ID, kUndoWithChildren, kUndoNameRearrangePages, {source.guid(), guid()});
}

// Adds the notes and the page to the step just opened, so it must run after setUndo and once the
// page has its notes.
void NBSection::registerPageForUndo(NBNotebook &owner, const NBPage &page)
{
    for (const std::shared_ptr<NBElement> &note : page.children())
        owner.registerUndoGuid(note->guid());
    owner.registerUndoGuid(page.guid());
}

// Adds an untitled page after the last page, or at the end when that page is elsewhere, and
// answers its index among the children.
int64_t NBSection::makeNewBlankPage()
{
    NBNotebook *owner = owningNotebook();
    const bool undoable = owner && owner->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameAddPage, {guid()});
    const std::shared_ptr<NBPage> page = createPage(QString(), QStringLiteral("Untitled"), false);
    page->setDefaultOptions();
    NBNotebookStorage *store = storage();
    if (NewPageOptions().showTitle) {
        const std::shared_ptr<NBNote> title = page->createNote(QString(), kNoteTypeTitle);
        if (store)
            store->saveElement(title);
    }
    // Comes after the title note is made, so that its GUID is included.
    if (undoable)
        registerPageForUndo(*owner, *page);
    // The title and the page are written before the section, so the section's record does not name
    // a page still to be stored.
    if (store) {
        store->saveElement(page);
        store->saveElement(shared_from_this());
    }
    if (owner && owner->windowController())
        platform::NotificationCenter::defaultCenter().enqueueNotification(
            QStringLiteral("hfquilo.newTab"), owner->windowController(), {{QStringLiteral("item"), page->guid()}});
    // createPage chose the place, so the index is looked up: with pages A, B, C and A last, the
    // answer is 1.
    return int64_t(std::find(children().begin(), children().end(), page) - children().begin());
}

void NBSection::deletePageWithUndo(const std::shared_ptr<NBPage> &page)
{
    if (!page)
        return;
    // Must come before the deletion: the step names the page by its GUID, which deletePage
    // unregisters.
    if (NBNotebook *owner = owningNotebook())
        owner->setUndo(NIL_UNDO_ID, kUndoWithParentAndTree, kUndoNameDeletePage, {page->guid()});
    deletePage(page);
}

void NBSection::deletePage(const std::shared_ptr<NBPage> &page)
{
    if (!page)
        return;
    // A list of its own, because deleteNote changes the page's notes while the loop runs. It is
    // walked from the back.
    const std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    for (auto note = notes.rbegin(); note != notes.rend(); ++note)
        page->deleteNote(*note);
    if (NBNotebook *owner = owningNotebook()) {
        owner->unregisterGuid(page->guid());
        if (owner->storage())
            owner->storage()->deleteElement(page);
    }
    page->setParent(nullptr);
    std::erase(children(), page);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.deletePage"), page.get());
    // Written last, when the page is out of the list, so that the stored section no longer names
    // it.
    if (NBNotebookStorage *store = storage())
        store->saveElement(shared_from_this());
}

void NBSection::setLockedForUI(bool locked)
{
    // Opened before the flag changes, so the step belongs to the state to go back to.
    if (NBNotebook *owner = owningNotebook())
        owner->setUndo(NIL_UNDO_ID, kUndoElement, kUndoNameLockSection, {guid()});
    m_userLocked = locked;
    NBContainerElement::setLockedForUI(locked);
}

void NBSection::sectionMoved(bool first)
{
    NBNotebook *owner = owningNotebook();
    if (first && owner)
        owner->setNeedCoverPage(true);
    PostNavigatorUpdate(owner);
}

// A given kolor wins and colorIndex is ignored. Without one only the index changes, and the
// earlier m_kolor stays stored beside it. No undo step is opened here.
void NBSection::changeColor(std::optional<Kolor> kolor, int64_t colorIndex)
{
    if (kolor) {
        m_colorIndex = kSectionColorCustom;
        // A fully transparent colour is stored as kNoKolor, while the index still says custom.
        m_kolor = kolor->alphaPercent == 0 ? kNoKolor : *kolor;
    } else {
        m_colorIndex = colorIndex;
    }
    if (NBNotebookStorage *store = storage())
        store->saveElement(shared_from_this());
    // The section travels as a void pointer, so a receiver must cast it back to exactly NBSection.
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("hfquilo.sectionColor"), nullptr,
        QVariantMap{{QStringLiteral("item"), QVariant::fromValue(static_cast<void *>(this))}});
}

// Takes the colour set in the options or, when that is automatic, the palette entry the other
// sections use least. Only the fields are set; saving is left to the caller.
void NBSection::assignColor()
{
    const NBSectionColorOptions &options = SectionColorOptions();
    if (options.colorIndex != kSectionColorAutomatic) {
        m_colorIndex = options.colorIndex;
        m_kolor = options.kolor;
        return;
    }
    std::array<int64_t, kSectionColorPaletteSize> uses{};
    if (const std::shared_ptr<NBElement> owner = parent()) {
        for (const std::shared_ptr<NBElement> &child : owner->children()) {
            const auto *other = dynamic_cast<const NBSection *>(child.get());
            // A negative index is no palette entry and would reach outside uses.
            if (!other || other == this || other->m_colorIndex < 0)
                continue;
            // Custom colours, and indices past the palette, count as the first.
            const int64_t index = other->m_colorIndex < kSectionColorPaletteSize ? other->m_colorIndex : 0;
            ++uses[size_t(index)];
        }
    }
    // The first of equal counts wins: with others on 0, 0 and 1 in a palette of three or more this
    // picks 2, and with no others 0.
    m_colorIndex = std::min_element(uses.cbegin(), uses.cend()) - uses.cbegin();
}

std::optional<QString> NBSection::defaultTemplateGuid()
{
    // A path is turned into a GUID on first demand and then dropped. If no GUID is found the path
    // stays, so the next call tries again.
    if (m_defaultTemplateGuid.isEmpty() && !m_defaultTemplatePath.isEmpty()) {
        if (const std::optional<QString> found = GuidFromPageTemplatePath(m_defaultTemplatePath)) {
            m_defaultTemplateGuid = *found;
            m_defaultTemplatePath.clear();
        }
    }
    return m_defaultTemplateGuid.isEmpty() ? std::nullopt : std::optional<QString>(m_defaultTemplateGuid);
}

std::shared_ptr<NBElement> NBSectionXmlReader::readSection(const QString &guid, const QString &record,
                                                            OpenInfo &openInfo)
{
    const std::unique_ptr<BWXmlDecoder> decoder = RecordDecoder(record);
    // Refuses a record whose first element is not a section, before any object is made.
    if (!decoder || decoder->key() != kNBKeySection)
        return nullptr;
    auto section = std::make_shared<NBSection>(guid);
    // Read as stored: nothing to write back yet. Its pages and zidir are
    // registered in the notebook as they are read.
    section->NBElement::setDirty(false);
    // Set before loading, so that lookups through the parent, such as openPassword, can reach the
    // notebook while the record is read.
    if (NBNotebook *notebook = NotebookOf(openInfo))
        section->setParent(notebook->shared_from_this());
    return section->loadFromXml(*decoder, openInfo, true) ? section : nullptr;
}
