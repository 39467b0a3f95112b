#include "Model/NBContainerElement.h"

#include "BWAlertService.h"
#include "BWPasswordManager.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/xmlFileKeys.h"
#include "Model/NBLocks.h"
#include "Model/NBNotebook.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBScrambler.h"
#include "NotificationCenter.h"
#include "UserAccount.h"
#include "bwLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

QString &UserFullName()
{
    static QString name = platform::FullUserName();
    return name;
}

} // namespace

const QString &CurrentUserFullName()
{
    return UserFullName();
}

void SetCurrentUserFullName(const QString &name)
{
    UserFullName() = name;
}

NBContainerElement::NBContainerElement(const QString &guid) : NBElement(guid), m_modifier(CurrentUserFullName())
{
}

void NBContainerElement::setDefaults()
{
    m_name.clear();
    m_modifier = CurrentUserFullName();
    m_password.clear();
    m_passwordHint.clear();
    m_oldPassword.clear();
    m_passwordChanging = false;
    m_passwordUnlocked = false;
    NBElement::setDefaults();
}

std::shared_ptr<NBElement> NBContainerElement::copy() const
{
    auto element = std::make_shared<NBContainerElement>(guid());
    copyContainerInto(*element);
    return element;
}

void NBContainerElement::copyContainerInto(NBContainerElement &copy) const
{
    copyElementInto(copy);
    copy.m_name = m_name;
    copy.m_modifier = m_modifier;
    copy.m_tabPosition = m_tabPosition;
    copy.m_remarks = m_remarks;
    copy.m_password = m_password;
    copy.m_passwordHint = m_passwordHint;
    copy.m_oldPassword = m_oldPassword;
    copy.m_passwordUnlocked = m_passwordUnlocked;
}

QString NBContainerElement::safeName() const
{
    return m_name.isEmpty() ? QStringLiteral("Untitled") : m_name;
}

QString NBContainerElement::conflictName(const QString &userName) const
{
    return safeName() + QStringLiteral(" \u2014 Conflict With ") + userName;
}

int32_t NBContainerElement::lockStatus() const
{
    if (elementType() == kElementNotebook) {
        if (m_password.isEmpty())
            return kLockStatusNone;
        return m_passwordUnlocked ? kLockStatusNotebookUnlocked : kLockStatusNotebookLocked;
    }
    if (elementType() == kElementSection && !m_password.isEmpty())
        return m_passwordUnlocked ? kLockStatusSectionUnlocked : kLockStatusSectionLocked;
    const auto owner = std::dynamic_pointer_cast<NBContainerElement>(parent());
    return owner ? owner->lockStatus() : kLockStatusNone;
}

NBNotebook *NBContainerElement::owningNotebook()
{
    return dynamic_cast<NBNotebook *>(notebook());
}

bool NBContainerElement::setNewPassword(const std::optional<QString> &password, const QString &hint)
{
    BW_ASSERT(elementType() != kElementPage, "Not valid for pages", return false);
    QString newHash;
    if (password) {
        const std::optional<QString> hash = HashPassword(*password);
        if (!hash)
            return false;
        newHash = *hash;
    }
    const QString savedHint = m_passwordHint;
    const bool hadPassword = !m_password.isEmpty();
    m_oldPassword = m_password;
    m_password = newHash;
    m_passwordHint = password && !hint.isEmpty() ? hint : QString();
    m_passwordChanging = true;

    // Every enciphered name and text is written again under the new hash.
    NBNotebook *owner = owningNotebook();
    const bool saved = owner && owner->storage() && owner->storage()->saveTo(*owner, QString(), true);
    m_passwordChanging = false;
    if (saved) {
        m_passwordUnlocked = !m_password.isEmpty();
        m_oldPassword.clear();
        owner->updateNavigator();
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("lmb.selectionPriorityChange"),
                                                                       owner);
        return true;
    }
    m_passwordHint = savedHint;
    m_password = m_oldPassword;
    m_oldPassword.clear();
    QString what;
    if (!password)
        what = QStringLiteral("password could not be removed");
    else if (hadPassword)
        what = QStringLiteral("password could not be changed");
    else if (elementType() == kElementSection)
        what = QStringLiteral("section could not be password protected");
    else
        what = QStringLiteral("notebook could not be password protected");
    GiveAlert(QStringLiteral("Password not changed."),
              QStringLiteral("Because the file could not be saved, the %1.").arg(what));
    return false;
}

std::optional<QString> NBContainerElement::passwordFromKeychain() const
{
    if (m_password.isEmpty())
        return std::nullopt;
    return BWPasswordManager::sharedInstance().passwordFromKeychain(guid(), m_password, kPasswordCryptSetting);
}

void NBContainerElement::storePasswordInKeychain(const QString &password) const
{
    BWPasswordManager::sharedInstance().storePassword(password, guid());
}

void NBContainerElement::stampEdit()
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.stopSearch"));
    setModificationTime(CurrentElementTime());
    setModifier(CurrentUserFullName());
    if (const std::shared_ptr<NBElement> owner = parent())
        owner->setDirty(true);
}

