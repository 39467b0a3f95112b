#pragma once

#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Model/NBElement.h"
#include "Model/NBNotebookRegistry.h"

#include <QFile>

#include <map>
#include <vector>

// Stand-ins of the elements that later parts of the model make, each doing
// only what the element base and the notebook XML helpers ask of it.

// A notebook: its elements by GUID, a vault, a template map, and the pictures
// it was asked to keep.
class TestNotebook : public NBElement, public NBNotebookRegistry
{
public:
    struct Picture {
        QString guid;
        QByteArray bytes;
        QString extension;
    };

    TestNotebook() { setElementType(kElementNotebook); }

    QString notebookGuid() const override { return guid(); }
    std::shared_ptr<NBElement> elementForGuid(const QString &guid, int32_t type) const override
    {
        const auto found = elements.find(guid);
        if (found == elements.end() || (type != 0 && found->second->elementType() != type))
            return nullptr;
        return found->second;
    }
    QString matchingGuidFromVault(const QString &guid) override
    {
        vaultRequests.append(guid);
        return guid;
    }
    GuidMap &templateMap() override { return map; }
    bool addImageFileRef(const QString &guid, const QByteArray &bytes, const QString &extension) override;

    void add(const std::shared_ptr<NBElement> &element) { elements[element->guid()] = element; }

    std::map<QString, std::shared_ptr<NBElement>> elements;
    GuidMap map;
    QStringList vaultRequests;
    std::vector<Picture> pictures;
};

// A file reference whose bytes are held in memory (none: they cannot be read).
class TestFileRef : public NBElement, public NBFileReference
{
public:
    TestFileRef(const QString &guid, int32_t domain, std::optional<QByteArray> bytes, const QString &extension)
        : NBElement(guid), m_domain(domain), m_bytes(std::move(bytes)), m_extension(extension)
    {
        setElementType(kElementFileRef);
    }

    int32_t domain() const override { return m_domain; }
    bool hasLocator() const override { return locator; }
    QString path() const override { return filePath; }
    QString relativePath() const override { return filePath; }
    QString extension() const override { return m_extension; }
    std::optional<QByteArray> copyFileContents(BWError *error) override
    {
        if (!m_bytes && error)
            error->failureReason = QStringLiteral("The file can't be read");
        return m_bytes;
    }

    bool locator = false;
    QString filePath;

private:
    int32_t m_domain;
    std::optional<QByteArray> m_bytes;
    QString m_extension;
};

inline bool TestNotebook::addImageFileRef(const QString &guid, const QByteArray &bytes, const QString &extension)
{
    pictures.push_back({guid, bytes, extension});
    add(std::make_shared<TestFileRef>(guid, 2, bytes, extension));
    return true;
}

// An element that writes a record of its own tag, its "id" and its children's
// records nested, entering the pictures it uses into the archive's GUID map as
// the note records do. It remembers the save info it was last given.
class TestRecordElement : public NBElement
{
public:
    TestRecordElement(int32_t type, const QString &tag, const QString &guid = QString())
        : NBElement(guid), m_tag(tag)
    {
        setElementType(type);
    }

    std::optional<QString> saveToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override
    {
        seen = saveInfo;
        if (writesNothing)
            return std::nullopt;
        const QString id = saveInfo.archiveForm ? guid() : StoreAndRemapGuid(saveInfo, guid());
        encoder.addAttribute(QStringLiteral("id"), id);
        encoder.openTag(m_tag);
        for (const QString &picture : pictures) {
            if (saveInfo.archiveForm && saveInfo.guidMap)
                saveInfo.guidMap->insert(picture, picture);
            encoder.addTag(QStringLiteral("image"), picture);
        }
        for (const std::shared_ptr<NBElement> &child : children())
            child->saveToXml(encoder, saveInfo);
        encoder.closeTag(m_tag);
        return id;
    }

    QStringList pictures;
    bool writesNothing = false;
    SaveInfo seen;

private:
    QString m_tag;
};

// A storage controller that remembers what it was handed.
class RecordingStore : public NBElementStore
{
public:
    void saveElement(NBElement &element) override { saved.append(element.guid()); }
    QStringList saved;
};

inline QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
