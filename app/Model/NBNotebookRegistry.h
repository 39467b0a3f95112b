#pragma once

#include "BWError.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class NBElement;

// GUID -> GUID: remapping while a subtree is written or read, and a
// notebook's template map.
using GuidMap = QMap<QString, QString>;

// What the element base and the notebook XML helpers ask of the notebook an
// element belongs to. The notebook element implements it; until then, tests
// answer with registries of their own.
class NBNotebookRegistry
{
public:
    virtual ~NBNotebookRegistry() = default;

    // The notebook's own GUID.
    virtual QString notebookGuid() const = 0;
    // The notebook's element with the GUID, file references included; type 0
    // asks for any type. Null when there is none of that type.
    virtual std::shared_ptr<NBElement> elementForGuid(const QString &guid, int32_t type) const = 0;
    // The vault's one instance of the GUID text, entering the text when it is new.
    virtual QString matchingGuidFromVault(const QString &guid) = 0;
    // Image GUIDs of applied templates -> the file references made for them.
    virtual GuidMap &templateMap() = 0;
    // Makes a file reference kept in the notebook's store, under the GUID, for
    // the picture's bytes (its image format from the extension) and queues the
    // writing of the bytes into the notebook file. False when it cannot.
    virtual bool addImageFileRef(const QString &guid, const QByteArray &bytes, const QString &extension) = 0;
};

// What the notebook XML helpers ask of a file reference (element type 5),
// besides being an element. The file reference element implements it.
class NBFileReference
{
public:
    virtual ~NBFileReference() = default;

    // 0 an application resource, 1 an outside file, 2 data in the notebook's store.
    virtual int32_t domain() const = 0;
    virtual bool hasLocator() const = 0;
    // The file's path; empty for store data.
    virtual QString path() const = 0;
    // The path as records write it: the home folder as "~", a resource as
    // "./" and its place in the resources folder; empty for store data.
    virtual QString relativePath() const = 0;
    virtual QString extension() const = 0;
    // The file's bytes; none, with the reason in error, when they cannot be read.
    virtual std::optional<QByteArray> copyFileContents(BWError *error) = 0;
};

// The open notebooks, as the notebook manager knows them: the one that holds
// an element, for an element that has lost its parent.
class NBOpenNotebooks
{
public:
    virtual ~NBOpenNotebooks() = default;
    // The first open notebook, not hidden, that holds an element with the GUID.
    virtual NBNotebookRegistry *notebookForElementGuid(const QString &guid) = 0;
};

// The notebook manager installs itself at launch (null removes it).
void SetOpenNotebooks(NBOpenNotebooks *openNotebooks);
NBOpenNotebooks *OpenNotebooks();
// The element with the GUID in the open notebooks; null when there is none.
std::shared_ptr<NBElement> OpenElementForGuid(const QString &guid);

// The storage controller of a notebook file, to which elements hand their records.
class NBElementStore
{
public:
    virtual ~NBElementStore() = default;
    virtual void saveElement(NBElement &element) = 0;
};
