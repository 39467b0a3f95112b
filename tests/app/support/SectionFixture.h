#pragma once

#include "BWKernel.h"
#include "ControllerFixture.h"
#include "LogCapture.h"
#include "NotebookFixture.h"
#include "Model/NBPage.h"
#include "Model/NBRecordSupport.h"
#include "Model/NBSection.h"

#include <gtest/gtest.h>

// A notebook of sections and pages read and written through the section
// reader, over a storage of records in memory.
class SectionTest : public ::testing::Test
{
protected:
    static inline const QString kNotebookGuid = QStringLiteral("5E6F7A8B-9C0D-4E1F-8A2B-3C4D5E6F7A8B");

    void SetUp() override
    {
        savedVersion = g_appVersionString;
        g_appVersionString = QStringLiteral("7.1");
        notebook->setStorage(&storage);
        SetSectionReader(&reader);
        BWAlertService::setSharedService(&alerts);
    }
    void TearDown() override
    {
        BWAlertService::setSharedService(nullptr);
        SetSectionReader(nullptr);
        g_appVersionString = savedVersion;
    }

    // A section of the notebook, registered and in its children.
    std::shared_ptr<NBSection> addSection(const QString &guid, const QString &name)
    {
        auto section = std::make_shared<NBSection>(guid);
        section->setName(name);
        section->setParent(notebook);
        notebook->children().push_back(section);
        notebook->registerElement(section);
        return section;
    }

    // Writes the element as the notebook file keeps it: its own record, the
    // GUIDs of its children, under the password that applies to it.
    QString storeRecord(NBElement &element)
    {
        SaveInfo saveInfo;
        SetupSaveInfo(saveInfo, notebook.get(), kSaveModeElement, false);
        saveInfo.storeForm = true;
        saveInfo.password = element.savePassword();
        BWXmlEncoder encoder;
        EXPECT_TRUE(element.saveToXml(encoder, saveInfo));
        return encoder.xml();
    }

    // Puts the records of the section, its pages and zidir into the storage.
    void store(NBSection &section)
    {
        storage.records.insert(section.guid(), storeRecord(section));
        for (const auto &page : section.children()) {
            storage.records.insert(page->guid(), storeRecord(*page));
            for (const auto &note : page->children())
                storage.records.insert(note->guid(), storeRecord(*note));
        }
    }

    // The section read back from the storage into a fresh notebook.
    std::shared_ptr<NBSection> readBack(const QString &guid, std::shared_ptr<NBNotebook> &into)
    {
        into = std::make_shared<NBNotebook>(kNotebookGuid);
        into->setStorage(&storage);
        OpenInfo openInfo;
        openInfo.notebook = into.get();
        auto section = std::dynamic_pointer_cast<NBSection>(
            reader.readSection(guid, storage.records.value(guid), openInfo));
        if (section) {
            section->setParent(into);
            into->children().push_back(section);
            into->registerElement(section);
        }
        return section;
    }

    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(kNotebookGuid);
    TestStorage storage;
    NBSectionXmlReader reader;
    AlertRecorder alerts;
    LogCapture log;
    QString savedVersion;
};

// The lines as one record, after the declaration; tabs as written.
inline QString RecordLines(const QStringList &lines)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + lines.join(u'\n') + u'\n';
}
