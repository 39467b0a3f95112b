/*
 * Holds what the nodes of a notebook's tree have in common and the parts of saving and merging
 * that don't depend on their kind. Questions about notebook and passwords, and the dirty mark,
 * climb the parent links; saving walks down through the children. In a merge, compare judges two
 * copies by their times, and the two-record resolveConflict picks the element to ask, names the
 * case and calls its four-argument override. The registered open notebooks serve elements that
 * have no parent and lookups by GUID.
 */
#include "Model/NBElement.h"

#include "BWXmlEncoder.h"
#include "bwLog.h"
#include "bwStrings.h"

#include <QDateTime>

#include <algorithm>

namespace {

// The conflict types that resolveConflict hands to the element asked.
enum ConflictType : int32_t {
    kConflictBothChanged = 2,
    kConflictMissingLocallyFromLocal = 3,
    kConflictMissingLocallyFromMaster = 4,
    kConflictOnlyInMaster = 5,
};

// Written before other threads run, read on any.
std::optional<uint64_t> g_fixedElementTime;

} // namespace

uint64_t CurrentElementTime()
{
    if (g_fixedElementTime)
        return *g_fixedElementTime;
    // The clamp comes before the cast, since a negative count would turn into a huge unsigned
    // time.
    return uint64_t(std::max<qint64>(0, QDateTime::currentSecsSinceEpoch()));
}

void FixElementTime(std::optional<uint64_t> time)
{
    g_fixedElementTime = time;
}

NBElement::NBElement(const QString &guid) : m_guid(guid.isEmpty() ? guidString() : guid)
{
    // One reading of the clock serves both fields, so a new element never looks modified after its
    // creation.
    m_creationTime = m_modificationTime = CurrentElementTime();
    // A constructor reaches only the base's defaults; subclasses apply theirs.
    NBElement::setDefaults();
}

NBElement::~NBElement() = default;

void NBElement::setDefaults()
{
    m_locked = false;
}

std::shared_ptr<NBElement> NBElement::copy() const
{
    auto element = std::make_shared<NBElement>(m_guid);
    copyElementInto(*element);
    return element;
}

void NBElement::copyElementInto(NBElement &copy) const
{
    // Needed although the constructor got the GUID: given an empty one, it would have made a new
    // one.
    copy.m_guid = m_guid;
    copy.m_parentGuid = m_parentGuid;
    copy.m_parent = m_parent;
    copy.m_elementType = m_elementType;
    copy.m_creationTime = m_creationTime;
    copy.m_modificationTime = m_modificationTime;
    copy.m_dirty = m_dirty;
    copy.m_conflict = m_conflict;
    copy.m_locked = m_locked;
    // Through children(), so that children still waiting are read first and the copy gets no
    // placeholders. The shared children keep the original as their parent.
    copy.m_children = children();
}

void NBElement::setParent(const std::shared_ptr<NBElement> &parent)
{
    // The link is weak: parents own their children, and an owning link back would keep both alive
    // for ever. A null parent clears link and GUID together.
    m_parent = parent;
    m_parentGuid = parent ? parent->guid() : QString();
}

NBNotebookRegistry *NBElement::notebook()
{
    if (m_elementType == kElementNotebook)
        return dynamic_cast<NBNotebookRegistry *>(this);
    if (const std::shared_ptr<NBElement> owner = parent())
        return owner->notebook();
    NBOpenNotebooks *openNotebooks = OpenNotebooks();
    return openNotebooks ? openNotebooks->notebookForElementGuid(m_guid) : nullptr;
}

QString NBElement::openPassword() const
{
    // Each parent passes the question on until a class with an override answers; without a parent
    // the result is an empty string.
    const std::shared_ptr<NBElement> owner = parent();
    return owner ? owner->openPassword() : QString();
}

QString NBElement::savePassword() const
{
    const std::shared_ptr<NBElement> owner = parent();
    return owner ? owner->savePassword() : QString();
}

bool NBElement::unarchiveFromUndo(BWXmlDecoder &, NBNotebookRegistry *)
{
    BW_ASSERT_FAILED("You must override this method");
    return false;
}

void NBElement::markUsedFileRefs()
{
    BW_ASSERT_FAILED("You must override this method");
}

std::optional<QString> NBElement::saveToXml(BWXmlEncoder &, SaveInfo &)
{
    BW_ASSERT_FAILED("You must override this method");
    return std::nullopt;
}

bool NBElement::copySyncElement(NBSyncRecord &, NBSyncRecord &)
{
    BW_ASSERT_FAILED("You must override this method");
    return false;
}

int32_t NBElement::resolveConflict(NBSyncRecord &, NBSyncRecord &, NBSyncRecord &, int32_t)
{
    BW_ASSERT_FAILED("You must override this method");
    return kSyncActionFailed;
}

std::optional<QString> NBElement::archiveForUndo()
{
    NBNotebookRegistry *owner = notebook();
    SaveInfo saveInfo;
    saveInfo.notebook = owner;
    saveInfo.notebookGuid = owner ? owner->notebookGuid() : QString();
    saveInfo.mode = kSaveModeUndo;
    saveInfo.archiveForm = true;
    saveInfo.undoForm = true;
    BWXmlEncoder encoder;
    // Compared with the size afterwards, so that text the encoder may start with doesn't pass for
    // a record.
    const qsizetype before = encoder.xml().size();
    if (!saveToXml(encoder, saveInfo) || encoder.xml().size() <= before)
        return std::nullopt;
    return encoder.xml();
}

