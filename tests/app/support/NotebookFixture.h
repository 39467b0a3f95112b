#pragma once

#include "BWPasswordManager.h"
#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "Core/fileSupport.h"
#include "Core/xmlFileKeys.h"
#include "MemoryKeychain.h"
#include "ScopedEnvironment.h"
#include "Model/NBNotebook.h"
#include "Model/NBPasswordScheme.h"
#include "Model/NBRecordSupport.h"

#include <QMap>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <vector>

// What the notebook element meets around it in the tests: a storage of
// records in memory, a section reader, a window, and a password manager over
// a keychain in memory.

// The storage of one notebook: records by GUID, and what was saved and deleted.
class TestStorage : public NBNotebookStorage
{
public:
    std::optional<QString> copyString(const QString &guid) override
    {
        const auto found = records.constFind(guid);
        return found == records.cend() ? std::nullopt : std::optional<QString>(found.value());
    }
    bool saveTo(NBNotebook &notebook, const QString &target, bool) override
    {
        fullSaves.append(target);
        return onSave ? onSave(notebook) : saveSucceeds;
    }
    void saveElement(const std::shared_ptr<NBElement> &element) override { saved.append(element->guid()); }
    void deleteElement(const std::shared_ptr<NBElement> &element) override { deleted.append(element->guid()); }

    QMap<QString, QString> records;
    QStringList fullSaves;
    QStringList saved;
    QStringList deleted;
    bool saveSucceeds = true;
    std::function<bool(NBNotebook &)> onSave;
};

// Reads "<section><name>...</name></section>" records into named sections,
// deciphering the name with the notebook's hash when the notebook has one.
class TestSectionReader : public NBSectionReader
{
public:
    TestSectionReader() { SetSectionReader(this); }
    ~TestSectionReader() override { SetSectionReader(nullptr); }

    std::shared_ptr<NBElement> readSection(const QString &guid, const QString &record, OpenInfo &openInfo) override
    {
        passwords.append(openInfo.password);
        const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(record);
        if (!decoder || !decoder->getNextTag() || decoder->xmlTag() != QLatin1String("section"))
            return nullptr;
        auto section = std::make_shared<NBContainerElement>(guid);
        section->setElementType(kElementSection);
        while (decoder->getNextTag()) {
            if (decoder->xmlTag() != QLatin1String("name"))
                continue;
            const std::optional<QString> name =
                openInfo.notebookPassword ? DecipherWithHash(decoder->value(), openInfo.password) : decoder->value();
            section->setName(name.value_or(QStringLiteral("?")));
        }
        return decoder->error().isEmpty() ? section : nullptr;
    }

    QStringList passwords;  // the hash each section was read with
};

// The record of a section named so (enciphered with the hash when given).
inline QString SectionRecord(const QString &name, const QString &hash = QString())
{
    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("section"));
    encoder.addTag(QStringLiteral("name"), hash.isEmpty() ? name : EncipherWithHash(name, hash).value());
    encoder.closeTag(QStringLiteral("section"));
    return encoder.xml();
}

class TestWindow : public NBNotebookWindow
{
public:
    bool isVisible() const override { return visible; }
    bool isZoomed() const override { return zoomed; }
    QRectF contentRect() const override { return rect; }
    double navigatorWidth() const override { return navWidth; }
    std::optional<int32_t> workbenchFunction() const override { return workbench; }
    int32_t shownPageLockReason() const override { return pageLockReason; }

    bool visible = true;
    bool zoomed = false;
    QRectF rect;
    double navWidth = 0;
    std::optional<int32_t> workbench;
    int32_t pageLockReason = 0;
};

// HOME and the preferences folder in a temporary folder while it lives.
struct TemporaryUserFolders {
    TemporaryUserFolders()
    {
        environment.set("HOME", folder.path());
        environment.set("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")));
    }
    QTemporaryDir folder;
    ScopedEnvironment environment;
};

// A password manager over a keychain in memory, installed as the program's;
// the preferences it reads come from a temporary folder, never the user's.
class ScopedMemoryPasswords
{
public:
    ScopedMemoryPasswords() : manager(keychain)
    {
        manager.setUseKeychain(true);
        BWPasswordManager::setSharedInstance(&manager);
    }
    ~ScopedMemoryPasswords() { BWPasswordManager::setSharedInstance(nullptr); }

    TemporaryUserFolders folders;
    MemoryKeychain keychain;
    BWPasswordManager manager;
};

// A section of the notebook, registered and in its children.
inline std::shared_ptr<NBContainerElement> AddSection(NBNotebook &notebook, const QString &guid,
                                                      const QString &name)
{
    auto section = std::make_shared<NBContainerElement>(guid);
    section->setElementType(kElementSection);
    section->setName(name);
    section->setParent(notebook.shared_from_this());
    notebook.children().push_back(section);
    notebook.registerElement(section);
    return section;
}

// A decoder of the record standing on its first element.
inline std::unique_ptr<BWXmlDecoder> DecoderOn(const QString &record)
{
    return RecordDecoder(record);
}

inline bool LoadNotebookRecord(NBNotebook &notebook, const QString &record)
{
    const std::unique_ptr<BWXmlDecoder> decoder = DecoderOn(record);
    return decoder && notebook.loadFromXml(*decoder);
}
