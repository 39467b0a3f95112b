#pragma once

#include "Model/NBElement.h"

#include <QRectF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

class NBNotebook;

// What a note adds to the custom tags used below a container (the note
// element implements it): its own tag and, in a text note, the tags inside
// its text, unless they are built-in tags.
class NBTaggedElement
{
public:
    virtual ~NBTaggedElement() = default;
    virtual void addCustomTagGuids(QSet<QString> &guids) const = 0;
};

// The base of the three named elements: notebook, section and page. A name,
// the full name of the user who last changed it, remarks, some view state,
// and the password protection that notebooks and sections can have.
//
// A password is never kept: only its hash (NBPasswordScheme.h), which unlocks
// the element and enciphers the names and texts inside it. While a password
// changes, the previous hash is kept as oldPassword until the notebook has been
// saved again under the new one.
class NBContainerElement : public NBElement
{
public:
    // A new element takes the current user's full name as modifier.
    explicit NBContainerElement(const QString &guid = QString());

    // Name, hint and hashes none, the modifier the current user, the password
    // flags cleared; then the element's defaults.
    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;

    // The name, or "Untitled" when it is empty.
    QString safeName() const;
    // The name of a conflict copy made by sync: "<safe name> — Conflict With <user>".
    QString conflictName(const QString &userName) const;
    // Which password applies and whether it was entered (NBLockStatus).
    int32_t lockStatus() const;

    // Sets, changes (a password) or removes (none) the password of a notebook
    // or section and saves the whole notebook under the new hash. On failure
    // the old hash and hint stay in force and the user is told why. Pages
    // cannot take a password.
    bool setNewPassword(const std::optional<QString> &password, const QString &hint);
    // The remembered password when the keychain holds one that matches the
    // stored hash; a stale one is removed. None without a password.
    std::optional<QString> passwordFromKeychain() const;
    // Remembers the password in the keychain under the element's GUID, when
    // the user allows it (notebooks and sections).
    void storePasswordInKeychain(const QString &password) const;

    // Writes the name element ("title" for a page, "name" otherwise) holding
    // safeName, scrambled when the scrambler is on, enciphered with the hash
    // when one is given. Nothing when enciphering fails.
    void saveNameToXml(BWXmlEncoder &encoder, const QString &passwordHash) const;
    // Writes "tags" with the custom tags used in the subtree, or nothing.
    void saveCustomTags(BWXmlEncoder &encoder) const;
    // Adds the GUIDs of the custom tags used below this element.
    void updateCustomTagGuids(QSet<QString> &guids) const;
    // Reconnects the children an undo record lists under "children" (the
    // decoder stands on it): each "child" names an element of the notebook,
    // which becomes a child here; former children not listed are removed from
    // the notebook and its file with everything below them (during an undo,
    // once the step is read back and only when no other container took
    // them). With saveOrphans, children taken from another parent are saved
    // again. False when a child is missing, or when a notebook or section
    // would be left without children.
    bool connectUnarchivedChilden(BWXmlDecoder &decoder, NBNotebook &notebook, bool saveOrphans);
    // Takes the other copy's name (a notebook keeps its own), modifier and
    // remarks when the other copy is newer; then the element's step.
    bool sync(NBSyncRecord &mine, NBSyncRecord &other) override;

    // The model's part of locking from the interface: the element is saved
    // and, when locking, "hfquilo.pageLock" posted. Sections and pages first
    // record their undo step and their lock.
    virtual void setLockedForUI(bool locked);

    const QString &name() const { return m_name; }
    virtual void setName(const QString &name) { m_name = name; }
    const QString &modifier() const { return m_modifier; }
    void setModifier(const QString &modifier) { m_modifier = modifier; }
    const QString &remarks() const { return m_remarks; }
    void setRemarks(const QString &remarks) { m_remarks = remarks; }
    double tabPosition() const { return m_tabPosition; }
    void setTabPosition(double position) { m_tabPosition = position; }
    const QRectF &previewRect() const { return m_previewRect; }
    void setPreviewRect(const QRectF &rect) { m_previewRect = rect; }
    int64_t tooltipTag() const { return m_tooltipTag; }
    void setTooltipTag(int64_t tag) { m_tooltipTag = tag; }
    // The password hash; empty: no password.
    const QString &password() const { return m_password; }
    void setPassword(const QString &hash) { m_password = hash; }
    const QString &passwordHint() const { return m_passwordHint; }
    void setPasswordHint(const QString &hint) { m_passwordHint = hint; }
    const QString &oldPassword() const { return m_oldPassword; }
    void setOldPassword(const QString &hash) { m_oldPassword = hash; }
    bool passwordChanging() const { return m_passwordChanging; }
    void setPasswordChanging(bool changing) { m_passwordChanging = changing; }
    bool passwordUnlocked() const { return m_passwordUnlocked; }
    void setPasswordUnlocked(bool unlocked) { m_passwordUnlocked = unlocked; }

protected:
    void copyContainerInto(NBContainerElement &copy) const;
    // What marking a page or section dirty does besides the flag: a running
    // search across notebooks stops ("hfquilo.stopSearch"), the time and the
    // modifier become now and the current user, and the parent is marked.
    void stampEdit();
    // Reads the fields that page and section records share: "created", "rem"
    // and, with takeChanges, "modified" and "modifiedBy". False for any
    // other element.
    bool readStampField(BWXmlDecoder &decoder, bool takeChanges);
    // The notebook of this element as the notebook element, or null.
    NBNotebook *owningNotebook();

private:
    QString m_name;
    QString m_modifier;
    QString m_remarks;
    double m_tabPosition = 0;
    QRectF m_previewRect;
    int64_t m_tooltipTag = 0;
    QString m_password;
    QString m_passwordHint;
    QString m_oldPassword;
    bool m_passwordChanging = false;
    bool m_passwordUnlocked = false;
};

// The full name of the user running the program, read once; or the name set
// instead, the author of a file made at build time.
const QString &CurrentUserFullName();
// Set before other threads ask.
void SetCurrentUserFullName(const QString &name);
// Writes "tags" with the custom tags of the GUIDs, or nothing when there are none.
void SaveCustomTags(const QSet<QString> &guids, BWXmlEncoder &encoder);