void NBElement::saveElement(NBElementStore &store)
{
    // The return comes before the walk, so calling this on a notebook does not reach its sections
    // either.
    if (m_elementType == kElementNotebook || m_elementType == kElementFileRef)
        return;
    for (const std::shared_ptr<NBElement> &child : children())
        child->saveElement(store);
    store.saveElement(*this);
}

bool NBElement::sync(NBSyncRecord &, NBSyncRecord &other)
{
    // Without an element on the other side the own time stays, and the call still succeeds.
    if (other.element)
        m_modificationTime = other.element->modificationTime();
    return true;
}

namespace {

// The answer of the local copy, whose "the other is newer" means that it
// takes the master's content, as the merge acts on it: for its sides A and B,
// the other way round when A is the master's side. Taken as it stands, the
// newer copy would be told to take the older one's content.
int32_t AnswerForSides(int32_t localAnswer, const NBSyncRecord &a)
{
    if (a.isLocal)
        return localAnswer;
    // If A is the master's side and the local copy answers kSyncOtherNewer (7), the merge gets
    // kSyncThisNewer (8), as A is the newer one. Codes that name no side pass unchanged.
    switch (localAnswer) {
    case kSyncOtherNewer:
        return kSyncThisNewer;
    case kSyncThisNewer:
        return kSyncOtherNewer;
    default:
        return localAnswer;
    }
}

} // namespace

int32_t NBElement::resolveConflict(NBSyncRecord &a, NBSyncRecord &b)
{
    NBSyncRecord &local = a.isLocal ? a : b;
    NBSyncRecord &master = a.isLocal ? b : a;
    if (master.element) {
        if (local.element) {
            // compare reports a conflict between two existing copies only for notes; for other
            // elements the later time wins.
            if (local.element->elementType() != kElementNote) {
                BW_ASSERT_FAILED("Page or section conflict reported when both versions exist");
                return kSyncActionFailed;
            }
            return AnswerForSides(local.element->resolveConflict(local, master, master, kConflictBothChanged), a);
        }
        // With no local copy to ask, the master's element answers and is itself the source to copy
        // from.
        return master.element->resolveConflict(local, master, master, kConflictOnlyInMaster);
    }
    const int32_t type = a.isLocal ? kConflictMissingLocallyFromLocal : kConflictMissingLocallyFromMaster;
    // The local element is the source here. With no element on either side there is nothing to do,
    // and the answer is 0.
    return local.element ? local.element->resolveConflict(local, master, local, type) : 0;
}

bool NBElement::setSyncChildren(const QStringList &guids, NBNotebookRegistry &notebook)
{
    std::vector<std::shared_ptr<NBElement>> children;
    // Throws std::bad_weak_ptr if no shared_ptr owns this element.
    const std::shared_ptr<NBElement> self = shared_from_this();
    for (const QString &guid : guids) {
        // The GUIDs are first translated to those this notebook uses. The new list is built apart
        // and replaces the old one only when complete.
        if (std::shared_ptr<NBElement> child = notebook.elementForGuid(notebook.matchingGuidFromVault(guid), 0)) {
            child->setParent(self);
            children.push_back(std::move(child));
        }
    }
    setChildren(std::move(children));
    return true;
}

int32_t NBElement::compare(const NBElement *other, uint64_t lastSync) const
{
    const uint64_t created = m_creationTime;
    const uint64_t modified = m_modificationTime;
    if (!other) {
        // With a last sync at 100: created 50 and modified 120 is a conflict, created 50 and
        // modified 80 was deleted there, created 100 or later is new here.
        if (created < lastSync)
            return lastSync < modified ? kSyncConflict : kSyncDeletedThere;
        return kSyncNewHere;
    }
    const uint64_t otherModified = other->modificationTime();
    const bool isNote = m_elementType == kElementNote;
    if (modified == otherModified)
        return kSyncSame;
    // With a last sync at 100, times 110 here and 130 there make a conflict for a note, but for a
    // page the other is newer. With 90 here, the other is newer for a note too. A time equal to
    // the last sync counts as unchanged.
    if (modified < otherModified)
        return isNote && lastSync < modified ? kSyncConflict : kSyncOtherNewer;
    return isNote && otherModified > lastSync ? kSyncConflict : kSyncThisNewer;
}

void NBElement::setDirtyForSync()
{
    // Sets the field itself, so overrides of setDirty don't run on the way up. The walk ends at
    // the notebook or at an element without parent.
    m_dirty = true;
    if (m_elementType == kElementNotebook)
        return;
    if (const std::shared_ptr<NBElement> owner = parent())
        owner->setDirtyForSync();
}

// ---------------------------------------------------------------------------

namespace {

// Not owned: whoever registers the object must keep it alive, or set null before it goes.
NBOpenNotebooks *g_openNotebooks = nullptr;

} // namespace

void SetOpenNotebooks(NBOpenNotebooks *openNotebooks)
{
    g_openNotebooks = openNotebooks;
}

NBOpenNotebooks *OpenNotebooks()
{
    return g_openNotebooks;
}

std::shared_ptr<NBElement> OpenElementForGuid(const QString &guid)
{
    // Null both when nothing is registered and when no open notebook holds the GUID.
    NBNotebookRegistry *notebook = g_openNotebooks ? g_openNotebooks->notebookForElementGuid(guid) : nullptr;
    return notebook ? notebook->elementForGuid(guid, 0) : nullptr;
}