bool NBContainerElement::readStampField(BWXmlDecoder &decoder, bool takeChanges)
{
    switch (decoder.key()) {
    case kNBKeyCreated:
        setCreationTime(RecordTime(decoder));
        return true;
    case kNBKeyRem:
        setRemarks(decoder.value());
        return true;
    case kNBKeyModified:
        if (takeChanges)
            setModificationTime(RecordTime(decoder));
        return true;
    case kNBKeyModifiedBy:
        if (takeChanges)
            setModifier(decoder.value());
        return true;
    default:
        return false;
    }
}

void NBContainerElement::saveNameToXml(BWXmlEncoder &encoder, const QString &passwordHash) const
{
    QString name = safeName();
    if (ScrambleEnabled())
        name = ScrambleString(name);
    if (!passwordHash.isEmpty()) {
        const std::optional<QString> enciphered = EncipherWithHash(name, passwordHash);
        BW_ASSERT(enciphered, "Name encryption failed", return);
        name = *enciphered;
    }
    encoder.addTag(elementType() == kElementPage ? QStringLiteral("title") : QStringLiteral("name"), name);
}

void NBContainerElement::saveCustomTags(BWXmlEncoder &encoder) const
{
    QSet<QString> guids;
    updateCustomTagGuids(guids);
    SaveCustomTags(guids, encoder);
}

void SaveCustomTags(const QSet<QString> &guids, BWXmlEncoder &encoder)
{
    if (!guids.isEmpty() && TagRecords())
        TagRecords()->saveTags(guids, encoder);
}

void NBContainerElement::updateCustomTagGuids(QSet<QString> &guids) const
{
    for (auto child = children().crbegin(); child != children().crend(); ++child) {
        if (const auto *container = dynamic_cast<const NBContainerElement *>(child->get()))
            container->updateCustomTagGuids(guids);
        else if (const auto *tagged = dynamic_cast<const NBTaggedElement *>(child->get()))
            tagged->addCustomTagGuids(guids);
    }
}

bool NBContainerElement::connectUnarchivedChilden(BWXmlDecoder &decoder, NBNotebook &notebook, bool saveOrphans)
{
    // The whole list is checked before anything changes: a damaged record
    // leaves the element and the notebook as they were.
    std::vector<std::shared_ptr<NBElement>> listed;
    if (!decoder.endTag()) {
        const int64_t level = decoder.level();
        while (decoder.getNextTag() && decoder.level() >= level) {
            if (!decoder.startTag())
                continue;
            if (decoder.key() != kNBKeyChild) {
                LogString("Unknown child key");
                continue;
            }
            std::shared_ptr<NBElement> child = notebook.elementForGuid(decoder.value(), 0);
            if (!child) {
                LogString("Child GUID not found");
                return false;
            }
            listed.push_back(std::move(child));
        }
    }
    // Refused before former children are removed, so that nothing is lost.
    if (listed.empty() && elementType() != kElementPage) {
        LogString("No children");
        return false;
    }

    const std::shared_ptr<NBElement> self = shared_from_this();
    QSet<QString> formerGuids;
    for (const std::shared_ptr<NBElement> &child : children())
        formerGuids.insert(child->guid());
    for (const std::shared_ptr<NBElement> &child : listed) {
        const std::shared_ptr<NBElement> previousParent = child->parent();
        child->setParent(self);
        formerGuids.remove(child->guid());
        if (!saveOrphans || !previousParent || previousParent == self || !notebook.storage())
            continue;
        // Saved once the undo step that moves it back has finished.
        if (!QCoreApplication::instance()) {
            notebook.storage()->saveElement(child);
            continue;
        }
        const std::weak_ptr<NBElement> owner = notebook.shared_from_this();
        const std::weak_ptr<NBElement> orphan = child;
        QTimer::singleShot(0, QCoreApplication::instance(), [owner, orphan] {
            const auto notebook = std::dynamic_pointer_cast<NBNotebook>(owner.lock());
            const std::shared_ptr<NBElement> element = orphan.lock();
            if (notebook && element && notebook->storage())
                notebook->storage()->saveElement(element);
        });
    }
    for (const std::shared_ptr<NBElement> &former : children()) {
        if (!formerGuids.contains(former->guid()))
            continue;
        if (notebook.undoInProgress())
            notebook.dropAfterUndo(former);
        else
            notebook.removeElementTree(former);
    }
    setChildren(std::move(listed));
    return true;
}

bool NBContainerElement::sync(NBSyncRecord &mine, NBSyncRecord &other)
{
    const auto *theirs = dynamic_cast<const NBContainerElement *>(other.element.get());
    if (theirs && modificationTime() < theirs->modificationTime()) {
        if (theirs->m_name != m_name || theirs->m_modifier != m_modifier) {
            if (elementType() != kElementNotebook)
                m_name = theirs->m_name;
            m_modifier = theirs->m_modifier;
            setDirtyForSync();
        }
        m_remarks = theirs->m_remarks;
    }
    return NBElement::sync(mine, other);
}

void NBContainerElement::setLockedForUI(bool locked)
{
    if (locked)
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageLock"), nullptr);
    NBNotebook *owner = owningNotebook();
    if (NBNotebookStorage *store = owner ? owner->storage() : nullptr)
        store->saveElement(shared_from_this());
}
